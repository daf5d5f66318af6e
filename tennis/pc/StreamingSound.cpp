// StreamingSound: block refills on position notifications.
#include "StreamingSound.h"

#include <cstring>

// The base class takes an array of buffers; the address of the single pointer serves as an array
// of one, reached later as BufferAt(0).
StreamingSound::StreamingSound(IDirectSoundBuffer *buffer, DWORD bufferSize, WaveReader *reader, DWORD blockSize,
                               DWORD creationFlags)
    : BufferedSound(&buffer, bufferSize, 1, reader, creationFlags), m_BlockSize(blockSize) {}

StreamingSound::~StreamingSound() = default;

HRESULT StreamingSound::RefillNextBlock(BOOL repeat) {
    IDirectSoundBuffer *buffer = BufferAt(0);
    if (!buffer || !m_Reader || m_BlockSize == 0) {
        return E_INVALIDARG;
    }
    BOOL restored = FALSE;
    HRESULT result = RestoreIfLost(buffer, &restored);
    if (FAILED(result)) {
        return result;
    }
    // A restored buffer has lost its contents, so the whole of it is filled rather than one block.
    if (restored) {
        return FillBuffer(buffer, repeat);
    }
    void *first = nullptr, *second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    result = buffer->Lock(m_NextWriteOffset, m_BlockSize, &first, &firstBytes, &second, &secondBytes, 0);
    if (FAILED(result)) {
        return result;
    }
    // A second piece means the block ran past the buffer's end. With 4000-byte blocks, a
    // 16000-byte buffer gives offsets 0, 4000, 8000, 12000 and 0 again, but a 10000-byte one would
    // split the block at 8000.
    if (second) {
        buffer->Unlock(first, firstBytes, second, secondBytes);
        return E_UNEXPECTED;
    }
    BYTE *out = static_cast<BYTE *>(first);
    if (m_FillNextWithSilence) {
        memset(out, Silence(), firstBytes);
    } else if (ReadInto(out, firstBytes, repeat)) {
        m_FillNextWithSilence = true;
    }
    buffer->Unlock(first, firstBytes, nullptr, 0);

    DWORD play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // A smaller position means the cursor has wrapped: in a 16000-byte buffer, going from 15000 to
    // 1000 adds 2000. One wrap is all this can see, so calls must come more than once per pass.
    if (play < m_LastPlayPosition) {
        m_PlayProgress += m_BufferSize - m_LastPlayPosition + play;
    } else {
        m_PlayProgress += play - m_LastPlayPosition;
    }
    m_LastPlayPosition = play;
    // Silence being written is not enough to stop, as earlier blocks may still be waiting to play.
    if (m_FillNextWithSilence && m_PlayProgress >= m_Reader->DataSize()) {
        buffer->Stop();
    }
    m_NextWriteOffset = (m_NextWriteOffset + m_BlockSize) % m_BufferSize;
    return S_OK;
}

HRESULT StreamingSound::Restart() {
    IDirectSoundBuffer *buffer = BufferAt(0);
    if (!buffer || !m_Reader) {
        return E_INVALIDARG;
    }
    BOOL restored = FALSE;
    HRESULT result = RestoreIfLost(buffer, &restored);
    if (FAILED(result)) {
        return result;
    }
    // An old play position would look like a wrap at the next refill and add bytes that were not
    // played.
    m_LastPlayPosition = m_PlayProgress = m_NextWriteOffset = 0;
    m_FillNextWithSilence = false;
    if (restored) {
        FillBuffer(buffer, FALSE);
    }
    m_Reader->Rewind();
    return buffer->SetCurrentPosition(0);
}
