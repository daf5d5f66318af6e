// Every name the game looks up, found in the built DATAPC.PAK: the files the
// program opens by fixed names, the files the menu scripts name (scripts,
// pictures, models, splines), the pictures the scripts' picture objects show
// (each loaded by a script), and the files each court's COURT.INF and
// CAMERA.INF and the roster's PLAYERSPC.INF name, read from the archive
// itself; and the intro movies beside it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCourts.h"
#include "FontLayouts.h"
#include "FrontendDemo.h"
#include "MovieDemo.h"
#include "PakFile.h"
#include "ScriptsDemo.h"

namespace {

std::string Upper(std::string word)
{
    // The cast to unsigned char matters because toupper is undefined for a negative value, which a
    // plain char above 127 can be.
    for (char &c : word)
        c = (char)std::toupper((unsigned char)c);
    return word;
}

// Strips the quotes only when both ends carry one. The length check keeps a lone quote, which is
// its own front and back, from being cut, while a pair with nothing between them gives an empty
// string.
std::string Unquote(std::string word)
{
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        return word.substr(1, word.size() - 2);
    return word;
}

// A texture of "frontend\frontend.txd" or "frontend\title.txd" (names compared as the engine does, any case).
bool InFrontendDictionary(const std::string &texture)
{
    // The flag picks which of the two dictionaries' picture lists is searched, so a texture found
    // in either one counts.
    for (bool title : {false, true})
        for (const CDemoPicture &picture : DemoFrontendTextures(title))
            if (Upper(picture.m_File) == Upper(texture))
                return true;
    return false;
}

// The shared ground of the tests below: the opened archive, the lookups into it and a list of what
// was not found. The tests append to that list and compare it with an empty string at the end, so
// one run names every missing file instead of stopping at the first. GoogleTest builds a new
// fixture for each test, so the list starts empty each time.
class DemoLookups : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test looks names up in an
    // archive that did not open.
    void SetUp() override { ASSERT_TRUE(m_Pak.OpenArchive(OSTELIN_TEST_DATAPAK)); }

    // A file of zero length counts as missing too.
    bool Has(const std::string &name) { return m_Pak.GetFileSize(name.c_str()) > 0; }
    // The first of the names the archive holds, or "" for none.
    bool HasAny(const std::vector<std::string> &names)
    {
        // The names are alternatives for one file, such as a .png and a .bmp of the same picture,
        // and one hit is enough.
        for (const std::string &name : names)
            if (Has(name))
                return true;
        return false;
    }
    // Reads a whole file of the archive into a string. A file that cannot be opened and an empty
    // one both give an empty string, so a caller that needs the file has to test for that.
    std::string Text(const std::string &name)
    {
        const int handle = m_Pak.OpenFile(name.c_str());
        if (handle < 0)
            return "";
        // A negative length is raised to 0 first, since cast to size_t it would ask for an
        // enormous string.
        std::string text((size_t)std::max(0, m_Pak.GetFileLength(handle)), '\0');
        // The string is cut to the number of bytes actually read, so a short read leaves no zero
        // bytes at the end and a negative result leaves it empty.
        text.resize((size_t)std::max(0, m_Pak.ReadFile(text.data(), text.size(), handle)));
        m_Pak.CloseFile(handle);
        return text;
    }
    // Each line of a text file as its words.
    std::vector<std::vector<std::string>> Lines(const std::string &text)
    {
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // Anything from "//" on is dropped. Without a comment, find gives npos and substr
            // keeps the whole line.
            std::istringstream words(line.substr(0, line.find("//")));
            std::vector<std::string> list;
            for (std::string word; words >> word;)
                list.push_back(word);
            // Blank and comment-only lines are left out, so every list returned has at least one
            // word and callers read w[0] without checking.
            if (!list.empty())
                lines.push_back(list);
        }
        return lines;
    }

    CPakFile m_Pak{PAK_MAIN};
    std::string m_Missing;
};

TEST_F(DemoLookups, TheProgramsOwnNamesAreInTheArchiveAndTheMoviesBesideIt)
{
    std::vector<std::string> names = {"FRONTEND\\frontend.txd", "FRONTEND\\title.txd", "CHARS\\PLSEQ.INF",
                                      "CHARS\\SHOTS.INF", "Newmoves.chr", "SCRIPTS\\PLAYERSPC.INF",
                                      "AVPC\\filelistpc.txt"};
    for (const char *script : {"Objects", "ObjExPC", "ObjUS", "globals", "title", "languagepc", "estrings"})
        names.push_back(DemoScriptFileName(script));
    for (const SFontAtlasInfo &atlas : FontAtlases())
        names.push_back(std::string(atlas.name) + ".png");
    for (const std::string &name : names)
        if (!Has(name))
            m_Missing += name + "\n";
    EXPECT_EQ(m_Missing, "");
    // The movies are plain files on disk, so their paths start from the folder that holds the
    // archive.
    const std::filesystem::path game = std::filesystem::path(OSTELIN_TEST_DATAPAK).parent_path();
    std::vector<CDemoMovie> movies = DemoIntroMovies();
    movies.insert(movies.end(), DemoMenuMovies().begin(), DemoMenuMovies().end());
    for (const CDemoMovie &movie : movies) {
        std::string file = movie.m_Name;
        // Turns the first backslash into a slash for the file system, as "A\B.MPG" to "A/B.MPG".
        // The name must contain one: replace throws when find returns npos.
        file.replace(file.find('\\'), 1, "/");
        // file_size throws when the file is absent, so a missing movie fails the test just as an
        // empty one does.
        EXPECT_GT(std::filesystem::file_size(game / file), 0u) << file;
    }
}

TEST_F(DemoLookups, EveryFileAndPictureTheScriptsNameIsThere)
{
    // Loads and uses are collected over all scripts and compared only after the loop, because a
    // picture may be loaded by a different script from the one that shows it.
    std::set<std::string> loaded;  // pictures the scripts load, upper case
    std::vector<std::pair<std::string, std::string>> shown;  // picture objects' images, with the object
    int checked = 0, films = 0;
    const std::filesystem::path game = std::filesystem::path(OSTELIN_TEST_DATAPAK).parent_path();
    for (const CDemoScript &script : DemoScripts()) {
        // These hold the latest OBJECT line, which the IMAGE lines after it belong to. They start
        // empty for each script, so an object never carries over into the next one.
        std::string objectType, objectName;
        // The script's objects' types by upper-case name (a page may name an object before declaring it).
        std::map<std::string, std::string> typeOf;
        for (const std::string &line : script.m_Lines)
            for (const std::vector<std::string> &w : Lines(line))
                if (w.size() > 2 && Upper(w[0]) == "OBJECT")
                    typeOf[Upper(w[2])] = Upper(w[1]);
        for (const std::string &line : script.m_Lines) {
            const std::vector<std::vector<std::string>> words = Lines(line);
            if (words.empty())
                continue;
            const std::vector<std::string> &w = words[0];
            const std::string command = Upper(w[0]);
            // The archive names that would satisfy this line, any one of them being enough. It
            // stays empty for commands that name no archive file, or whose check is made on the
            // spot.
            std::vector<std::string> wanted;
            if ((command == "LOADOBJECTS" || command == "LOADDEFINES" || command == "LOADSCRIPT") && w.size() > 1)
                wanted = {DemoScriptFileName(w[1].c_str())};
            else if (command == "LOADCOMPRESSEDIMAGE" && w.size() > 2) {
                // Both parts are textures of a frontend dictionary a page reads first.
                loaded.insert(Upper(w[2]));
                // The texture is needed under two names: for "abc" both "abc" and "abcc" must be
                // in a dictionary. Only the first is recorded as loaded, since that is the name
                // objects show.
                for (const std::string &part : {w[2], w[2] + "c"})
                    if (!InFrontendDictionary(part))
                        m_Missing += script.m_Name + std::string(": texture ") + part + "\n";
            } else if (command == "LOADWORLD" && w.size() > 1)
                wanted = {Unquote(w[1])};
            else if (command.rfind("LOADIMAGE", 0) == 0) {
                if (w.size() > 2) {
                    // Word 1 is the slot and word 2 the picture. It is kept in upper case without
                    // an extension, the same form the shown pictures are stored in.
                    loaded.insert(Upper(w[2]));
                    wanted = {"FRONTEND\\" + w[2] + ".png", "FRONTEND\\" + w[2] + ".bmp"};
                }
                // A mask is a picture of its own beside the image.
                if (command == "LOADIMAGEWITHMASK" && w.size() > 3 &&
                    !HasAny({"FRONTEND\\" + w[3] + ".png", "FRONTEND\\" + w[3] + ".bmp"}))
                    m_Missing += script.m_Name + std::string(": mask ") + w[3] + "\n";
            } else if (command == "LOADIPUIMAGE" && w.size() > 1) {
                // This command has no slot, so the picture is word 1.
                loaded.insert(Upper(w[1]));
                wanted = {"FRONTEND\\" + w[1] + ".png", "FRONTEND\\" + w[1] + ".bmp"};
            } else if (command == "SPLINELOAD" && w.size() > 1)
                wanted = {"FRONTEND\\SPLINES\\" + w[1]};
            else if (command == "OBJECT" && w.size() > 2) {
                objectType = Upper(w[1]);
                objectName = w[2];
            } else if (command == "IMAGE" && w.size() > 1) {
                // What the word means depends on the object's type: a model file for IMAGE3D, a
                // loaded picture for PICTURE. Other types are not checked here.
                if (objectType == "IMAGE3D")
                    wanted = {"FRONTEND\\MODELS\\" + w[1] + ".DFF"};
                else if (objectType == "PICTURE")
                    shown.push_back({Upper(w[1]), objectName});
            } else if (command == "SETIMAGE" && w.size() > 2) {
                // An object this script does not declare gets an empty type, so its image is
                // treated as a picture that some script has to load.
                const std::string &type = typeOf[Upper(w[1])];
                // A flag's image is its cell in the flags picture; a movie's a
                // file beside the archive (none closes it).
                if (type == "MPEGMOVIE") {
                    // This copy gets slashes for the disk lookup, while the film comparison below
                    // goes back to the script's own word, because movie names are written with
                    // backslashes.
                    std::string file = Unquote(w[2]);
                    for (char &c : file)
                        c = c == '\\' ? '/' : c;
                    if (!file.empty() && !std::filesystem::exists(game / file))
                        m_Missing += w[1] + " plays " + file + ", which is not beside the archive\n";
                    // A page's film is one made for the menus: the intro
                    // movies' words ("press any key") are wrong on a page.
                    const CDemoMovie *film = nullptr;
                    for (const CDemoMovie &movie : DemoMenuMovies())
                        if (movie.m_Name == Unquote(w[2]))
                            film = &movie;
                    if (!file.empty() && film == nullptr)
                        m_Missing += w[1] + " plays " + file + ", which is not one of the menus' films\n";
                    // Title and line are joined and put in upper case, so the word is caught in
                    // either of them and in any case.
                    if (film != nullptr && Upper(film->m_Title + " " + film->m_Line).find("PRESS") != std::string::npos)
                        m_Missing += w[1] + " plays " + file + ", whose words ask for a key\n";
                    films++;
                } else if (type != "ANIMATEDFLAG") {
                    shown.push_back({Upper(Unquote(w[2])), w[1]});
                }
            }
            if (wanted.empty())
                continue;
            checked++;
            if (!HasAny(wanted))
                m_Missing += script.m_Name + std::string(": ") + wanted[0] + "\n";
        }
    }
    // These minimums keep the test from passing with little or nothing checked, for instance if
    // the commands were no longer recognised.
    EXPECT_GT(checked, 60);
    EXPECT_GT(films, 0) << "no page plays a film";
    ASSERT_GT(shown.size(), 50u);
    for (const auto &[picture, object] : shown)
        if (!loaded.count(picture))
            m_Missing += object + " shows " + picture + ", which no script loads\n";
    EXPECT_EQ(m_Missing, "");
}

TEST_F(DemoLookups, EveryFileTheCourtsAndTheRosterNameIsThere)
{
    int checked = 0;
    // Counts each lookup and, on a miss, records the file that asked for it together with the
    // first alternative.
    auto want = [&](const std::string &from, const std::vector<std::string> &names) {
        checked++;
        if (!HasAny(names))
            m_Missing += from + ": " + names[0] + "\n";
    };
    // Each court has two folders, the second with ".DBL" added to its name, and each is checked
    // against its own COURT.INF and CAMERA.INF.
    for (const CDemoCourt &court : DemoCourts())
        for (const std::string &folder : {"ARENAS\\" + court.m_Name, "ARENAS\\" + court.m_Name + ".DBL"}) {
            const std::string inf = folder + "\\COURT.INF";
            const std::string text = Text(inf);
            ASSERT_FALSE(text.empty()) << inf;
            // The bare names in COURT.INF get their folder and extension here. Court models belong
            // to the court's own folder, but the line judge's model is looked up in CHARS.
            // CROWDDFF has its model in word 2, not word 1.
            for (const std::vector<std::string> &w : Lines(text)) {
                const std::string key = Upper(w[0]);
                if (key == "BSP" && w.size() > 1)
                    want(inf, {folder + "\\" + w[1] + ".BSP"});
                else if ((key == "DFF" || key == "DOOR") && w.size() > 1)
                    want(inf, {folder + "\\" + w[1] + ".DFF"});
                else if (key == "CROWDDFF" && w.size() > 2)
                    want(inf, {folder + "\\" + w[2] + ".DFF"});
                else if (key == "LINEJUDGEMODEL" && w.size() > 1)
                    want(inf, {"CHARS\\" + w[1] + ".dff"});
            }
            const std::string cameras = folder + "\\CAMERA.INF";
            for (const std::vector<std::string> &w : Lines(Text(cameras)))
                if (Upper(w[0]) == "SPLINE" && w.size() > 1)
                    want(cameras, {folder + "\\" + w[1] + ".SPL"});
        }
    const std::string roster = "SCRIPTS\\PLAYERSPC.INF";
    int players = 0;
    for (const std::vector<std::string> &w : Lines(Text(roster))) {
        const std::string key = Upper(w[0]);
        if (key == "NEWPLAYER")
            players++;
        // This comes after the player count because a NEWPLAYER line may consist of that one word.
        if (w.size() < 2)
            continue;
        const std::string value = Unquote(w[1]);
        if (key == "MODELLOW" || key == "MODELMED" || key == "MODELHIGH")
            want(roster, {"CHARS\\" + value + ".dff"});
        else if (key == "DMHEAD" || key == "DMHEADLOW")
            want(roster, {"CHARS\\" + value + ".DFF"});
    }
    EXPECT_EQ(players, 32);
    // The floor is 256 + 160 = 416 lookups: eight for each of 16 x 2 court folders, and five for
    // each of the 32 players, matching the five model and head keys above.
    EXPECT_GT(checked, 16 * 2 * 8 + 32 * 5);
    EXPECT_EQ(m_Missing, "");
}

} // namespace
