// Scripts read from the archive.
#include "MenuScriptSource.h"

#include "PakFile.h"

// Every call goes straight to the archive, which is held by reference and so must outlive this
// object; handles are the archive's own.
int CPakScriptSource::OpenFile(const char *path)
{
    return m_Archive.OpenFile(path, "rb");
}

int CPakScriptSource::GetFileLength(int handle)
{
    return m_Archive.GetFileLength(handle);
}

int CPakScriptSource::ReadFile(void *buffer, size_t length, int handle)
{
    return m_Archive.ReadFile(buffer, length, handle);
}

void CPakScriptSource::CloseFile(int handle)
{
    m_Archive.CloseFile(handle);
}
