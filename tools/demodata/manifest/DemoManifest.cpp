// The manifest's table. The arena world goes into both arena folders (the
// singles and doubles forms read the same ground); the arena's pictures go
// beside it in both, since the world's textures are read from the folder
// the world was found in.
#include "DemoManifest.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "CameraDemo.h"
#include "CharsDemo.h"
#include "CommentaryDemo.h"
#include "GaugeDemo.h"
#include "MovieDemo.h"
#include "OverlayDemo.h"
#include "PlayerTablesDemo.h"
#include "ScriptsDemo.h"
#include "SoundDemo.h"
#include "DemoArena.h"
#include "DemoCourts.h"
#include "DemoWriters.h"
#include "FontAtlas.h"
#include "FrontendDemo.h"
#include "GameSaves.h"

namespace {

// Builds the table of demo data files and writes them to disk. BuildRows collects the rows, each a
// name, a kind and a callable that writes the file at a path given later; DemoManifest builds that
// list once and hands out the same one afterwards. DemoBuild walks it in order, turns names into
// host paths and stops at the first failure. Some rows carry finished bytes through AddBytes,
// while others make their mesh, picture or movie only when written. The callables outlive
// BuildRows, so what they capture has to be a copy, shared, or live as long as the table.
bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    // A null file makes ok false before fwrite is reached. An empty vector writes 0 of 0 bytes,
    // which counts as success and leaves an empty file.
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes what is still buffered, so a full disk may only show here. fclose stands
    // first in the condition so that the file is closed even when the write has already failed.
    if (file)
        ok = std::fclose(file) == 0 && ok;
    if (!ok && error)
        *error = "cannot write " + path;
    return ok;
}

// Archive names use "\" between folders; DemoBuild turns it into "/" for the host, so the result
// is not meant to be opened as a path directly.
std::string Join(const std::string &folder, const std::string &name) { return folder + "\\" + name; }

// For files whose bytes are already made when the table is built. The vector comes by value and
// moves into the row's callable, which owns it for as long as the manifest lives, so each such
// file stays in memory.
void AddBytes(std::vector<CDemoEntry> &rows, const std::string &name, DemoKind kind, std::vector<uint8_t> bytes)
{
    rows.push_back({name, kind, [bytes = std::move(bytes)](const std::string &path, std::string *error) {
                        return WriteBytes(path, bytes, error);
                    }});
}

// The game's arenas: each court's singles and doubles folders hold the demo
// arena's world, props and pictures (the court surface in its own colour),
// its COURT.INF and the cameras. The archive stores identical files once.
void AddCourtRows(std::vector<CDemoEntry> &rows)
{
    // The door and the cloud layer are shaped as the net post and the floor wear.
    const std::vector<std::pair<const char *, CDemoMesh (*)()>> props = {
        {"LINES.DFF", DemoLinesMesh},  {"NETPOSTS.DFF", DemoNetPostMesh}, {"FLOOR2.DFF", DemoFloorWearMesh},
        {"CROWD.DFF", DemoCrowdMesh},  {"DOOR1.DFF", DemoNetPostMesh},    {"CLOUDSV.DFF", DemoCloudsMesh},
        {"BBSHAD.DFF", DemoBallBoyShadowMesh}, {"PRACNET.DFF", DemoPracticeNetMesh},
        {"CROWDPZ.DFF", DemoCrowdPlusZMesh},   {"CROWDMZ.DFF", DemoCrowdMinusZMesh},
    };
    // The pictures are made once and shared by every folder's rows.
    const auto pictures = std::make_shared<const std::vector<CDemoPicture>>(DemoArenaPictures());
    // Gathers the court names so the camera files for all of them are asked for in one call after
    // the loop.
    std::vector<std::string> names;
    for (const CDemoCourt &court : DemoCourts()) {
        names.push_back(court.m_Name);
        // Both forms of a court get the same set of files. A court named "X" yields "ARENAS\X" for
        // singles and "ARENAS\X.DBL" for doubles, and the chairs row below tells them apart by
        // that ending.
        for (const std::string &folder : {"ARENAS\\" + court.m_Name, "ARENAS\\" + court.m_Name + ".DBL"}) {
            rows.push_back({Join(folder, "ARENA.BSP"), DemoKind::World, [](const std::string &path, std::string *error) {
                                return DemoWriteWorld(DemoArenaMesh(), kDemoSectorTriangles, kDemoSectorDepth, path,
                                                      error);
                            }});
            // The row keeps only the function pointer, so the mesh is built when the file is
            // written and not once per folder while the table is being put together. The init
            // capture copies the structured binding, which C++17 lambdas cannot capture by name.
            for (const auto &[file, mesh] : props)
                rows.push_back({Join(folder, file), DemoKind::Clump, [mesh = mesh](const std::string &path, std::string *error) {
                                    return DemoWriteClump({mesh()}, path, error);
                                }});
            // The players' chairs stand where the folder's form of the match seats the players.
            const bool doubles = folder.size() > 4 && folder.compare(folder.size() - 4, 4, ".DBL") == 0;
            rows.push_back({Join(folder, "CHAIRS.DFF"), DemoKind::Clump, [doubles](const std::string &path, std::string *error) {
                                return DemoWriteClump({DemoPlayersChairsMesh(doubles)}, path, error);
                            }});
            // Each row holds a share of the picture list and an index into it. The shared pointer
            // keeps the list alive after this function returns, without a copy of the pixels per
            // row.
            for (size_t i = 0; i < pictures->size(); i++)
                rows.push_back({Join(folder, (*pictures)[i].m_File), DemoKind::Image,
                                [pictures, i, surface = court.m_Surface](const std::string &path, std::string *error) {
                                    const CDemoPicture &picture = (*pictures)[i];
                                    // The match is exact and in lower case. Only this picture
                                    // takes the court's own surface; the rest are the same in
                                    // every court's folders.
                                    if (picture.m_File == "court.bmp")
                                        return DemoWriteImage(DemoCourtSurface(picture.m_Image, surface), path, error);
                                    return DemoWriteImage(picture.m_Image, path, error);
                                }});
            for (auto &[file, bytes] : DemoOfficialPictures())
                AddBytes(rows, Join(folder, file), DemoKind::Image, bytes);
            const std::string inf = DemoCourtInf(court);
            // The text goes in as its characters alone, with no closing zero byte.
            AddBytes(rows, Join(folder, "COURT.INF"), DemoKind::Text, std::vector<uint8_t>(inf.begin(), inf.end()));
        }
    }
    for (auto &[name, bytes] : DemoCameraArenaFiles(names)) {
        // The length test comes first because size() - 4 would wrap round on a shorter name and
        // compare would then throw. "COURT.INF" has 9 characters, so the last 4 are compared from
        // position 5. The case must match as well.
        const bool inf = name.size() > 4 && name.compare(name.size() - 4, 4, ".INF") == 0;
        AddBytes(rows, name, inf ? DemoKind::Text : DemoKind::Data, bytes);
    }
}

// Runs once, from DemoManifest. The order of the push_backs is the order in which DemoBuild writes
// the files, and so decides which failure is reported first.
std::vector<CDemoEntry> BuildRows()
{
    std::vector<CDemoEntry> rows;
    // The arena world, in both folders.
    for (const char *folder : {kDemoArenaFolder, kDemoArenaDoublesFolder})
        rows.push_back({Join(folder, "ARENA.BSP"), DemoKind::World, [](const std::string &path, std::string *error) {
                            return DemoWriteWorld(DemoArenaMesh(), kDemoSectorTriangles, kDemoSectorDepth, path,
                                                  error);
                        }});
    // Props and shared models.
    for (const CDemoModel &model : DemoModels()) {
        // The list being walked is a temporary that is gone after the loop, so the callable keeps
        // a copy of the name and not a reference to the model.
        const std::string name = model.m_Name;
        rows.push_back({name, DemoKind::Clump, [name](const std::string &path, std::string *error) {
                            // Builds the models afresh and picks this one by name, which keeps the
                            // meshes out of the table. Names in DemoModels must therefore be
                            // unique: of two models with one name, the first would be written for
                            // both rows.
                            for (const CDemoModel &m : DemoModels())
                                if (m.m_Name == name)
                                    return DemoWriteClump(m.m_Atomics, path, error);
                            return false;
                        }});
    }
    // Pictures: the arena's in both folders, the shared ones in "textures".
    auto addPictures = [&rows](const std::string &folder, std::vector<CDemoPicture> (*make)()) {
        // This first call only supplies the file names and the count. Each row calls make again
        // when written and takes picture i, so make must return the same pictures in the same
        // order every time. With three pictures it runs once here and three more times during the
        // build.
        const std::vector<CDemoPicture> pictures = make();
        for (size_t i = 0; i < pictures.size(); i++)
            rows.push_back({Join(folder, pictures[i].m_File), DemoKind::Image,
                            [make, i](const std::string &path, std::string *error) {
                                return DemoWriteImage(make()[i].m_Image, path, error);
                            }});
    };
    addPictures(kDemoArenaFolder, DemoArenaPictures);
    addPictures(kDemoArenaDoublesFolder, DemoArenaPictures);
    // The officials' cloth beside each arena's pictures.
    for (const char *folder : {kDemoArenaFolder, kDemoArenaDoublesFolder})
        for (auto &[file, bytes] : DemoOfficialPictures())
            AddBytes(rows, Join(folder, file), DemoKind::Image, bytes);
    addPictures("textures", DemoSharedPictures);
    // The player overlay's flash glow beside them.
    addPictures("textures", DemoOverlayPictures);
    // The in-game overlay's panel, banner and icons, and its court marks.
    addPictures("textures", DemoHudPictures);
    addPictures("textures", DemoCourtMarkPictures);
    // The broadcast cameras of the arena and the commentator's phrase tables.
    for (auto &[name, bytes] : DemoCameraArenaFiles({kDemoArena})) {
        // Same test as for the courts' camera files: only names ending in ".INF" are text the game
        // parses.
        const bool inf = name.size() > 4 && name.compare(name.size() - 4, 4, ".INF") == 0;
        AddBytes(rows, name, inf ? DemoKind::Text : DemoKind::Data, bytes);
    }
    for (auto &[name, bytes] : DemoCommentaryDataFiles())
        AddBytes(rows, name, DemoKind::Data, bytes);
    for (auto &[name, bytes] : DemoPlayerTableFiles())
        AddBytes(rows, name, DemoKind::Text, bytes);
    AddCourtRows(rows);
    // The characters: figures, animations, character files, kit pictures and the roster.
    for (const std::string &name : DemoCharacterFileNames()) {
        // Unlike the inline tests above, this one checks the length against the ending itself, so
        // any ending can be passed. It is case sensitive: a name ending in ".DFF" would not match
        // ".dff" and would fall through to Data.
        auto endsWith = [&name](const char *end) {
            const size_t n = std::strlen(end);
            return name.size() >= n && name.compare(name.size() - n, n, end) == 0;
        };
        const DemoKind kind = endsWith(".dff") ? DemoKind::Clump
                              : endsWith(".bmp") ? DemoKind::Image
                              : endsWith(".INF") ? DemoKind::Text
                                                 : DemoKind::Data;
        // Only the name is stored, and the file's bytes are fetched when the row is written.
        rows.push_back({name, kind, [name](const std::string &path, std::string *error) {
                            const std::vector<uint8_t> &bytes = DemoCharacterFile(name);
                            // An empty result stands for a file that could not be made. Without
                            // this test WriteBytes would write an empty file and report success.
                            if (bytes.empty()) {
                                if (error)
                                    *error = "cannot make " + name;
                                return false;
                            }
                            return WriteBytes(path, bytes, error);
                        }});
    }
    // The overlay's font atlases, drawn from the DejaVu faces at the archive's root.
    for (const SFontAtlasInfo &atlas : FontAtlases()) {
        // The row keeps this pointer and reads through it at write time, so the table behind
        // FontAtlases has to stay in place as long as the manifest does.
        const SFontAtlasInfo *info = &atlas;
        rows.push_back({std::string(atlas.name) + ".png", DemoKind::Image,
                        [info](const std::string &path, std::string *error) {
                            CFontAtlasPicture picture;
                            std::string reason;
                            // Drawing comes first, and the file is written only if it succeeds.
                            // Both steps report into the same reason, which therefore belongs to
                            // the step that failed.
                            const bool ok = DrawFontAtlas(OSTELIN_DEJAVU_DIR, *info, &picture, &reason) &&
                                            WriteFontAtlasFile(path, picture, &reason);
                            if (!ok && error)
                                *error = reason;
                            return ok;
                        }});
    }
    // The frontend: the two menu dictionaries, its pictures, the menus' trophy and splines.
    AddBytes(rows, "FRONTEND\\frontend.txd", DemoKind::Data, DemoTexDictionaryFile(DemoFrontendTextures(false)));
    // Both dictionaries are made here, while the table is built, and kept as bytes. The flag
    // passed to DemoFrontendTextures is what sets this one apart from the one before.
    AddBytes(rows, "FRONTEND\\title.txd", DemoKind::Data, DemoTexDictionaryFile(DemoFrontendTextures(true)));
    addPictures("FRONTEND", DemoFrontendPictures);
    addPictures("FRONTEND", DemoGameScreenPictures);
    rows.push_back({"FRONTEND\\MODELS\\TROPHY.DFF", DemoKind::Clump, [](const std::string &path, std::string *error) {
                        return DemoWriteClump(DemoMenuTrophy(), path, error);
                    }});
    // The meshes are copied into the row, since the list they come from is not kept.
    for (const auto &[file, meshes] : DemoMenuModels())
        rows.push_back({"FRONTEND\\MODELS\\" + file, DemoKind::Clump,
                        [meshes = meshes](const std::string &path, std::string *error) {
                            return DemoWriteClump(meshes, path, error);
                        }});
    for (const auto &[file, world] : DemoMenuWorlds())
        rows.push_back({"FRONTEND\\MODELS\\" + file, DemoKind::World,
                        [world = world](const std::string &path, std::string *error) {
                            // The depth is given as 0 here, not through kDemoSectorDepth, so a
                            // change to the arena's sector depth leaves the menu worlds alone. The
                            // triangle limit is shared with the arena.
                            return DemoWriteWorld(world, kDemoSectorTriangles, 0, path, error);
                        }});
    for (auto &[name, bytes] : DemoMenuSplines())
        AddBytes(rows, name, DemoKind::Data, bytes);
    // The sound archives and their effect list (copied beside DATAPC.PAK, where the game opens them).
    const std::string effects = DemoEffectListText();
    AddBytes(rows, "AVPC\\filelistpc.txt", DemoKind::Text, std::vector<uint8_t>(effects.begin(), effects.end()));
    // The whole archive description is copied into the row, and the sound file itself is produced
    // when the row is written.
    for (const CDemoSoundArchive &archive : DemoSoundArchives())
        rows.push_back({archive.m_Name, DemoKind::Data, [archive](const std::string &path, std::string *error) {
                            return DemoWriteSoundArchive(archive, path, error);
                        }});
    // The intro movies the program plays before the menus (copied beside DATAPC.PAK with the sound archives).
    // The menus' films beside them.
    std::vector<const CDemoMovie *> movies;
    // These pointers lead into constant lists in MovieDemo.cpp that live until the program ends,
    // so the rows may keep them. A list returned by value would leave them dangling.
    for (const CDemoMovie &movie : DemoIntroMovies())
        movies.push_back(&movie);
    for (const CDemoMovie &movie : DemoMenuMovies())
        movies.push_back(&movie);
    for (const CDemoMovie *made : movies) {
        const CDemoMovie &movie = *made;
        // The movie is drawn and encoded when the row is written, so asking for the manifest alone
        // does not pay for it.
        rows.push_back({movie.m_Name, DemoKind::Data, [made](const std::string &path, std::string *error) {
                            return DemoWriteIntroMovie(*made, OSTELIN_DEJAVU_DIR, path, error);
                        }});
    }
    // The settings the game comes with, for "Settings as they came" (copied beside DATAPC.PAK,
    // where the game reads it): the values the globals script starts the game with.
    rows.push_back({"default.cfg", DemoKind::Data, [](const std::string &path, std::string *error) {
                        return WriteBytes(path, DemoDefaultSettingsFile(), error);
                    }});
    // The menu scripts.
    for (const CDemoScript &script : DemoScripts()) {
        // The script's text is produced now and stored in the row, unlike the models and movies.
        const std::string text = DemoScriptText(script);
        AddBytes(rows, DemoScriptFileName(script.m_Name), DemoKind::Text, std::vector<uint8_t>(text.begin(), text.end()));
    }
    return rows;
}

} // namespace

// Each call builds all the meshes again and returns a fresh list. BuildRows turns every entry into
// a clump row, and the callable of such a row calls this again to find its meshes. An entry added
// here therefore reaches the manifest without further work, as long as its name is unique.
std::vector<CDemoModel> DemoModels()
{
    const std::string arena = kDemoArenaFolder;
    std::vector<CDemoModel> models = {
        {Join(arena, "LINES.DFF"), arena, {DemoLinesMesh()}},
        {Join(arena, "NETPOSTS.DFF"), arena, {DemoNetPostMesh()}},
        {Join(arena, "FLOOR2.DFF"), arena, {DemoFloorWearMesh()}},
        {Join(arena, "CROWD.DFF"), arena, {DemoCrowdMesh()}},
        {Join(arena, "CROWDPZ.DFF"), arena, {DemoCrowdPlusZMesh()}},
        {Join(arena, "CROWDMZ.DFF"), arena, {DemoCrowdMinusZMesh()}},
        {"MODELS\\NETNEW.DFF", "textures", {DemoNetMesh()}},
        {"MODELS\\NETSTRAP.DFF", "textures", {DemoNetStrapMesh()}},
        {"MODELS\\newrack1.DFF", "textures", {DemoRacketMesh()}},
        {"MODELS\\shadrak.DFF", "textures", {DemoRacketShadowMesh()}},
        {"MODELS\\SLVCUP.DFF", "textures", {DemoTrophyMesh()}},
        {"MODELS\\ballm.DFF", "textures", {DemoBallMesh()}},
        // The ground markers, one per controller, coloured when drawn.
        {"MODELS\\pind_1.DFF", "textures", {DemoMarkerRingMesh()}},
        {"MODELS\\pind_2.DFF", "textures", {DemoMarkerRingMesh()}},
        {"MODELS\\pind_3.DFF", "textures", {DemoMarkerRingMesh()}},
        {"MODELS\\pind_4.DFF", "textures", {DemoMarkerRingMesh()}},
    };
    // Each of these models becomes a clump with a single atomic, textured from the shared folder.
    for (auto &[name, mesh] : DemoPowerModels())
        models.push_back({name, "textures", {mesh}});
    return models;
}

// Copies the first settings field by field into the values PutSettingsRecord takes, so a new
// setting needs its own line here to reach the file.
std::vector<uint8_t> DemoDefaultSettingsFile()
{
    const CDemoFirstSettings &first = DemoFirstSettings();
    SSettingsValues values;
    values.m_AudioMode = first.m_AudioMode;
    values.m_SfxVolume = first.m_SfxVolume;
    values.m_SpeechVolume = first.m_SpeechVolume;
    values.m_MusicVolume = first.m_MusicVolume;
    values.m_CrowdVolume = first.m_CrowdVolume;
    values.m_CommentaryVolume = first.m_CommentaryVolume;
    values.m_GameSpeed = first.m_GameSpeed;
    values.m_SetsPerMatch = first.m_SetsPerMatch;
    values.m_TieBreak = first.m_TieBreak;
    values.m_Difficulty = first.m_Difficulty;
    // There is one starting difficulty, and it fills both fields.
    values.m_AIDifficulty = first.m_Difficulty;
    values.m_GamesPerSet = first.m_GamesPerSet;
    values.m_Widescreen = first.m_Widescreen;
    values.m_ScreenX = first.m_ScreenX;
    values.m_ScreenY = first.m_ScreenY;
    values.m_Gamma = first.m_Gamma;
    // The record has a fixed size and starts as zeros, so bytes that PutSettingsRecord leaves
    // untouched are the same on every build.
    std::vector<uint8_t> record(SETTINGS_RECORD_SIZE, 0);
    PutSettingsRecord(values, record.data());
    return record;
}

const std::vector<CDemoEntry> &DemoManifest()
{
    // A function-local static: the rows are built on the first call, and the language makes that
    // safe when several threads arrive at once. The reference returned stays valid until the
    // program ends.
    static const std::vector<CDemoEntry> rows = BuildRows();
    return rows;
}

// Files written before a failing row stay on disk. An empty fault function is allowed and switches
// that check off.
bool DemoBuild(const std::string &folder, const std::function<std::string()> &fault, std::string *error)
{
    for (const CDemoEntry &row : DemoManifest()) {
        std::string relative = row.m_Name;
        // Works on a copy, so the row keeps its archive name for the messages.
        // "ARENAS\DEMO\ARENA.BSP" becomes "ARENAS/DEMO/ARENA.BSP".
        for (char &c : relative)
            if (c == '\\')
                c = '/';
        const std::filesystem::path path = std::filesystem::path(folder) / relative;
        std::error_code ec;
        // A folder that already exists is no error, so several rows can share one and a build can
        // run over an earlier one. The error code overload reports failure through ec and does not
        // throw.
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            if (error)
                *error = row.m_Name + ": cannot make the folder " + path.parent_path().string();
            return false;
        }
        std::string reason;
        const bool made = row.m_Make(path.string(), &reason);
        // Asked after every row, even a failed one, so that a fault is tied to the row that was
        // just made.
        const std::string engineFault = fault ? fault() : std::string();
        // A maker may return true although the engine reported a fault, and that stops the build
        // too. If both went wrong, the maker's own reason is the one passed on.
        if (!made || !engineFault.empty()) {
            if (error)
                *error = row.m_Name + ": " + (made ? "the engine reported " + engineFault : reason);
            return false;
        }
    }
    return true;
}
