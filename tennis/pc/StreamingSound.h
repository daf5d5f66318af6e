// StreamingSound: a sound played from a WAV file through one buffer of
// several blocks, each block refilled from the file when the play cursor has
// passed it (a position notification at the block's last byte wakes the
// thread that calls RefillNextBlock). At the file's end the blocks are filled
// from its start again (repeat) or with silence, and the buffer stops once
// the whole data has been played.
#pragma once

#include "BufferedSound.h"

class StreamingSound : public BufferedSound {
public:
    // Takes the buffer's reference and the reader; the buffer is filled from
    // the file's start.
    StreamingSound(IDirectSoundBuffer *buffer, DWORD bufferSize, WaveReader *reader, DWORD blockSize,
                   DWORD creationFlags);
    ~StreamingSound() override;

    // Refills the block after the last one written. E_UNEXPECTED when the
    // block does not lie in one piece of the buffer.
    HRESULT RefillNextBlock(BOOL repeat);
    // Back to the start of the file and of the buffer.
    HRESULT Restart();

    DWORD PlayProgress() const { return m_PlayProgress; }
    DWORD NextWriteOffset() const { return m_NextWriteOffset; }
    bool FillingWithSilence() const { return m_FillNextWithSilence; }

private:
    DWORD m_LastPlayPosition = 0; // bytes
    DWORD m_PlayProgress = 0;     // bytes played since the start
    DWORD m_BlockSize;            // bytes
    DWORD m_NextWriteOffset = 0;  // bytes
    bool m_FillNextWithSilence = false;
};
