// Every picture a menu script of the demo data loads from "frontend\" is a
// picture row of the manifest.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoManifest.h"
#include "TempFolder.h"

namespace {

// The words after a picture command in a menu script line: LOADIMAGE and
// LOADIMAGEBILINEAR take slot and file, LOADIMAGEWITHMASK slot, file and
// mask. (LOADCOMPRESSEDIMAGE reads its two textures from a dictionary.)
std::vector<std::string> PicturesOf(const std::string &line)
{
    std::istringstream words(line);
    std::string command, slot, file, mask;
    words >> command;
    for (char &c : command)
        c = (char)std::toupper((unsigned char)c);
    if (command != "LOADIMAGE" && command != "LOADIMAGEBILINEAR" && command != "LOADIMAGEWITHMASK")
        return {};
    words >> slot >> file;
    std::vector<std::string> names = {file};
    if (command == "LOADIMAGEWITHMASK" && (words >> mask))
        names.push_back(mask);
    return names;
}

TEST(DemoFrontendScripts, EveryPictureAScriptLoadsIsInTheManifest)
{
    std::set<std::string> pictures;
    for (const CDemoEntry &row : DemoManifest()) {
        std::string name = row.m_Name;
        for (char &c : name)
            c = (char)std::tolower((unsigned char)c);
        const size_t dot = name.rfind('.');
        if (row.m_Kind == DemoKind::Image && name.rfind("frontend\\", 0) == 0 && dot != std::string::npos)
            pictures.insert(name.substr(9, dot - 9));
    }
    EXPECT_TRUE(pictures.count("grid") && pictures.count("worldmap") && pictures.count("cursorm"));
    TempFolder folder;
    for (const CDemoEntry &row : DemoManifest()) {
        if (row.m_Kind != DemoKind::Text || row.m_Name.rfind("SCRIPTS\\", 0) != 0)
            continue;
        std::string text;
        std::string reason;
        const std::string path = folder / "script.scr";
        ASSERT_TRUE(row.m_Make(path, &reason)) << reason;
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);)
            for (std::string picture : PicturesOf(line)) {
                for (char &c : picture)
                    c = (char)std::tolower((unsigned char)c);
                if (picture.size() > 1 && picture.front() == '"')
                    picture = picture.substr(1, picture.size() - 2);
                EXPECT_TRUE(pictures.count(picture)) << row.m_Name << " loads " << picture;
            }
    }
}

} // namespace
