// WaveReader: RIFF WAVE data, read from a file or from an image in memory
// (which the reader copies, so a sound can be refilled after its caller freed
// the image), or written to a file.
//
// Reading walks the RIFF chunks bounded by the RIFF chunk and the bytes really
// present: the form must be "WAVE", the "fmt " chunk at least 16 bytes (18 +
// extra bytes for formats other than PCM, all inside the chunk), and reads
// stop at the end of the "data" chunk, whose size is clamped to what the data
// holds. Chunks of odd size are followed by a pad byte. Bad data is an E_FAIL
// result, never a read outside the data.
#pragma once

#include "dsound.h"

#include <cstdio>
#include <vector>

// Open modes.
#define WAVEFILE_READ 1
#define WAVEFILE_WRITE 2

class WaveReader {
public:
    WaveReader();
    ~WaveReader();
    WaveReader(const WaveReader &) = delete;
    WaveReader &operator=(const WaveReader &) = delete;

    // Opens a WAV file to read (format ignored) or to write (format required,
    // its header written at once). E_FAIL when the file cannot be opened or is
    // not a usable wave, E_INVALIDARG for a missing name or format.
    HRESULT Open(const char *fileName, const WAVEFORMATEX *format, DWORD flags);
    // Reads a complete RIFF WAVE file held in memory (copied). E_FAIL when it
    // is not a usable wave; E_INVALIDARG for null data.
    HRESULT OpenRiffImage(const BYTE *image, DWORD size, const WAVEFORMATEX *ignored, DWORD flags);
    // Reads raw sample data (copied) in the given format.
    HRESULT AttachMemory(const BYTE *data, DWORD size, const WAVEFORMATEX *format);

    // Checks the RIFF WAVE header and reads the format.
    HRESULT ParseRiff();
    // Back to the start of the sample data; E_FAIL when there is no "data" chunk.
    HRESULT Rewind();
    // Copies up to size bytes of what is left of the data; the count in read.
    HRESULT Read(BYTE *buffer, DWORD size, DWORD *read);
    // Appends sample data to a file opened to write; the count in written.
    HRESULT Write(DWORD size, const BYTE *data, DWORD *written);
    // Writes the RIFF, "fmt ", "fact" and "data" chunk headers of a file opened to write.
    HRESULT WriteHeader();
    // Finishes (sizes of a written file, "fact" sample count 0) and closes.
    HRESULT Close();

    DWORD DataSize() const { return m_DataSize; }
    // The format (18 + cbSize bytes), or null before one was read.
    const WAVEFORMATEX *Format() const;
    DWORD FormatBytes() const { return (DWORD)m_Format.size(); }

private:
    // Copies bytes at an offset of the source; the number copied.
    DWORD ReadAt(DWORD offset, BYTE *out, DWORD count);
    // Finds a chunk among the chunks in [first, end); its data offset and size (clamped).
    bool FindChunk(const char id[4], DWORD first, DWORD end, DWORD *dataOffset, DWORD *size);
    void Reset();

    std::vector<BYTE> m_Format; // a WAVEFORMATEX and its extra bytes
    FILE *m_File = nullptr;
    std::vector<BYTE> m_Image; // the source when reading memory
    DWORD m_SourceSize = 0;    // bytes of the file or the image
    bool m_Reading = false;
    bool m_Raw = false;         // sample data without RIFF chunks
    DWORD m_RiffEnd = 0;        // end of the RIFF chunk, within the source
    DWORD m_DataOffset = 0;     // the data chunk's first byte
    DWORD m_DataSize = 0;       // bytes of sample data
    DWORD m_DataRead = 0;       // bytes already read from it
    // Writing: offsets of the size fields to finish at Close.
    DWORD m_RiffSizeField = 0, m_FactField = 0, m_DataSizeField = 0;
};
