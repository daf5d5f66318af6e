// BufferedSound: play, stop and refill of a sound's buffers. Which buffer
// plays is drawn from the game's own generator when all of them are busy.
#include "BufferedSound.h"

#include "GameRand.h"

#include <cstring>

// Plays one sound through a group of DirectSound buffers, so that it can overlap itself, and
// refills a buffer from the wave reader after its memory was lost. The constructor fills only the
// first buffer and sets them all to the start; the destructor releases each one. Play picks a
// buffer with ChooseBuffer, has RestoreIfLost recover it if needed, and calls FillBuffer only
// after a recovery. Stop, Rewind and IsPlaying treat the buffers as a group.
BufferedSound::BufferedSound(IDirectSoundBuffer **buffers, DWORD bufferSize, DWORD count, WaveReader *reader,
                             DWORD creationFlags)
    : m_Buffers(buffers, buffers + count), m_BufferSize(bufferSize), m_Reader(reader),
      m_CreationFlags(creationFlags) {
    if (!m_Buffers.empty()) {
        FillBuffer(m_Buffers[0], FALSE);
    }
    for (IDirectSoundBuffer *buffer : m_Buffers) {
        buffer->SetCurrentPosition(0);
    }
}

BufferedSound::~BufferedSound() {
    for (IDirectSoundBuffer *buffer : m_Buffers) {
        buffer->Release();
    }
}

// 8-bit wave samples are unsigned with their middle at 128, while 16-bit ones are signed around 0.
// Without a reader or format it gives 0.
BYTE BufferedSound::Silence() const {
    const WAVEFORMATEX *format = m_Reader ? m_Reader->Format() : nullptr;
    return format && format->wBitsPerSample == 8 ? 128 : 0;
}

// Fills exactly size bytes and returns true if any of them had to be silence. The reader must not
// be null; FillBuffer checks that first.
bool BufferedSound::ReadInto(BYTE *out, DWORD size, BOOL repeat) {
    DWORD done = 0;
    m_Reader->Read(out, size, &done);
    if (done == 0 && !repeat) {
        memset(out, Silence(), size);
        return true;
    }
    while (done < size) {
        if (!repeat) {
            memset(out + done, Silence(), size - done);
            return true;
        }
        // Each pass starts the data again: with 300 bytes of data and 1000 to fill, done goes 300,
        // 600, 900, 1000.
        m_Reader->Rewind();
        DWORD more = 0;
        m_Reader->Read(out + done, size - done, &more);
        if (more == 0) { // no data at all: the rest stays silent
            memset(out + done, Silence(), size - done);
            return true;
        }
        done += more;
    }
    return false;
}

HRESULT BufferedSound::FillBuffer(IDirectSoundBuffer *buffer, BOOL repeat) {
    if (!buffer || !m_Reader) {
        return E_INVALIDARG;
    }
    HRESULT result = RestoreIfLost(buffer, nullptr);
    if (FAILED(result)) {
        return result;
    }
    void *memory = nullptr;
    DWORD bytes = 0;
    // The lock starts at 0 and covers the whole buffer, so it cannot wrap round and the second
    // memory part is not asked for.
    result = buffer->Lock(0, m_BufferSize, &memory, &bytes, nullptr, nullptr, 0);
    if (FAILED(result)) {
        return result;
    }
    m_Reader->Rewind();
    DWORD done = 0;
    m_Reader->Read(static_cast<BYTE *>(memory), bytes, &done);
    if (done == 0) {
        memset(memory, Silence(), bytes); // nothing to play: a buffer of silence
    } else if (done < bytes) {
        // With 600 bytes of data in a 1000-byte buffer, the last 400 become the start of the data
        // again when repeat is set, otherwise silence.
        ReadInto(static_cast<BYTE *>(memory) + done, bytes - done, repeat);
    }
    buffer->Unlock(memory, bytes, nullptr, 0);
    return S_OK;
}

// S_FALSE means the buffer was not lost and also passes as success under FAILED, so callers learn
// of a recovery from restored or S_OK.
HRESULT BufferedSound::RestoreIfLost(IDirectSoundBuffer *buffer, BOOL *restored) {
    if (restored) {
        *restored = FALSE;
    }
    if (!buffer) {
        return E_INVALIDARG;
    }
    DWORD status = 0;
    HRESULT result = buffer->GetStatus(&status);
    if (FAILED(result)) {
        return result;
    }
    if (!(status & DSBSTATUS_BUFFERLOST)) {
        return S_FALSE;
    }
    // The device may refuse for as long as the game is in the background; a
    // device that keeps refusing leaves the buffer silent instead of hanging.
    for (int attempt = 0; attempt < kRestoreTries; attempt++) {
        result = buffer->Restore();
        if (SUCCEEDED(result)) {
            if (restored) {
                *restored = TRUE;
            }
            return S_OK;
        }
        // Blocks the calling thread between tries, so the two constants limit how long a sound can
        // hold up the game.
        Sleep(kRestorePauseMs);
    }
    return result;
}

IDirectSoundBuffer *BufferedSound::ChooseBuffer() {
    if (m_Buffers.empty()) {
        return nullptr;
    }
    for (IDirectSoundBuffer *buffer : m_Buffers) {
        DWORD status = 0;
        buffer->GetStatus(&status);
        if (!(status & DSBSTATUS_PLAYING)) {
            return buffer;
        }
    }
    // Reached only when every buffer is playing, so a call that finds an idle one draws no random
    // number.
    return m_Buffers[(size_t)GameRand() % m_Buffers.size()];
}

// Adds no reference; the buffer still belongs to this object.
IDirectSoundBuffer *BufferedSound::BufferAt(DWORD index) {
    return index < m_Buffers.size() ? m_Buffers[index] : nullptr;
}

HRESULT BufferedSound::Get3DBuffer(DWORD index, IDirectSound3DBuffer8 **buffer3D) {
    if (!buffer3D) {
        return E_INVALIDARG;
    }
    *buffer3D = nullptr;
    IDirectSoundBuffer *buffer = BufferAt(index);
    if (!buffer) {
        return E_INVALIDARG;
    }
    void *object = nullptr;
    // A successful query adds a reference, which the caller must release.
    HRESULT result = buffer->QueryInterface(IID_IDirectSound3DBuffer, &object);
    *buffer3D = static_cast<IDirectSound3DBuffer8 *>(object);
    return result;
}

HRESULT BufferedSound::Play(DWORD priority, DWORD flags) {
    IDirectSoundBuffer *buffer = ChooseBuffer();
    if (!buffer) {
        return E_FAIL;
    }
    BOOL restored = FALSE;
    HRESULT result = RestoreIfLost(buffer, &restored);
    if (FAILED(result)) {
        return result;
    }
    // Restoring brings back the memory but not the samples, so the buffer is filled again before
    // it plays.
    if (restored) {
        result = FillBuffer(buffer, FALSE);
        if (FAILED(result)) {
            return result;
        }
        Rewind();
    }
    return buffer->Play(0, priority, flags);
}

// Carries on after a failure so the other buffers still stop, and returns the last error.
// Positions are not reset; that takes Rewind.
HRESULT BufferedSound::Stop() {
    HRESULT result = S_OK;
    for (IDirectSoundBuffer *buffer : m_Buffers) {
        HRESULT one = buffer->Stop();
        if (FAILED(one)) {
            result = one;
        }
    }
    return result;
}

HRESULT BufferedSound::Rewind() {
    HRESULT result = S_OK;
    for (IDirectSoundBuffer *buffer : m_Buffers) {
        HRESULT one = buffer->SetCurrentPosition(0);
        if (FAILED(one)) {
            result = one;
        }
    }
    return result;
}

BOOL BufferedSound::IsPlaying() {
    for (IDirectSoundBuffer *buffer : m_Buffers) {
        DWORD status = 0;
        buffer->GetStatus(&status);
        if (status & DSBSTATUS_PLAYING) {
            return TRUE;
        }
    }
    return FALSE;
}
