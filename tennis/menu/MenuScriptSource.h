// Where menu scripts are read from: a small file interface with the archive
// reader's calls. The game reads the main archive (CPakScriptSource); tests
// and the fuzz target read files held in memory.
#pragma once

#include <cstddef>

class CPakFile;

class IMenuScriptSource {
public:
    virtual ~IMenuScriptSource() = default;
    // A handle, negative when the file cannot be opened.
    virtual int OpenFile(const char *path) = 0;
    virtual int GetFileLength(int handle) = 0;
    // Bytes read.
    virtual int ReadFile(void *buffer, size_t length, int handle) = 0;
    virtual void CloseFile(int handle) = 0;
};

// Scripts from a PAK archive.
class CPakScriptSource : public IMenuScriptSource {
public:
    explicit CPakScriptSource(CPakFile &archive) : m_Archive(archive) {}
    int OpenFile(const char *path) override;
    int GetFileLength(int handle) override;
    int ReadFile(void *buffer, size_t length, int handle) override;
    void CloseFile(int handle) override;

private:
    CPakFile &m_Archive;
};
