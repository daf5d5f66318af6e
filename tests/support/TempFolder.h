// Test helper: a fresh folder under the system's temporary folder, removed
// with everything in it when the helper goes out of scope. Its name is made
// unique by mkdtemp, so the same test program run twice at once (two
// developers, parallel test runs) never shares a folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostelin-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &Path() const { return m_Path; }
    std::string operator/(const std::string &name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
