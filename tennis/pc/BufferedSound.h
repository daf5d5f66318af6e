// BufferedSound: one sound held in one or more DirectSound buffers. The first
// buffer is filled from the sound's WaveReader, the others are duplicates of
// it (shared memory, own cursor, volume and pan), so the same sound can play
// several times at once. The sound owns its buffers and its reader, whose copy
// of the wave refills a buffer the device lost.
#pragma once

#include "WaveReader.h"
#include "dsound.h"

#include <memory>
#include <vector>

class BufferedSound {
public:
    // Takes one reference of each buffer and the reader; fills the first buffer
    // from the reader's start without repeating and rewinds every buffer.
    BufferedSound(IDirectSoundBuffer **buffers, DWORD bufferSize, DWORD count, WaveReader *reader,
                  DWORD creationFlags);
    virtual ~BufferedSound();
    BufferedSound(const BufferedSound &) = delete;
    BufferedSound &operator=(const BufferedSound &) = delete;

    // Plays on ChooseBuffer's buffer (flags: DSBPLAY_LOOPING); a buffer that had
    // to be restored is refilled and every buffer rewound first.
    HRESULT Play(DWORD priority, DWORD flags);
    HRESULT Stop();
    HRESULT Rewind();
    BOOL IsPlaying();
    // The buffer, or null for an index out of range.
    IDirectSoundBuffer *BufferAt(DWORD index);
    // The 3D interface of buffer index (the caller releases it): E_INVALIDARG
    // for a missing result or an index out of range, E_NOINTERFACE for a
    // sound made without DSBCAPS_CTRL3D.
    HRESULT Get3DBuffer(DWORD index, IDirectSound3DBuffer8 **buffer3D);
    // The first buffer that is not playing; when all play, one drawn with GameRand.
    IDirectSoundBuffer *ChooseBuffer();
    // Restores a lost buffer, trying a bounded number of times: S_OK and
    // *restored TRUE once restored, S_FALSE when it was not lost, the last
    // failure when the device keeps refusing (the buffer then stays silent).
    HRESULT RestoreIfLost(IDirectSoundBuffer *buffer, BOOL *restored);
    // Fills the whole buffer from the start of the data; what the data lacks is
    // the data again (repeat) or silence.
    HRESULT FillBuffer(IDirectSoundBuffer *buffer, BOOL repeat);

    DWORD BufferCount() const { return (DWORD)m_Buffers.size(); }
    DWORD BufferSize() const { return m_BufferSize; }
    WaveReader *Reader() const { return m_Reader.get(); }

    // Restore tries before RestoreIfLost gives up, and the pause after each refusal.
    static constexpr int kRestoreTries = 50;
    static constexpr DWORD kRestorePauseMs = 10;

protected:
    // The byte of silence of the reader's format.
    BYTE Silence() const;
    // Fills size bytes from the reader: the data, then the data again from its
    // start (repeat) or silence. Whether the data ran out.
    bool ReadInto(BYTE *out, DWORD size, BOOL repeat);

    std::vector<IDirectSoundBuffer *> m_Buffers;
    DWORD m_BufferSize;
    std::unique_ptr<WaveReader> m_Reader;
    DWORD m_CreationFlags;
};
