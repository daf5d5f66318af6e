// Menu scripts held in memory, for the menu tests and the fuzz target: names
// are matched as the archive matches them (any case, "/" and "\" alike).
#pragma once

#include "MenuScriptSource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Serves script texts from a map through numbered handles, each with its own read position.
// Opening looks the path up by its normalised key, and the other calls go through Get, which turns
// away closed or unknown handles. Handles point at the stored text instead of copying it, so
// replacing a script changes what its open handles read.
class MemoryScriptSource : public IMenuScriptSource {
public:
    // Adds or replaces a script by its bare name ("T" is "SCRIPTS\T.scr").
    void AddScript(const std::string &name, const std::string &text, const std::string &directory = "SCRIPTS")
    {
        m_Files[Key(directory + "\\" + name + ".scr")] = text;
    }
    int OpenFile(const char *path) override
    {
        auto found = m_Files.find(Key(path));
        if (found == m_Files.end())
            return -1;
        m_Open.push_back({&found->second, 0});
        ++m_OpenCount;
        m_MostOpen = std::max(m_MostOpen, m_OpenCount);
        // Handles are slot number plus one, so the first is 1 and neither 0 nor the -1 for a
        // missing file is ever valid. Slots are not reused after closing.
        return (int)m_Open.size();
    }
    int GetFileLength(int handle) override
    {
        COpen *open = Get(handle);
        return open != nullptr ? (int)open->m_Text->size() : 0;
    }
    int ReadFile(void *buffer, size_t length, int handle) override
    {
        COpen *open = Get(handle);
        if (open == nullptr)
            return 0;
        // Relies on the position never passing the end of the text. Reading 10 bytes in fours
        // returns 4, 4, 2, then 0.
        size_t count = std::min(length, open->m_Text->size() - open->m_Position);
        memcpy(buffer, open->m_Text->data() + open->m_Position, count);
        open->m_Position += count;
        return (int)count;
    }
    void CloseFile(int handle) override
    {
        COpen *open = Get(handle);
        if (open != nullptr) {
            // The null text marks the slot closed, so a second close finds nothing and the open
            // count drops only once.
            open->m_Text = nullptr;
            --m_OpenCount;
        }
    }
    int OpenCount() const { return m_OpenCount; }

private:
    struct COpen {
        const std::string *m_Text;
        size_t m_Position;
    };
    static std::string Key(std::string path)
    {
        for (char &c : path)
            c = c == '/' ? '\\' : (char)toupper((unsigned char)c);
        return path;
    }
    COpen *Get(int handle)
    {
        if (handle < 1 || handle > (int)m_Open.size() || m_Open[handle - 1].m_Text == nullptr)
            return nullptr;
        return &m_Open[handle - 1];
    }
    std::map<std::string, std::string> m_Files;
    std::vector<COpen> m_Open;
    int m_OpenCount = 0;
    int m_MostOpen = 0;
};
