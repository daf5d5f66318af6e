// The demo's menu scripts, one table of lines per file. Pages are plain
// enough to drive headless: every page activates its first button on entry,
// buttons move the focus with ONUP/ONDOWN and act on ONSELECT. Names are
// upper case unless quoted, as the game looks them up.
#include "ScriptsDemo.h"
#include "ScriptsDemoClub.h"
#include "ScriptsDemoKept.h"
#include "ScriptsDemoModes.h"
#include "ScriptsDemoPages.h"

#include <cstdio>

using namespace DemoPages;

namespace {

// The name editor's width: with font 2's widest glyph of 19 pixels a step
// up or down moves 196 / 19 - 1 = 9 keys, and 9 keys 21 pixels apart fill a
// row (the tenth would end at 208): eight rows of nine keys.
constexpr int kNameEditorWidth = 196;

const std::vector<CDemoCountry> kCountries = {
    {"AUSTRALI", "Australia", "AUS"}, {"BRAZIL", "Brazil", "BRA"},        {"JAPAN", "Japan", "JPN"},
    {"CROATIA", "Croatia", "CRO"},    {"CZECH", "Czech Republic", "CZE"}, {"FRANCE", "France", "FRA"},
    {"GERMANY", "Germany", "GER"},    {"BRITAIN", "Great Britain", "GBR"}, {"ITALY", "Italy", "ITA"},
    {"KENYA", "Kenya", "KEN"},        {"MEXICO", "Mexico", "MEX"},        {"MOROCCO", "Morocco", "MAR"},
    {"SLOVAK", "Slovakia", "SVK"},    {"SPAIN", "Spain", "ESP"},          {"SWEDEN", "Sweden", "SWE"},
    {"USA", "United States", "USA"},
};

// The courts' surfaces, in court order, for the court descriptions.
const char *const kSurfaces[16] = {"Hard", "Hard",  "Carpet", "Grass", "Carpet", "Clay",   "Carpet", "Hard",
                                   "Clay", "Hard",  "Clay",   "Grass", "Carpet", "Clay",   "Grass",  "Grass"};

// The render recipes every page's objects are drawn with.
std::vector<std::string> ObjectsScript()
{
    return {
        "// Text in the object's font and colour",
        "COMPONENT LABEL",
        " SETFONT OBJFONT",
        " SETFONTSTYLE OBJFONTSTYLE",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
        " SETW OBJW",
        " SETH OBJH",
        " SETRED OBJRED",
        " SETGREEN OBJGREEN",
        " SETBLUE OBJBLUE",
        " SETALPHA OBJALPHA",
        " DRAWTEXT OBJTEXT",
        " SETFONTSTYLE 0",
        "ENDCOMPONENT",
        "// A bar that lights up under the focus, with its text on top: white on the",
        "// blue bar, dark on the lit one. A committed quad opens the next at the",
        "// origin, so the text is placed again; the text's alignment goes back to the",
        "// left for whatever the page draws next.",
        "COMPONENT BUTTON",
        " STATE HILIGHTED",
        "  NOTEXTURE",
        "  SETX1 OBJX1",
        "  SETY1 OBJY1",
        "  SETX2 OBJX2",
        "  SETY2 OBJY2",
        "  SETRED 240",
        "  SETGREEN 200",
        "  SETBLUE 40",
        "  SETALPHA OBJALPHA",
        "  DRAWQUAD",
        "  SETFONT OBJFONT",
        "  SETFONTSTYLE OBJFONTSTYLE",
        "  SETX1 OBJX1",
        "  SETY1 OBJY1",
        "  SETX2 OBJX2",
        "  SETY2 OBJY2",
        "  SETRED 20",
        "  SETGREEN 30",
        "  SETBLUE 70",
        "  SETALPHA OBJALPHA",
        "  DRAWTEXT OBJTEXT",
        "  SETFONTSTYLE 0",
        " ENDSTATE",
        " STATE NOTHILIGHTED",
        "  NOTEXTURE",
        "  SETX1 OBJX1",
        "  SETY1 OBJY1",
        "  SETX2 OBJX2",
        "  SETY2 OBJY2",
        "  SETRED 30",
        "  SETGREEN 60",
        "  SETBLUE 120",
        "  SETALPHA OBJALPHA",
        "  DRAWQUAD",
        "  SETFONT OBJFONT",
        "  SETFONTSTYLE OBJFONTSTYLE",
        "  SETX1 OBJX1",
        "  SETY1 OBJY1",
        "  SETX2 OBJX2",
        "  SETY2 OBJY2",
        "  SETRED 255",
        "  SETGREEN 255",
        "  SETBLUE 255",
        "  SETALPHA OBJALPHA",
        "  DRAWTEXT OBJTEXT",
        "  SETFONTSTYLE 0",
        " ENDSTATE",
        "ENDCOMPONENT",
    };
}

std::vector<std::string> ObjExPCScript()
{
    return {
        "// A flat panel in the object's colour",
        "COMPONENT PANEL",
        " NOTEXTURE",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
        " SETX2 OBJX2",
        " SETY2 OBJY2",
        " SETRED OBJRED",
        " SETGREEN OBJGREEN",
        " SETBLUE OBJBLUE",
        " SETALPHA OBJALPHA",
        " DRAWQUAD",
        "ENDCOMPONENT",
        "// A note that must be read whatever lies under it: its text in the",
        "// object's font and colour on a dark plate the size of its place",
        "COMPONENT NOTE",
        " NOTEXTURE",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
        " SETX2 OBJX2",
        " SETY2 OBJY2",
        " SETRED 12",
        " SETGREEN 22",
        " SETBLUE 48",
        " SETALPHA OBJALPHA",
        " DRAWQUAD",
        " SETFONT OBJFONT",
        " SETFONTSTYLE OBJFONTSTYLE",
        " SETX1 OBJX1 + 6",
        " SETY1 OBJY1 + 2",
        " SETX2 OBJX2",
        " SETY2 OBJY2",
        " SETRED OBJRED",
        " SETGREEN OBJGREEN",
        " SETBLUE OBJBLUE",
        " SETALPHA OBJALPHA",
        " DRAWTEXT OBJTEXT",
        " SETFONTSTYLE 0",
        "ENDCOMPONENT",
        "// A text centred in a column 180 wide from the object's place (a",
        "// CENTERED object's width is no width: it holds a centring offset)",
        "COMPONENT CENTREDTEXT",
        " SETFONT OBJFONT",
        " SETFONTSTYLE 1",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
        " SETX2 OBJX1 + 180",
        " SETY2 OBJY2",
        " SETRED OBJRED",
        " SETGREEN OBJGREEN",
        " SETBLUE OBJBLUE",
        " SETALPHA OBJALPHA",
        " DRAWTEXT OBJTEXT",
        " SETFONTSTYLE 0",
        "ENDCOMPONENT",
        "// The dark backing a list's rows are written on",
        "COMPONENT LISTBACK",
        " NOTEXTURE",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
        " SETX2 OBJX2",
        " SETY2 OBJY2",
        " SETRED 12",
        " SETGREEN 22",
        " SETBLUE 48",
        " SETALPHA 200",
        " DRAWQUAD",
        "ENDCOMPONENT",
        "// A window on the second menu camera: its dark glass, then what follows",
        "// on the page draws through that camera into the window SETCAMERA2SIZE",
        "// gave it, until a SCENEWINDOWEND hands the page back to the first camera",
        "COMPONENT SCENEWINDOW",
        " NOTEXTURE",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
        " SETX2 OBJX2",
        " SETY2 OBJY2",
        " SETRED OBJRED",
        " SETGREEN OBJGREEN",
        " SETBLUE OBJBLUE",
        " SETALPHA OBJALPHA",
        " DRAWQUAD",
        " SWAPCAMERA2",
        "ENDCOMPONENT",
        "COMPONENT SCENEWINDOWEND",
        " SWAPCAMERA1",
        "ENDCOMPONENT",
        "// A picture: the part of the object's image its TEXCOORDS give (in texels)",
        "// over its place, tinted by its colour",
        "COMPONENT PICTURE",
        " TEXTURE OBJIMAGENAME",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
        " SETX2 OBJX2",
        " SETY2 OBJY2",
        " SETU1 OBJU1",
        " SETV1 OBJV1",
        " SETU2 OBJU2",
        " SETV2 OBJV2",
        " SETRED OBJRED",
        " SETGREEN OBJGREEN",
        " SETBLUE OBJBLUE",
        " SETALPHA OBJALPHA",
        " DRAWTEXTUREDQUAD",
        " NOTEXTURE",
        "ENDCOMPONENT",
    };
}

std::vector<std::string> ObjUSScript()
{
    return {
        "// The title card: a coloured band, the card's picture in its middle (its two",
        "// halves, the compressed image's two parts) and the object's text under it",
        "COMPONENT TITLECARD",
        " NOTEXTURE",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
        " SETX2 OBJX2",
        " SETY2 OBJY2",
        " SETRED 20",
        " SETGREEN 110",
        " SETBLUE 60",
        " SETALPHA OBJALPHA",
        " DRAWQUAD",
        " TEXTURE OBJIMAGENAME",
        " SETX1 OBJCX - 128",
        " SETY1 OBJY1",
        " SETX2 OBJCX",
        " SETY2 OBJY1 + 128",
        " SETU1 0",
        " SETV1 0",
        " SETU2 128",
        " SETV2 128",
        " SETRED 255",
        " SETGREEN 255",
        " SETBLUE 255",
        " SETALPHA OBJALPHA",
        " DRAWTEXTUREDQUAD",
        " TEXTURE OBJCOMPRESSEDIMAGENAME",
        " SETX1 OBJCX",
        " SETX2 OBJCX + 128",
        " DRAWTEXTUREDQUAD",
        " NOTEXTURE",
        " SETFONT OBJFONT",
        " SETFONTSTYLE 1",
        " SETX1 OBJX1",
        " SETY1 OBJY1 + 132",
        " SETX2 OBJX2",
        " SETY2 OBJY2",
        " SETRED 255",
        " SETGREEN 255",
        " SETBLUE 255",
        " SETALPHA OBJALPHA",
        " DRAWTEXT OBJTEXT",
        " SETFONTSTYLE 0",
        "ENDCOMPONENT",
    };
}

std::vector<std::string> GlobalsScript()
{
    const CDemoFirstSettings &first = DemoFirstSettings();
    std::vector<std::string> lines = {
        "// Match rules",
        "INT GAMESPEED",  Format("SET GAMESPEED %d", first.m_GameSpeed),   "INT INDICATORS", "SET INDICATORS 1", "INT TIEBREAK",
        Format("SET TIEBREAK %d", first.m_TieBreak), "INT SETSPERMATCH",  Format("SET SETSPERMATCH %d", first.m_SetsPerMatch),
        "INT GAMESPERSET", Format("SET GAMESPERSET %d", first.m_GamesPerSet),
        "INT DIFFICULTYLEVEL", Format("SET DIFFICULTYLEVEL %d", first.m_Difficulty), "INT AIDIFFICULTYLEVEL",
        Format("SET AIDIFFICULTYLEVEL %d", first.m_Difficulty),
        "INT WHICHTEAMSERVING", "INT NEXTTEAMTOSERVE",
        "// Arcade results",
        "INT ARCADEWINNINGTEAM", "STRING ARCADEWINNERPLAYER1", "STRING ARCADEWINNERPLAYER2",
        "INT ARCADEWINNERPLAYER1CAPTION", "INT ARCADEWINNERPLAYER2CAPTION",
        "// Sound: levels 0 to 255",
        "INT AUDIOMODE", Format("SET AUDIOMODE %d", first.m_AudioMode), "INT SFXVOLUME",
        Format("SET SFXVOLUME %d", first.m_SfxVolume), "INT MUSICVOLUME", Format("SET MUSICVOLUME %d", first.m_MusicVolume),
        "INT SPEECHVOLUME", Format("SET SPEECHVOLUME %d", first.m_SpeechVolume), "INT CROWDVOLUME",
        Format("SET CROWDVOLUME %d", first.m_CrowdVolume), "INT COMMENTARYVOLUME",
        Format("SET COMMENTARYVOLUME %d", first.m_CommentaryVolume), "INT LANGUAGE", "INT LANGUAGE_SELECT_DONE",
        "// Screen",
        "INT WIDESCREEN", Format("SET WIDESCREEN %d", first.m_Widescreen), "INT SCREENX",
        Format("SET SCREENX %d", first.m_ScreenX), "INT SCREENY", Format("SET SCREENY %d", first.m_ScreenY), "INT GAMMA",
        Format("SET GAMMA %d", first.m_Gamma),
        "// Game flow",
        "// The name editor: 1 while a name is spelt",
        "INT NAMESPELLING",
        "INT GAMEMODE", "INT ARCADEMODE", "INT ARCADEROUND", "INT ARCADEHUMANPARTNER",
        "STRING ARCADEPLAYERNAME1", "STRING ARCADEPLAYERNAME2", "STRING ARCADEPLAYERNAME3",
        "STRING ARCADEPLAYERNAME4", "INT COURTID", "STRING COURTNAME", "SET COURTNAME AUSTRALI", "INT QUITCOURT",
        "INT CURRENTBYTEPOSITION", "INT TOTALBYTES", "SET TOTALBYTES 1", "STRING DATE", "STRING MAINMENUNAME",
        "SET MAINMENUNAME MAINMENU", "INT SKY",
        "// The frontend's own and the game's screens",
        "INT GETKEY", "INT HITENTER", "INT CHOSENCOURT", "INT COURTSELECTED", "INT DCCOUNTRY", "INT DCGAMEOVER",
        "INT DCHUMANWINNER", "INT DCSAVETOURNAMENT", "INT DIALOGMODE", "INT ENDCRMENU", "INT ALTEREDSETTINGS",
        "INT CONTROLCONFIG", "INT CONTROLVIBRATE", "SET CONTROLVIBRATE 1",
        "// Scratch cells of the pages",
        "INT SELECTION", "INT SAVERESULT", "INT STATPLAYER", "INT COURTFREE", "INT COURTCHOICES", "INT COURTVIEW",
        "INT COURTNUDGE", "// The main menu's button last chosen, focused again as the page comes back",
        "INT MAINFOCUS", "// The button a page under it was left from (see DemoPages::FocusAgain)", "INT SUBFOCUS",
        "// The court-name table, indexed by court number",
        "STRING COURTNAMES 16",
    };
    const std::vector<std::string> pages = DemoModesGlobals();
    lines.insert(lines.end(), pages.begin(), pages.end());
    const std::vector<std::string> tournament = DemoTournamentGlobals();
    lines.insert(lines.end(), tournament.begin(), tournament.end());
    const std::vector<std::string> club = DemoClubGlobals();
    lines.insert(lines.end(), club.begin(), club.end());
    const std::vector<std::string> kept = DemoKeptGlobals();
    lines.insert(lines.end(), kept.begin(), kept.end());
    for (int c = 0; c < 16; c++)
        lines.push_back(Format("SET COURTNAMES[%d] %s", c, kCountries[c].m_Court));
    // DCGAMEOVER is the arcade's last word: its match end sends it when the
    // computer wins, and the ladder ends there.
    lines.push_back("// In-game call-outs");
    for (const char *define :
         {"SDEFINE sTIEBREAK \"Tie-break\"", "SDEFINE sCHANGEENDS \"Change ends\"", "SDEFINE sOUT \"Out\"",
          "SDEFINE sFAULT \"Fault\"", "SDEFINE sDFAULT \"Double fault\"", "SDEFINE sNET \"Net\"",
          "SDEFINE sADVANTAGE \"Advantage\"", "SDEFINE sDEUCE \"Deuce\"", "SDEFINE sGAME \"Game\"",
          "SDEFINE sGAMESET \"Game and set\"", "SDEFINE sGAMESETMATCH \"Game, set and match\"",
          "SDEFINE sSETPOINT \"Set point\"", "SDEFINE sMATCHPOINT \"Match point\"", "SDEFINE WINNER \"Winner\"",
          "SDEFINE DCGAMEOVER \"Game over: the arcade ladder ends here\""})
        lines.push_back(define);
    lines.push_back("// Countries and courts, numbered from 1 in court order");
    for (int c = 0; c < 16; c++) {
        lines.push_back(Format("SDEFINE SCOUNTRY%d \"%s\"", c + 1, kCountries[c].m_Short));
        lines.push_back(Format("SDEFINE COUNTRY%d \"%s\"", c + 1, kCountries[c].m_Full));
        const std::string info = std::string(kCountries[c].m_Full) + "\\n" + kSurfaces[c] + " court";
        lines.push_back(Format("SDEFINE COURTINFO%d \"%s\"", c + 1, info.c_str()));
        const std::string title = std::string("Court: ") + kCountries[c].m_Full;
        lines.push_back(Format("SDEFINE COURTTITLE%d \"%s\"", c + 1, title.c_str()));
    }
    lines.push_back("// Surfaces, by the roster's SURFACE bits");
    for (const char *define : {"SDEFINE CSURFACE20 \"Grass\"", "SDEFINE CSURFACE21 \"Clay\"",
                               "SDEFINE CSURFACE22 \"Hard\"", "SDEFINE CSURFACE23 \"Carpet\""})
        lines.push_back(define);
    // The player lists' items, as the name editor writes them back: "<number> - <name>".
    lines.push_back("// Names the name editor may change");
    for (int p = 1; p <= 32; p++) {
        const std::string item = Format("%d - ", p) + DemoRosterName(p - 1);
        lines.push_back(Format("SDEFINEFL PLAYERNAME%d 32 \"%s\"", p, item.c_str()));
    }
    return lines;
}

std::vector<std::string> TitleScript()
{
    return {
        "// The title card: any select ends the title pages' menu flow",
        "MENU TitleScreen",
        " OBJECT TITLECARD TITLE",
        "  TEXT \"OSTELIN TENNIS\"",
        "  IMAGE titlecard",
        "  POSWH 0 120 640 176",
        "  COLOR 255 255 255 255",
        "  FONT 0 0",
        "  ONSELECT",
        "   ENDMENU 1",
        "  END",
        " END",
        "// Which key goes on",
        " OBJECT LABEL PROMPT",
        "  TEXT \"Press Enter to start\"",
        "  POSWH 250 330 200 24",
        "  COLOR 255 255 255 255",
        "  FONT 2 0",
        " END",
        "// The card's picture comes from the frontend's dictionary file, read into",
        "// slot 0 while this page shows (the frontend makes slot 0 anew once the",
        "// title pages are over) and let go as the page is left, so that nothing",
        "// drawn later finds it",
        " ONMENUENTER",
        "  LOADTEXDICTIONARY 0",
        "  LOADCOMPRESSEDIMAGE 0 titlecard",
        "  ACTIVATE TITLE",
        " END",
        " ONMENUEXIT",
        "  DESTROYTEXDICTIONARY 0",
        " END",
        "END",
    };
}

// Words of the game's screens and pages, in one language.
std::vector<std::string> LanguageStrings()
{
    std::vector<std::string> words = {
        "SDEFINE NAME \"Name:\"",
        "SDEFINE HEIGHT \"Height:\"",
        "SDEFINE BORN \"Born:\"",
        "SDEFINE SERVESPEED \"Serve:\"",
        "SDEFINE CHAMPIONSHIP \"National cup\"",
        "SDEFINE DIFFICULTY \"Difficulty\"",
        "SDEFINE SINGLEM \"Singles match\"",
        "SDEFINE TOURN \"Tournament\"",
        "SDEFINE DCUPR \"Current tie\"",
        "SDEFINE PAD1 \"Pad 1\"",
        "SDEFINE SATMAPVIEW \"Satellite view\"",
        "SDEFINE VIRMAPVIEW \"Court view\"",
        "SDEFINE EXHIBITION \"Exhibition\"",
        "SDEFINE CUP \"National cup\"",
        "SDEFINE LOADCUP \"Load a cup\"",
        "SDEFINE QUITGAME \"Quit\"",
        "SDEFINE LOADING \"Loading\"",
        "SDEFINE RESUME \"Resume\"",
        "SDEFINE QUITMATCH \"Quit match\"",
        "SDEFINE NEXTPOINT \"Next point\"",
        "SDEFINE PLAY \"Play\"",
        "SDEFINE BACK \"Back\"",
        "SDEFINE COURT \"Court\"",
        "SDEFINE EDITNAME \"Edit a name\"",
        "SDEFINE CHOOSEPLAYER \"Choose the player to rename\"",
        "SDEFINE EDITINGNAME \"Renaming\"",
        "SDEFINE NAMEKEYS1 \"The last six keys: blank, delete, clear,\"",
        "SDEFINE NAMEKEYS2 \"done, cursor left, cursor right\"",
        "SDEFINE SAVECUP \"Save the cup\"",
    };
    const std::vector<std::string> more = DemoModesStrings();
    words.insert(words.end(), more.begin(), more.end());
    const std::vector<std::string> tournament = DemoTournamentStrings();
    words.insert(words.end(), tournament.begin(), tournament.end());
    const std::vector<std::string> club = DemoClubStrings();
    words.insert(words.end(), club.begin(), club.end());
    const std::vector<std::string> kept = DemoKeptStrings();
    words.insert(words.end(), kept.begin(), kept.end());
    return words;
}

// The first page after the title and the pages every mode returns to.
std::vector<std::string> LanguagePcScript()
{
    std::vector<std::string> lines = {
        "LOADDEFINES english",
        "// The waving flags' cloth, there before the pages that hold flags are read",
        "LOADIMAGE 0 flags",
        "LOADOBJECTS mainmenu",
        "LOADOBJECTS exhib",
        "LOADOBJECTS cup",
        "LOADOBJECTS modes",
        "LOADOBJECTS options",
        "LOADOBJECTS tourn",
        "// The menu camera's drift over the menu court",
        "SPLINELOAD MMENUP.SPL",
        "SPLINELOAD MMENUA.SPL",
        "// The PC's miscellany sheet, renamed \"misc\" once the frontend is built",
        "LOADIMAGE 2 miscpc",
        "// The court screen's portraits, the cup chooser's flags and the court choice's surfaces",
    };
    for (int p = 1; p <= 32; p++)
        lines.push_back(Format("LOADIMAGE 0 player%d", p));
    for (int c = 1; c <= 16; c++)
        lines.push_back(Format("LOADIMAGE 0 flag%d", c));
    for (const char *surface : {"surfgrass", "surfclay", "surfhard", "surfcarpet"})
        lines.push_back(std::string("LOADIMAGE 0 ") + surface);
    lines.push_back("MENU LanguageSelectionMenu");
    Heading(lines, "\"Language\"");
    const char *const languages[] = {"ENGLISH", "FRENCH", "GERMAN", "ITALIAN", "SPANISH"};
    const char *const shown[] = {"\"English\"", "\"Francais\"", "\"Deutsch\"", "\"Italiano\"", "\"Espanol\""};
    for (int i = 0; i < 5; i++)
        Button(lines, languages[i], shown[i], 140 + 40 * i, i > 0 ? languages[i - 1] : "",
               i < 4 ? languages[i + 1] : "",
               {Format("SET LANGUAGE %d", i), "SET LANGUAGE_SELECT_DONE 1", "INITIALIZEGAME 0",
                "GOTOMENU MAINMENUNAME"});
    Enter(lines, "ENGLISH");
    lines.push_back("END");
    lines.push_back("MENU LOADINGMENU");
    Heading(lines, "LOADING");
    lines.insert(lines.end(), {" OBJECT PANEL BAR", "  POSWH 120 300 400 16", "  COLOR 240 200 40 255", " END"});
    const std::vector<std::string> loading = DemoClubLoadingLines();
    lines.insert(lines.end(), loading.begin(), loading.end());
    lines.push_back("END");
    lines.push_back("MENU PauseMenu");
    lines.insert(lines.end(), {" OBJECT CUSTOMPAUSEHANDLER PAUSEHANDLER", " END"});
    Heading(lines, "\"Paused\"");
    // Above Resume: between points, the next point starts at once (the walk
    // back and any replay are skipped); during a point the match just goes on.
    Button(lines, "NEXTPOINT", "NEXTPOINT", 160, "", "RESUMEMATCH", {"SKIPTOGAME", "ENDMENU 0"});
    Button(lines, "RESUMEMATCH", "RESUME", 200, "NEXTPOINT", "QUITMATCH", {"ENDMENU 0"});
    // The commentator stops mid-sentence when the match is left.
    Button(lines, "QUITMATCH", "QUITMATCH", 240, "RESUMEMATCH", "", {"PLAYCOMMENTARY 0", "SET QUITCOURT 1", "ENDMENU 0"});
    // Every pause starts with the match kept (a match quit before leaves the
    // variable set); Escape, like Resume, goes back to the match.
    const std::vector<std::string> titles = PauseTitleObjects();
    lines.insert(lines.end(), titles.begin(), titles.end());
    lines.insert(lines.end(), {" ONMENUENTER", "  SET QUITCOURT 0", "  CALL PAUSEHANDLER 0", "  ACTIVATE RESUMEMATCH", " END",
                               " ONMENUCNTRLCANCEL", "  ENDMENU 0", " END", "END"});
    // Read last: a script it loads ends this one.
    lines.push_back("LOADSCRIPT club");
    return lines;
}

std::vector<std::string> MainMenuScript()
{
    std::vector<std::string> lines = {"MENU MAINMENU"};
    Heading(lines, "\"Main menu\"");
    // The menu court stays loaded under the main menu, unseen.
    lines.insert(lines.end(), {" OBJECT TENNISCOURT MENUCOURT", "  NOTVISIBLE", " END"});
    // One column, 30 apart from y 110: every mode, the settings and the way out.
    // A cup that does not load leaves the page as it is and says why beside the buttons.
    std::vector<std::string> loadCup = {"LOADGAMEDATA 0 1 SAVERESULT", "IF SAVERESULT == 1", " SET GAMEMODE 5",
                                        " GOTOMENU DCDRAWMENU", "ELSE", " SET SAVEDWHAT 5"};
    for (const std::string &line : SaveNoteText())
        loadCup.push_back(" " + line);
    loadCup.push_back("ENDIF");
    const struct {
        const char *m_Name;
        std::vector<std::string> m_Select;
    } buttons[] = {
        {"EXHIBITION", {"SET GAMEMODE 2", "GOTOMENU EXHIBITIONMENU"}},
        {"CUP", {"SET GAMEMODE 5", "GOTOMENU DCCOUNTRYMENU"}},
        // The cup saved in slot 1 goes on from its draw.
        {"LOADCUP", loadCup},
        {"PRACTICE", {"SET GAMEMODE 6", "GOTOMENU PRACTICEMENU"}},
        {"ARCADE", {"GOTOMENU ARCADEMENU"}},
        {"OPTIONS", {"GOTOMENU OPTIONSMENU"}},
        {"CONTROLS", {"GOTOMENU CONTROLSMENU"}},
        {"EDITNAME", {"GOTOMENU NAMEEDITMENU"}},
        {"TOURNAMENT", {"SET GAMEMODE 4", "GOTOMENU TOURNMENU"}},
        // The tournament saved last goes on from its draw, which loads it.
        {"LOADTOURN", {"SET GAMEMODE 4", "SET TOURNLOAD 1", "GOTOMENU TOURNDRAWMENU"}},
        {"QUITGAME", {"QUIT"}},
        {"CLUB", {"GOTOMENU CLUBMENU"}},
    };
    const int count = (int)(sizeof buttons / sizeof buttons[0]);
    const int quit = count - 2, club = count - 1;
    // Each button notes itself as it is chosen: the page comes back with it
    // focused (MAINFOCUS holds its index).
    auto chosen = [&buttons](int i) {
        std::vector<std::string> select = {Format("SET MAINFOCUS %d", i), "SET SUBFOCUS 0"};
        select.insert(select.end(), buttons[i].m_Select.begin(), buttons[i].m_Select.end());
        return select;
    };
    // The column holds eleven, up and down walk it; the clubhouse stands
    // beside the way out, right of it, and its up goes back into the column.
    for (int i = 0; i < quit; i++)
        Button(lines, buttons[i].m_Name, buttons[i].m_Name, 110 + 30 * i, i > 0 ? buttons[i - 1].m_Name : "",
               buttons[i + 1].m_Name, chosen(i));
    ButtonAt(lines, buttons[quit].m_Name, buttons[quit].m_Name, 200, 110 + 30 * quit, 240, 28, buttons[quit - 1].m_Name,
             "", chosen(quit), true);
    lines.insert(lines.end(), {"  ONRIGHT", std::string("   ACTIVATE ") + buttons[club].m_Name, "  END", " END"});
    ButtonAt(lines, buttons[club].m_Name, buttons[club].m_Name, 460, 110 + 30 * quit, 160, 28,
             buttons[quit - 1].m_Name, "", chosen(club), true);
    lines.insert(lines.end(), {"  ONLEFT", std::string("   ACTIVATE ") + buttons[quit].m_Name, "  END", " END"});
    // What the last save did, beside the buttons.
    const std::vector<std::string> note = SaveNoteObjects();
    lines.insert(lines.end(), note.begin(), note.end());
    lines.push_back(" ONMENUENTER");
    for (const std::string &line : SaveNoteText())
        lines.push_back("  " + line);
    // The focus comes back to the button last chosen (the first at the start).
    for (int i = 0; i < count; i++)
        lines.insert(lines.end(), {Format("  IF MAINFOCUS == %d", i), std::string("   ACTIVATE ") + buttons[i].m_Name,
                                   "  ENDIF"});
    // The menu scene's own entry lines join the page's one entry handler.
    const std::vector<std::string> scene = DemoClubMainMenuLines();
    lines.insert(lines.end(), scene.begin() + 1, scene.end());
    // A soft tick as the focus moves from button to button (on the second
    // effects channel, so it never cuts off the select sound).
    lines.insert(lines.end(), {" ONMENUCNTRLCHANGE", "  SFX2 0", " END"});
    lines.push_back("END");
    return lines;
}

// The name editor: the roster's names in a list; choosing one hands that
// player to the editor (its CALL with the roster index), puts the key cursor
// on the clear key and the edit cursor before the name (CALL 40), and says
// whose name it is. The editor's "done" writes the name into the roster and
// the list's define, and gives the focus back to the list. Its rows hold as
// many keys as a step up or down moves: the width is chosen for the font's
// widest glyph (the step is width / widest - 1 keys, the row as many keys of
// widest + 2 pixels as fit). The six action keys are explained beside it.
void NameEditorPage(std::vector<std::string> &lines)
{
    lines.push_back("MENU NAMEEDITMENU");
    Heading(lines, "EDITNAME");
    // The names stand on a dark backing of their own: the page behind them is busy.
    // Rows as high as the font's glyph cells (20) and the list as high as
    // 16 of them: a list shows whatever of a row reaches into it, so a row
    // not whole at its bottom edge would show cut through, and a row lower
    // than the cells would show the letters of the row scrolled out over its top.
    lines.insert(lines.end(), {" OBJECT MENULIST PLAYERSUBMENU", "  POSWH 20 90 190 320", "  FONT 2 0", "  TEXT \"Players\"",
                               "  MENULISTRENDERCOMPONENT LISTBACK", "  MENULISTTEXTPOS 6 0", "  MENULISTTEXTHEIGHT 20", "  MENULISTTEXTCOLOR 255 255 255 255",
                               "  MENULISTACTIVETEXTCOLOR 24 32 72 255"});
    for (int p = 1; p <= 32; p++)
        lines.push_back(Format("  MENULISTADDITEM PLAYERNAME%d", p));
    lines.insert(lines.end(), {"  ONSELECT", "   MENULISTGETSELECTION PLAYERSUBMENU SELECTION", "   CALL EDITOR SELECTION",
                               "   CALL EDITOR 40", "   SET NAMESPELLING 1"});
    for (int p = 0; p < 32; p++)
        lines.insert(lines.end(), {Format("   IF SELECTION == %d", p), Format("    SETTEXT WHOSE PLAYERNAME%d", p + 1),
                                   "   ENDIF"});
    // The list stays beside the editor with the name being changed greyed
    // out, and takes the focus back with that name chosen again. With the
    // focus on the list (the page's start, after Done) the keyboard holds no
    // name and no cursor, as on the page's first visit: handing the editor a
    // player puts both cursors away, and its name is then emptied (the player
    // is handed over again when one is chosen).
    lines.insert(lines.end(), {"   SETTEXT EDITHEAD EDITINGNAME", "   MENULISTENABLEITEM PLAYERSUBMENU SELECTION 0",
                               "   ACTIVATE EDITOR", "  END", "  ONACTIVATE", "   SET NAMESPELLING 0", "   VISIBLE",
                               "   MENULISTENABLEITEM PLAYERSUBMENU SELECTION 1", "   SETTEXT EDITHEAD CHOOSEPLAYER",
                               "   SETTEXT WHOSE \" \"", "   CALL EDITOR 0", "   SETTEXT EDITOR \"\"", "  END", " END"});
    Label(lines, "EDITHEAD", 230, 84, "CHOOSEPLAYER");
    Label(lines, "WHOSE", 230, 106);
    lines.insert(lines.end(), {" OBJECT CUSTOMNAMEEDITOR EDITOR", Format("  POSWH 230 136 %d 250", kNameEditorWidth),
                               "  FONT 2 0", "  COLOR 255 255 255 255", " END"});
    Label(lines, "KEYHELP1", 230, 396, "NAMEKEYS1", 400);
    Label(lines, "KEYHELP2", 230, 418, "NAMEKEYS2", 400);
    lines.insert(lines.end(), {" ONMENUENTER", "  CALL EDITOR -1", "  CALL PLAYERSUBMENU 0", "  MENULISTOPEN PLAYERSUBMENU 0 0",
                               // Escape while a name is spelt goes back to the list, the name as it was.
                               "  ACTIVATE PLAYERSUBMENU", " END", " ONMENUCNTRLCANCEL", "  IF NAMESPELLING == 1",
                               "   ACTIVATE PLAYERSUBMENU", "  ELSE", "   GOTOMENU MAINMENU", "  ENDIF", " END",
                               // The next visit starts from the top of a closed list.
                               " ONMENUEXIT", "  MENULISTSETSELECTION PLAYERSUBMENU 0", "  MENULISTCLOSE PLAYERSUBMENU 0 0",
                               " END", "END"});
}

// The court screen's camera after a choice. Each choice eases the camera
// towards the fixed view of the place chosen next (call 7 for the near left
// place, 9 for the far left, 8 for the far right), and those views keep the
// court at the left edge of the page, under the list. The page moves the
// view's target while the camera is on its way: each nudge moves the view's
// position or aim by half a metre along one axis, of which the camera takes
// 1.1 (position) and 0.85 (aim). With the splines at their centres the
// targets become:
//   call 7: from (-1.85, 16.5, 26) towards (-0.1, -2, -4), just left of the
//           first view and looking a little further right;
//   call 9: from (-1.85, 16.5, -26.25) towards (3.3, -2, 4.08), the first
//           view turned half round the court's middle;
//   call 8: from (2, 16.5, -25.98) towards (-0.1, -2, 4.08), call 7's view
//           turned likewise;
// so the court and its markers lie between the list and the picture, and
// the splines still drift the camera by under a metre. A choice of a taken
// player moves nothing and is not counted; every visit counts from 0 again,
// and the first view (call 6) replaces any target the last visit moved.
struct SCourtView {
    int call;        // the camera call the choice made
    int position[3]; // nudges of the view's position along x, y and z (+ or - half a metre)
    int aim[3];      // nudges of the point it looks at
};
const SCourtView kCourtViews[] = {
    {7, {43, 0, 0}, {-52, -6, -44}},
    {9, {33, 12, 19}, {74, -16, -271}},
    {8, {20, 16, 14}, {152, -16, -265}},
};

void CourtViewAfterChoice(std::vector<std::string> &lines)
{
    // Which view the choice went to: singles (set-ups 10 and 11) go from the
    // near right place to the far left one; doubles to the near left, the
    // far left, then the far right.
    lines.insert(lines.end(), {"   SET COURTVIEW 0", "   IF COURTFREE == 1", "    ADD COURTCHOICES 1",
                               "    IF MATCHLAYOUT < 12", "     IF COURTCHOICES == 1", "      SET COURTVIEW 9",
                               "     ENDIF", "    ELSE", "     IF COURTCHOICES == 1", "      SET COURTVIEW 7",
                               "     ELSEIF COURTCHOICES == 2", "      SET COURTVIEW 9", "     ELSEIF COURTCHOICES == 3",
                               "      SET COURTVIEW 8", "     ENDIF", "    ENDIF", "   ENDIF"});
    // The nudge calls: x 0/1, z 2/3, y 4/5 (less/more) after 1000 for the
    // aim and 1100 for the position.
    static const int kAxisCall[3] = {0, 4, 2};
    for (const SCourtView &view : kCourtViews) {
        lines.push_back(Format("   IF COURTVIEW == %d", view.call));
        for (int part = 0; part < 2; part++)
            for (int axis = 0; axis < 3; axis++) {
                const int n = part == 0 ? view.position[axis] : view.aim[axis];
                if (n == 0)
                    continue;
                const int call = (part == 0 ? 1100 : 1000) + kAxisCall[axis] + (n > 0 ? 1 : 0);
                lines.insert(lines.end(), {Format("    FOR COURTNUDGE 1 %d 1", n > 0 ? n : -n),
                                           Format("     CALL COURT %d", call), "    NEXT"});
            }
        lines.push_back("   ENDIF");
    }
}

// Exhibition: the court and who plays, then the players on the menu court,
// then the match.
std::vector<std::string> ExhibitionScript()
{
    std::vector<std::string> lines = {"MENU EXHIBITIONMENU"};
    Heading(lines, "EXHIBITION");
    CourtChoice(lines, 160, "", "SETUP");
    MatchSetupChoice(lines, 200, "COURTCHOICE", "PLAY");
    Button(lines, "PLAY", "PLAY", 240, "SETUP", "BACK",
           {LeftFrom(1), "SET MATCHLAYOUT 10", "ADD MATCHLAYOUT MATCHSETUP", "SET PLAYERSBACK EXHIBITIONMENU",
            "GOTOMENU PLAYERSELECTMENU"});
    Button(lines, "BACK", "BACK", 280, "PLAY", "VIEWCOURT", {"GOTOMENU MAINMENU"});
    Button(lines, "VIEWCOURT", "COURTVIEW", 320, "BACK", "", {LeftFrom(2), "NEXTMENU"});
    lines.insert(lines.end(), {" ONMENUENTER", "  SET COURTNAME COURTNAMES[CHOSENCOURT]"});
    for (const std::string &line : CourtChoiceText())
        lines.push_back("  " + line);
    for (const std::string &line : MatchSetupText())
        lines.push_back("  " + line);
    for (const std::string &line : FocusAgain("COURTCHOICE", {"PLAY", "VIEWCOURT"}))
        lines.push_back("  " + line);
    lines.insert(lines.end(), {" END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END",
                               "END"});
    // Players: the court screen places the people and the computer's
    // players of the set-up MATCHLAYOUT (10 to 16) chose; the person on pad 0
    // chooses everyone's player.
    lines.push_back("MENU PLAYERSELECTMENU");
    lines.insert(lines.end(), {" OBJECT TENNISCOURT COURT", " END", " OBJECT IMAGE3D LINES", "  IMAGE MLINES", "  NOTVISIBLE", " END",
                               " OBJECT IMAGE3D NET", "  IMAGE MNET", "  NOTVISIBLE", " END", " OBJECT QORPLAYER PLAYER", " END",
                               // 15 whole rows as high as the font's glyph cells (as the name
                               // editor's list).
                               " OBJECT MENULIST PLAYERSUBMENU", "  POSWH 40 120 200 300", "  FONT 2 0", "  TEXT \"Players\"",
                               "  MENULISTTEXTPOS 6 0", "  MENULISTTEXTHEIGHT 20", "  MENULISTTEXTCOLOR 255 255 255 255",
                               "  MENULISTACTIVETEXTCOLOR 20 30 70 255", "  ONUP", "   MENULISTGETSELECTION PLAYERSUBMENU STATPLAYER",
                               "   ADD STATPLAYER 51", "   CALL COURT STATPLAYER", "  END", "  ONDOWN",
                               "   MENULISTGETSELECTION PLAYERSUBMENU STATPLAYER", "   ADD STATPLAYER 51",
                               "   CALL COURT STATPLAYER", "  END", "  ONSELECT",
                               "   MENULISTGETSELECTION PLAYERSUBMENU SELECTION",
                               "   MENULISTGETENABLED PLAYERSUBMENU SELECTION COURTFREE", "   ADD SELECTION 100",
                               "   CALL COURT SELECTION"});
    CourtViewAfterChoice(lines);
    for (const std::string &line : PickWhoText())
        lines.push_back("   " + line);
    lines.insert(lines.end(), {"   IF GAMEMODE == 6", "    GOTOMENU EXHIBITIONSTART", "   ENDIF", "  END", " END",
                               " OBJECT PICTURE PLAYERPICY", "  IMAGE player1", "  TEXCOORDS 0 0 65 65", "  POSWH 460 60 128 128",
                               "  COLOR 255 255 255 255", " END",
                               "// Shown over the picture of a player already taken",
                               " OBJECT LABEL PLAYERSELECTED", "  TEXT \"Taken\"", "  POSWH 500 160 80 24",
                               "  COLOR 255 255 255 255", "  FONT 2 0", "  NOTVISIBLE", " END"});
    // Whose player the list picks next.
    const std::vector<std::string> pickWho = PickWhoObjects();
    lines.insert(lines.end(), pickWho.begin(), pickWho.end());
    // The highlighted player's facts under the picture.
    const char *const stats[] = {"STATNAME", "STATCOUNTRY", "STATHEIGHT", "STATDOB", "STATSPEED", "STATSTRENGTH",
                                 "STATSURFACE"};
    const int statY[] = {196, 218, 262, 284, 306, 328, 328};
    for (int i = 0; i < 7; i++)
        lines.insert(lines.end(), {std::string(" OBJECT LABEL ") + stats[i],
                                   Format("  POSWH 440 %d 196 %s", statY[i], i == 1 ? "44" : "22"),
                                   "  COLOR 255 255 255 255", "  FONT 2 0", " END"});
    // Its items: the roster's names, in roster order.
    const size_t end = lines.size();
    size_t list = 0;
    for (size_t i = 0; i < end; i++)
        if (lines[i] == " OBJECT MENULIST PLAYERSUBMENU")
            list = i;
    std::vector<std::string> items;
    for (int p = 1; p <= 32; p++)
        items.push_back(Format("  MENULISTADDITEM PLAYERNAME%d", p));
    lines.insert(lines.begin() + (long)list + 2, items.begin(), items.end());
    // Practice has one player: its first choice starts the court at once.
    // The last choice ends the page, and the page after it ends the menus:
    // the court starts. Cancel goes back to the page that came here. Every
    // visit starts with every player free again (the list's CALL 0). The menu
    // camera gets the field of view the court's splines were framed for.
    // The list's CALL 0 puts the cursor on the first row it shows, but keeps
    // how far the last visit scrolled it: the picture and facts are those of
    // the row the cursor is on (cursor and scroll), as after Up and Down, so
    // that they name the player Enter takes.
    lines.insert(lines.end(), {" ONMENUENTER", "  SETCAMERAFOV 1 0.9", "  SET COURTCHOICES 0"});
    for (const std::string &line : PickWhoText())
        lines.push_back("  " + line);
    lines.insert(lines.end(), {"  CALL PLAYERSUBMENU 0", "  CALL COURT MATCHLAYOUT", "  CALL COURT 50", "  MENULISTOPEN PLAYERSUBMENU 0 0",
                               "  MENULISTGETSELECTION PLAYERSUBMENU STATPLAYER", "  ADD STATPLAYER 51",
                               "  CALL COURT STATPLAYER", "  ACTIVATE PLAYERSUBMENU", " END", " ONMENUCNTRLCANCEL", "  GOTOMENU PLAYERSBACK",
                               " END", "END", "MENU EXHIBITIONSTART", " ONMENUENTER", "  ENDMENU 0", " END", "END",
                               "SETMENUNEXT PLAYERSELECTMENU EXHIBITIONSTART"});
    NameEditorPage(lines);
    return lines;
}

// The national-team cup: the country, the draw and the current tie.
// The chosen country's name and flag on the cup's chooser.
std::vector<std::string> CountryText()
{
    std::vector<std::string> lines;
    for (int c = 0; c < 16; c++)
        lines.insert(lines.end(), {Format("IF DCCOUNTRY == %d", c), Format(" SETTEXT COUNTRYNAME COUNTRY%d", c + 1),
                                   Format(" SETIMAGE COUNTRYFLAG %d", c), "ENDIF"});
    return lines;
}

std::vector<std::string> CupScript()
{
    std::vector<std::string> lines = {"MENU DCCOUNTRYMENU"};
    Heading(lines, "CUP");
    // The chooser takes the page's keys; its text names it in the menus' trace.
    lines.insert(lines.end(), {" OBJECT CUSTOMCHAMPCOUNTRY CHOOSER", "  TEXT \"Country\"", "  ONRIGHT", "   ADD DCCOUNTRY 1",
                               "   IF DCCOUNTRY > 15", "    SET DCCOUNTRY 0", "   ENDIF", "   CALL CHOOSER DCCOUNTRY"});
    for (const std::string &line : CountryText())
        lines.push_back("   " + line);
    lines.insert(lines.end(), {"  END", "  ONLEFT", "   SUB DCCOUNTRY 1", "   IF DCCOUNTRY < 0", "    SET DCCOUNTRY 15",
                               "   ENDIF", "   CALL CHOOSER DCCOUNTRY"});
    for (const std::string &line : CountryText())
        lines.push_back("   " + line);
    lines.insert(lines.end(), {"  END", "  ONSELECT", "   CALL RESETCUP -1",
                               "   GOTOMENU DCDRAWMENU", "  END", " END", "// The map turns to the country in a window of its own",
                               " OBJECT SCENEWINDOW MAPWINDOW", "  POSWH 400 40 220 130", "  COLOR 10 20 40 220", " END",
                               " OBJECT IMAGE3D WORLDMAP", "  IMAGE WORLDMAP", " END", " OBJECT SCENEWINDOWEND MAPWINDOWEND",
                               " END",
                               "// The country: its flag and name, changed with left and right",
                               " OBJECT ANIMATEDFLAG COUNTRYFLAG", "  IMAGE 0", "  COLOR 255 255 255 255",
                               "  POSITION3D -3.9 0.65 3", "  ROTATION3D 0 0 0", " END", " OBJECT LABEL COUNTRYNAME", "  POSWH 150 104 300 30",
                               "  COLOR 255 255 255 255", "  FONT 11 0", " END", " OBJECT LABEL COUNTRYHELP",
                               "  TEXT \"Left and right choose your country, Enter plays its cup\"",
                               "  POSWH 150 176 470 22", "  COLOR 255 255 255 255", "  FONT 2 0", " END",
                               "// A new country ends any cup under way", " OBJECT CUSTOMWORLDGROUPCONTROL RESETCUP",
                               " END",
                               " OBJECT LABEL PLAYERINFOTEXT1", "  POSWH 40 300 280 80", "  COLOR 255 255 255 255",
                               "  FONT 2 0", " END", " OBJECT LABEL PLAYERINFOTEXT2", "  POSWH 340 300 280 80",
                               "  COLOR 255 255 255 255", "  FONT 2 0", " END", " OBJECT LABEL COURTINFOTEXT",
                               "  POSWH 40 390 560 40", "  COLOR 255 255 255 255", "  FONT 2 0", " END",
                               // The map is seen from where the menu worlds start, whatever page
                               // moved the camera before (the players page flies it over its court).
                               " ONMENUENTER", "  SETCAMERA 1 0 0 10 0 0 0", "  SETCAMERAFOV 1 1",
                               "  SETCAMERA2SIZE 400 40 220 130", "  SETCAMERA 2 0 0 26 0 0 0", "  SETCAMERAFOV 2 1",
                               "  CALL CHOOSER DCCOUNTRY"});
    for (const std::string &line : CountryText())
        lines.push_back("  " + line);
    lines.insert(lines.end(), {"  ACTIVATE CHOOSER", " END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END"});
    const std::vector<std::string> news = DemoCupNewsLines();
    lines.insert(lines.end(), news.begin(), news.end());
    lines.push_back("END");
    // The draw: fifteen ties, eight first-round ties down to the final.
    lines.push_back("MENU DCDRAWMENU");
    for (int t = 1; t <= 15; t++) {
        const int round = t <= 8 ? 0 : t <= 12 ? 1 : t <= 14 ? 2 : 3;
        const int first = round == 0 ? 1 : round == 1 ? 9 : round == 2 ? 13 : 15;
        const int x = 10 + 158 * round;
        const int y = 40 + (t - first) * (44 << round) + ((44 << round) - 44) / 2;
        lines.push_back(Format(" OBJECT BUTTON MATCH%d", t));
        lines.push_back(Format("  POSWH %d %s 150 38", x, Format("%d", y).c_str()));
        lines.push_back(" END");
    }
    // The draw's names and scores go over the ties' bars, so it comes after them.
    lines.insert(lines.end(), {" OBJECT CUSTOMWORLDGROUPCONTROL DRAW", " END"});
    // Once the person's country is out or the cup is over there is no tie
    // to play: Play goes to the main menu, whose note says so (SAVEDWHAT 7).
    Button(lines, "PLAYTIE", "PLAY", 410, "", "", {"SET SAVEDWHAT 7", "CALL DRAW 1", "SET SAVEDWHAT 0"});
    // How the cup stands for the person's country; the draw's component writes it.
    Label(lines, "CUPSTATUS", 170, 374, "", 460);
    lines.insert(lines.end(), {" OBJECT LABEL HOMENOTE", "  TEXT \"(c) the home side,\\nwho chooses the court\"",
                               "  POSWH 460 400 180 40", "  COLOR 255 255 255 255", "  FONT 2 0", " END"});
    lines.insert(lines.end(), {" ONMENUENTER", "  CALL DRAW 0", "  ACTIVATE PLAYTIE", " END", " ONMENUCNTRLCANCEL",
                               "  GOTOMENU MAINMENU", " END", "END"});
    // The home side chooses the surface of its tie.
    // Shown at (205, 170); its objects are placed about its own 230 x 110
    // (its backing a little wider, for the heading).
    lines.push_back("DIALOG DCChooseSurface");
    SurfaceDialog(lines);
    lines.push_back("END");
    // The current tie: its rubbers, the match to play or skip.
    // The rubbers' table is drawn from MATCH's place, the names' cells 270
    // wide, then five sets' columns of 36, its rows 40 apart from 28 below its
    // top. The game puts the Play and Skip buttons at x 382 to 442, from
    // y 169 + 40 a rubber, Skip 15 below Play: MATCH at (40, 140) lays them
    // over the next rubber's own sets' cells, which stay empty until it is
    // played, clear of every name and score, and keeps the table well inside
    // the screen. Their words are in the smaller bold font (7), whose letters
    // with their tails fit the 15 rows a button has before the next begins;
    // the page has no marks beside them, since a PC has no pad buttons to name:
    // up and down choose one, Enter does it.
    lines.push_back("MENU DAVISCUPCURRENTROUNDRESULTSTABLE");
    Heading(lines, "DCUPR");
    // The tie's control draws its tables over the two panels, so it comes after them.
    lines.insert(lines.end(), {" OBJECT PANEL RESULTS", "  POSWH 40 88 500 44", "  COLOR 232 232 224 255", " END",
                               " OBJECT PANEL MATCH", "  POSWH 40 140 452 230", "  COLOR 232 232 224 255", " END",
                               " OBJECT CUSTOMCURRENTROUNDCONTROL TIE", " END"});
    // A skip that decides the tie goes back to the draw, as a played rubber's
    // result does; so does either button on a tie that is not the person's
    // (the control then sets ENDCRMENU and plays nothing).
    const std::vector<std::string> toDraw = {"IF ENDCRMENU == 1", " SET ENDCRMENU 0", " GOTOMENU DCDRAWMENU", "ENDIF"};
    std::vector<std::string> play = {"CALL TIE 2"}, skip = {"CALL TIE 1"};
    play.insert(play.end(), toDraw.begin(), toDraw.end());
    skip.insert(skip.end(), toDraw.begin(), toDraw.end());
    ButtonAt(lines, "PLAYMATCH", "PLAY", 0, 0, 60, 15, "", "SKIPMATCH", play, true);
    lines.insert(lines.end(), {"  FONT 7 1", " END"});
    ButtonAt(lines, "SKIPMATCH", "\"Skip\"", 0, 0, 60, 15, "PLAYMATCH", "SAVECUP", skip, true);
    lines.insert(lines.end(), {"  FONT 7 1", " END"});
    // The cup goes to slot 1, then the main menu.
    Button(lines, "SAVECUP", "SAVECUP", 420, "SKIPMATCH", "",
           {"SAVEGAMEDATA 0 1 SAVERESULT", "SET DCSAVETOURNAMENT 0", "SET SAVEDWHAT 1", "GOTOMENU MAINMENU"});
    lines.insert(lines.end(), {" ONMENUENTER", "  CALL TIE 0"});
    for (const std::string &line : RestoreChosenCourt())
        lines.push_back("  " + line);
    lines.insert(lines.end(), {"  IF ENDCRMENU == 1", "   SET ENDCRMENU 0",
                               "   GOTOMENU DCDRAWMENU", "  ENDIF", "  ACTIVATE PLAYMATCH", " END",
                               " ONMENUCNTRLCANCEL", "  GOTOMENU DCDRAWMENU", " END", "END"});
    return lines;
}

} // namespace

const CDemoFirstSettings &DemoFirstSettings()
{
    static const CDemoFirstSettings first;
    return first;
}

const std::vector<CDemoCountry> &DemoCountries() { return kCountries; }

const char *DemoCourtSurface(int court) { return kSurfaces[court & 15]; }

std::vector<std::string> DemoPages::CourtChoiceText()
{
    std::vector<std::string> lines;
    for (int c = 0; c < 16; c++) {
        std::string surface = kSurfaces[c];
        for (char &ch : surface)
            ch = (char)tolower((unsigned char)ch);
        lines.insert(lines.end(), {Format("IF CHOSENCOURT == %d", c), Format(" SETTEXT COURTCHOICE COURTTITLE%d", c + 1),
                                   Format(" SETTEXT COURTINFOTEXT COURTINFO%d", c + 1), " SETIMAGE SURFACEPIC surf" + surface,
                                   "ENDIF"});
    }
    return lines;
}

namespace {
const char *const kFirstNames[8] = {"Ana", "Ben", "Cleo", "Dario", "Edda", "Femi", "Greta", "Hugo"};
// One surname a player: the tournament's draw and the score board show only
// the surname, and two players of one name would read as a player meeting himself.
const char *const kLastNames[32] = {
    "Ferro", "Lund",  "Moreau", "Vance", "Okafor", "Sato",   "Brandt", "Ilic",  "Quist",  "Novak", "Haldor",
    "Ruiz",  "Ambler", "Kovacs", "Leduc", "Mbeki", "Oduya", "Petrov", "Rahn",  "Sorel", "Tamm",   "Ueda",
    "Varga", "Weller", "Yilmaz", "Zorin", "Achebe", "Birk", "Castel", "Dunn",  "Eklund", "Falk"};
} // namespace

std::string DemoRosterShortName(int player) { return kLastNames[player & 31]; }

int DemoPictureNumber(int player)
{
    static const int kPictures[32] = {0,  1,  2,  3,  16, 17, 4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                      14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    return player >= 0 && player < 32 ? kPictures[player] + 1 : 0;
}

std::string DemoRosterName(int player) { return std::string(kFirstNames[player % 8]) + " " + DemoRosterShortName(player); }

const std::vector<CDemoScript> &DemoScripts()
{
    static const std::vector<CDemoScript> scripts = {
        {"Objects", ObjectsScript()},     {"ObjExPC", ObjExPCScript()}, {"ObjUS", ObjUSScript()},
        {"globals", GlobalsScript()},     {"title", TitleScript()},     {"languagepc", LanguagePcScript()},
        {"english", LanguageStrings()},   {"mainmenu", MainMenuScript()}, {"exhib", ExhibitionScript()},
        {"cup", CupScript()},             {"modes", DemoModesScript()},  {"options", DemoOptionsScript()},
        {"tourn", DemoTournamentScript()}, {"club", DemoClubScript()},    {"estrings", LanguageStrings()},
    };
    return scripts;
}

std::string DemoScriptFileName(const char *name) { return std::string("SCRIPTS\\") + name + ".scr"; }

std::string DemoScriptText(const CDemoScript &script)
{
    std::string text;
    for (const std::string &line : script.m_Lines)
        text += line + "\n";
    return text;
}
