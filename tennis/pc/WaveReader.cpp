// WaveReader: our own RIFF chunk walk over a file or a copied image. Every
// chunk header and chunk is bounded by the RIFF chunk's end and by the bytes
// the source really holds; fields are read byte by byte, little-endian.
#include "WaveReader.h"

#include <algorithm>
#include <cstring>

namespace {

DWORD Le32(const BYTE *p) { return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24; }
WORD Le16(const BYTE *p) { return (WORD)(p[0] | p[1] << 8); }

// Stores the low byte first by shifting, so the file layout doesn't depend on the host's byte
// order: 0x11223344 becomes 44 33 22 11.
void Put32(BYTE *p, DWORD v) {
    for (int i = 0; i < 4; i++) {
        p[i] = (BYTE)(v >> (8 * i));
    }
}
void Put16(BYTE *p, WORD v) {
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
}

bool WriteAll(FILE *file, const void *data, size_t size) { return fwrite(data, 1, size, file) == size; }

bool Write32At(FILE *file, long offset, DWORD value) {
    BYTE b[4];
    Put32(b, value);
    return fseek(file, offset, SEEK_SET) == 0 && WriteAll(file, b, 4);
}

} // namespace

WaveReader::WaveReader() = default;

// The result of Close is lost here, so a caller that must know whether a written file was finished
// has to call Close itself.
WaveReader::~WaveReader() { Close(); }

// Close has to come first: it uses m_Reading, m_DataSize and the field offsets of the previous use
// to finish a file that was being written.
void WaveReader::Reset() {
    Close();
    m_Format.clear();
    m_Image.clear();
    m_SourceSize = 0;
    m_Reading = false;
    m_Raw = false;
    m_RiffEnd = m_DataOffset = m_DataSize = m_DataRead = 0;
}

// The pointer looks into m_Format, so it holds only until the next open, attach or parse replaces
// that buffer.
const WAVEFORMATEX *WaveReader::Format() const {
    return m_Format.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX *>(m_Format.data());
}

DWORD WaveReader::ReadAt(DWORD offset, BYTE *out, DWORD count) {
    // This test also keeps the subtraction below from wrapping. With a source of 100 bytes, a
    // request for 8 at offset 96 is cut to 4, and one at offset 100 gives 0.
    if (offset >= m_SourceSize) {
        return 0;
    }
    count = std::min(count, m_SourceSize - offset);
    if (m_File) {
        if (fseek(m_File, (long)offset, SEEK_SET) != 0) {
            return 0;
        }
        return (DWORD)fread(out, 1, count, m_File);
    }
    memcpy(out, m_Image.data() + offset, count);
    return count;
}

bool WaveReader::FindChunk(const char id[4], DWORD first, DWORD end, DWORD *dataOffset, DWORD *size) {
    // Positions are 64-bit because a declared size can be as large as 0xFFFFFFFF, and adding it to
    // a 32-bit position could wrap back to an earlier chunk and loop.
    uint64_t pos = first;
    while (pos + 8 <= end) {
        BYTE header[8];
        if (ReadAt((DWORD)pos, header, 8) < 8) {
            return false;
        }
        // The next header lies past the data and its pad byte: a chunk at 36 that declares 5 bytes
        // has its data at 44 and its successor at 50. For the chunk sought, the size is cut to the
        // room left, so 1000 declared at 44 with an end of 144 gives 100.
        uint64_t declared = Le32(header + 4);
        uint64_t start = pos + 8;
        if (memcmp(header, id, 4) == 0) {
            *dataOffset = (DWORD)start;
            *size = (DWORD)std::min<uint64_t>(declared, end - start);
            return true;
        }
        // A chunk that runs past the end hides whatever would follow it.
        pos = start + declared + (declared & 1);
        if (pos > end) {
            return false;
        }
    }
    return false;
}

HRESULT WaveReader::ParseRiff() {
    BYTE header[12];
    if (ReadAt(0, header, 12) < 12 || memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0) {
        return E_FAIL;
    }
    // The RIFF size field leaves out the first 8 bytes, so a field of 36 puts the end at 44, or at
    // 40 when the source holds only 40 bytes.
    m_RiffEnd = (DWORD)std::min<uint64_t>(8 + (uint64_t)Le32(header + 4), m_SourceSize);
    DWORD offset, size;
    if (!FindChunk("fmt ", 12, m_RiffEnd, &offset, &size) || size < 16) {
        return E_FAIL;
    }
    BYTE base[16];
    if (ReadAt(offset, base, 16) < 16) {
        return E_FAIL;
    }
    WORD extra = 0;
    // A PCM format keeps extra at 0 even if its chunk is longer. Other formats carry a 2-byte
    // count at offset 16, and their extra bytes start at 18.
    if (Le16(base) != WAVE_FORMAT_PCM) {
        BYTE count[2];
        if (size < 18 || ReadAt(offset + 16, count, 2) < 2) {
            return E_FAIL;
        }
        extra = Le16(count);
        if (18u + extra > size) {
            return E_FAIL;
        }
    }
    m_Format.assign(sizeof(WAVEFORMATEX) + extra, 0);
    WAVEFORMATEX f;
    f.wFormatTag = Le16(base);
    f.nChannels = Le16(base + 2);
    f.nSamplesPerSec = Le32(base + 4);
    f.nAvgBytesPerSec = Le32(base + 8);
    f.nBlockAlign = Le16(base + 12);
    f.wBitsPerSample = Le16(base + 14);
    f.cbSize = extra;
    memcpy(m_Format.data(), &f, sizeof(f));
    // A short read clears the format, so Format returns null and not a half-filled record.
    if (extra > 0 && ReadAt(offset + 18, m_Format.data() + sizeof(WAVEFORMATEX), extra) < extra) {
        m_Format.clear();
        return E_FAIL;
    }
    return S_OK;
}

// Needs the m_RiffEnd that ParseRiff sets. The search starts again at the first chunk, so the data
// chunk is found even when it stands before the format chunk.
HRESULT WaveReader::Rewind() {
    m_DataRead = 0;
    // Raw data has no chunks to search; the offset of 0 and the size set by AttachMemory still
    // hold.
    if (m_Raw) {
        return S_OK;
    }
    if (!FindChunk("data", 12, m_RiffEnd, &m_DataOffset, &m_DataSize)) {
        m_DataSize = 0;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT WaveReader::Open(const char *fileName, const WAVEFORMATEX *format, DWORD flags) {
    Reset();
    if (!fileName) {
        return E_INVALIDARG;
    }
    // Only this exact value writes; other flag values open the file for reading.
    if (flags == WAVEFILE_WRITE) {
        if (!format) {
            return E_INVALIDARG;
        }
        m_File = fopen(fileName, "wb");
        if (!m_File) {
            return E_FAIL;
        }
        const BYTE *bytes = reinterpret_cast<const BYTE *>(format);
        // cbSize is not consulted for PCM. For other formats the caller's record must be followed
        // in memory by cbSize extra bytes, which are copied along with it.
        m_Format.assign(bytes, bytes + sizeof(WAVEFORMATEX) + (format->wFormatTag == WAVE_FORMAT_PCM ? 0 : format->cbSize));
        HRESULT header = WriteHeader();
        if (FAILED(header)) {
            Close();
        }
        return header;
    }
    m_File = fopen(fileName, "rb");
    if (!m_File) {
        return E_FAIL;
    }
    m_Reading = true;
    if (fseek(m_File, 0, SEEK_END) == 0) {
        long length = ftell(m_File);
        // A failed or zero length leaves the source size at 0, which makes ParseRiff return
        // E_FAIL.
        m_SourceSize = length > 0 ? (DWORD)std::min<uint64_t>((uint64_t)length, 0xFFFFFFFFu) : 0;
    }
    HRESULT result = ParseRiff();
    if (SUCCEEDED(result)) {
        result = Rewind();
    }
    if (FAILED(result)) {
        Close();
    }
    return result;
}

HRESULT WaveReader::OpenRiffImage(const BYTE *image, DWORD size, const WAVEFORMATEX *ignored, DWORD flags) {
    Reset();
    if (!image) {
        return E_INVALIDARG;
    }
    // Without the read flag the image is still parsed, but Read then returns E_INVALIDARG.
    m_Reading = (flags & WAVEFILE_READ) != 0;
    m_Image.assign(image, image + size);
    m_SourceSize = size;
    HRESULT result = ParseRiff();
    if (SUCCEEDED(result)) {
        result = Rewind();
    }
    if (FAILED(result)) {
        Close();
    }
    return result;
}

HRESULT WaveReader::AttachMemory(const BYTE *data, DWORD size, const WAVEFORMATEX *format) {
    Reset();
    if (!data || !format) {
        return E_INVALIDARG;
    }
    m_Reading = true;
    m_Raw = true;
    m_Image.assign(data, data + size);
    m_SourceSize = m_DataSize = size;
    const BYTE *bytes = reinterpret_cast<const BYTE *>(format);
    m_Format.assign(bytes, bytes + sizeof(WAVEFORMATEX) + (format->wFormatTag == WAVE_FORMAT_PCM ? 0 : format->cbSize));
    return S_OK;
}

HRESULT WaveReader::Read(BYTE *buffer, DWORD size, DWORD *read) {
    if (read) {
        *read = 0;
    }
    if (!buffer || !m_Reading) {
        return E_INVALIDARG;
    }
    // With 100 bytes of data and 90 already read, a request for 32 yields 10. At the end the
    // result is still S_OK with a count of 0, so callers must look at the count to see that the
    // data ran out.
    DWORD wanted = std::min(size, m_DataSize - m_DataRead);
    DWORD copied = ReadAt(m_DataOffset + m_DataRead, buffer, wanted);
    m_DataRead += copied;
    if (read) {
        *read = copied;
    }
    return S_OK;
}

HRESULT WaveReader::WriteHeader() {
    if (!m_File || m_Reading || m_Format.empty()) {
        return E_FAIL;
    }
    const WAVEFORMATEX *f = Format();
    // PCM formats are stored in 16 bytes, others with their extra size and bytes.
    DWORD formatBytes = f->wFormatTag == WAVE_FORMAT_PCM ? 16 : 18 + f->cbSize;
    // The zero fill supplies the pad byte and leaves the RIFF size, fact and data size fields at 0
    // until Close. For PCM the header takes 12 + 8 + 16 + 12 + 8 = 56 bytes, with the fact field
    // at 44 and the data size field at 52.
    std::vector<BYTE> header(12 + 8 + formatBytes + (formatBytes & 1) + 12 + 8, 0);
    BYTE *p = header.data();
    memcpy(p, "RIFF", 4);
    memcpy(p + 8, "WAVE", 4);
    memcpy(p + 12, "fmt ", 4);
    Put32(p + 16, formatBytes);
    BYTE *q = p + 20;
    Put16(q, f->wFormatTag);
    Put16(q + 2, f->nChannels);
    Put32(q + 4, f->nSamplesPerSec);
    Put32(q + 8, f->nAvgBytesPerSec);
    Put16(q + 12, f->nBlockAlign);
    Put16(q + 14, f->wBitsPerSample);
    if (formatBytes > 16) {
        Put16(q + 16, f->cbSize);
        memcpy(q + 18, m_Format.data() + sizeof(WAVEFORMATEX), f->cbSize);
    }
    q += formatBytes + (formatBytes & 1);
    memcpy(q, "fact", 4);
    Put32(q + 4, 4);
    m_FactField = (DWORD)(q + 8 - p);
    memcpy(q + 12, "data", 4);
    m_DataSizeField = (DWORD)(q + 16 - p);
    m_RiffSizeField = 4;
    m_DataSize = 0;
    if (fseek(m_File, 0, SEEK_SET) != 0 || !WriteAll(m_File, header.data(), header.size())) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT WaveReader::Write(DWORD size, const BYTE *data, DWORD *written) {
    if (written) {
        *written = 0;
    }
    if (!m_File || m_Reading || (!data && size > 0)) {
        return E_FAIL;
    }
    if (fseek(m_File, 0, SEEK_END) != 0) {
        return E_FAIL;
    }
    DWORD count = (DWORD)fwrite(data, 1, size, m_File);
    // Counts what was really written, even after a short write, so the size Close stores matches
    // the file.
    m_DataSize += count;
    if (written) {
        *written = count;
    }
    return count == size ? S_OK : E_FAIL;
}

HRESULT WaveReader::Close() {
    HRESULT result = S_OK;
    // A nonzero m_DataSizeField means a header was laid out; it is cleared below so the sizes are
    // finished once.
    if (m_File && !m_Reading && m_DataSizeField != 0) {
        bool ok = fseek(m_File, 0, SEEK_END) == 0;
        if (ok && (m_DataSize & 1)) {
            ok = WriteAll(m_File, "", 1); // pad byte of an odd data chunk
        }
        // The length is taken after the pad byte and before the patches, which move the file
        // position. Five bytes of PCM data give 56 + 5 + 1 = 62, so the data field gets 5 and the
        // RIFF field 54.
        long length = ok ? ftell(m_File) : -1;
        ok = ok && length >= 8 && Write32At(m_File, (long)m_DataSizeField, m_DataSize) &&
             Write32At(m_File, (long)m_FactField, 0) && Write32At(m_File, (long)m_RiffSizeField, (DWORD)(length - 8));
        result = ok ? S_OK : E_FAIL;
        m_DataSizeField = 0;
    }
    if (m_File) {
        fclose(m_File);
        m_File = nullptr;
    }
    return result;
}
