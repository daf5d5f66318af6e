// The demo's menu scripts, one table of lines per file. Pages are plain
// enough to drive headless: every page activates its first button on entry,
// buttons move the focus with ONUP/ONDOWN and act on ONSELECT. Names are
// upper case unless quoted, as the game looks them up.
#include "ScriptsDemo.h"
#include "ScriptsDemoModes.h"
#include "ScriptsDemoPages.h"

#include <cstdio>

using namespace DemoPages;

namespace {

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
        "// A bar that lights up under the focus, with its text on top. The state",
        "// lists run before the main list and each draws the bar in its colour;",
        "// a committed quad opens the next at the origin, so the text is placed again;",
        "// the text's alignment goes back to the left for whatever the page draws next.",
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
        " ENDSTATE",
        " SETFONT OBJFONT",
        " SETFONTSTYLE OBJFONTSTYLE",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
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
    };
}

std::vector<std::string> ObjUSScript()
{
    return {
        "// The title card: a coloured band with the object's text",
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
        " SETFONT OBJFONT",
        " SETX1 OBJX1",
        " SETY1 OBJY1",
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
    std::vector<std::string> lines = {
        "// Match rules",
        "INT GAMESPEED",  "SET GAMESPEED 2",   "INT INDICATORS", "SET INDICATORS 1", "INT TIEBREAK",
        "SET TIEBREAK 1", "INT SETSPERMATCH",  "SET SETSPERMATCH 1", "INT GAMESPERSET", "SET GAMESPERSET 1",
        "INT DIFFICULTYLEVEL", "SET DIFFICULTYLEVEL 1", "INT AIDIFFICULTYLEVEL", "SET AIDIFFICULTYLEVEL 1",
        "INT WHICHTEAMSERVING", "INT NEXTTEAMTOSERVE",
        "// Arcade results",
        "INT ARCADEWINNINGTEAM", "STRING ARCADEWINNERPLAYER1", "STRING ARCADEWINNERPLAYER2",
        "INT ARCADEWINNERPLAYER1CAPTION", "INT ARCADEWINNERPLAYER2CAPTION",
        "// Sound: levels 0 to 255",
        "INT AUDIOMODE", "INT SFXVOLUME", "SET SFXVOLUME 200", "INT MUSICVOLUME", "SET MUSICVOLUME 160",
        "INT SPEECHVOLUME", "SET SPEECHVOLUME 200", "INT CROWDVOLUME", "SET CROWDVOLUME 160",
        "INT COMMENTARYVOLUME", "SET COMMENTARYVOLUME 200", "INT LANGUAGE", "INT LANGUAGE_SELECT_DONE",
        "// Screen",
        "INT WIDESCREEN", "INT SCREENX", "SET SCREENX 96", "INT SCREENY", "SET SCREENY 124", "INT GAMMA",
        "SET GAMMA 50",
        "// Game flow",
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
        "INT SELECTION", "INT SAVERESULT",
        "// The court-name table, indexed by court number",
        "STRING COURTNAMES 16",
    };
    const std::vector<std::string> pages = DemoModesGlobals();
    lines.insert(lines.end(), pages.begin(), pages.end());
    for (int c = 0; c < 16; c++)
        lines.push_back(Format("SET COURTNAMES[%d] %s", c, kCountries[c].m_Court));
    lines.push_back("// In-game call-outs");
    for (const char *define :
         {"SDEFINE sTIEBREAK \"Tie-break\"", "SDEFINE sCHANGEENDS \"Change ends\"", "SDEFINE sOUT \"Out\"",
          "SDEFINE sFAULT \"Fault\"", "SDEFINE sDFAULT \"Double fault\"", "SDEFINE sNET \"Net\"",
          "SDEFINE sADVANTAGE \"Advantage\"", "SDEFINE sDEUCE \"Deuce\"", "SDEFINE sGAME \"Game\"",
          "SDEFINE sGAMESET \"Game and set\"", "SDEFINE sGAMESETMATCH \"Game, set and match\"",
          "SDEFINE sSETPOINT \"Set point\"", "SDEFINE sMATCHPOINT \"Match point\"", "SDEFINE WINNER \"Winner\"",
          "SDEFINE DCGAMEOVER \"The cup is over\""})
        lines.push_back(define);
    lines.push_back("// Countries and courts, numbered from 1 in court order");
    for (int c = 0; c < 16; c++) {
        lines.push_back(Format("SDEFINE SCOUNTRY%d \"%s\"", c + 1, kCountries[c].m_Short));
        lines.push_back(Format("SDEFINE COUNTRY%d \"%s\"", c + 1, kCountries[c].m_Full));
        const std::string info = std::string(kCountries[c].m_Full) + "\\n" + kSurfaces[c] + " court";
        lines.push_back(Format("SDEFINE COURTINFO%d \"%s\"", c + 1, info.c_str()));
    }
    lines.push_back("// Surfaces, by the roster's SURFACE bits");
    for (const char *define : {"SDEFINE CSURFACE20 \"Grass\"", "SDEFINE CSURFACE21 \"Clay\"",
                               "SDEFINE CSURFACE22 \"Hard\"", "SDEFINE CSURFACE23 \"Carpet\""})
        lines.push_back(define);
    lines.push_back("// Names the name editor may change");
    for (int p = 1; p <= 32; p++)
        lines.push_back(Format("SDEFINEFL PLAYERNAME%d 32 \"Player %s\"", p, Format("%d", p).c_str()));
    return lines;
}

std::vector<std::string> TitleScript()
{
    return {
        "// The title card: any select ends the title pages' menu flow",
        "MENU TitleScreen",
        " OBJECT TITLECARD TITLE",
        "  TEXT \"OSTELIN TENNIS\"",
        "  POSWH 0 160 640 128",
        "  COLOR 255 255 255 255",
        "  FONT 0 0",
        "  ONSELECT",
        "   ENDMENU 1",
        "  END",
        " END",
        " ONMENUENTER",
        "  ACTIVATE TITLE",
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
        "SDEFINE PLAY \"Play\"",
        "SDEFINE BACK \"Back\"",
        "SDEFINE COURT \"Court\"",
        "SDEFINE EDITNAME \"Edit a name\"",
        "SDEFINE SAVECUP \"Save the cup\"",
    };
    const std::vector<std::string> more = DemoModesStrings();
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// The first page after the title and the pages every mode returns to.
std::vector<std::string> LanguagePcScript()
{
    std::vector<std::string> lines = {
        "LOADDEFINES english",
        "LOADOBJECTS mainmenu",
        "LOADOBJECTS exhib",
        "LOADOBJECTS cup",
        "LOADOBJECTS modes",
        "LOADOBJECTS options",
        "// The menu camera's drift over the menu court",
        "SPLINELOAD MMENUP.SPL",
        "SPLINELOAD MMENUA.SPL",
        "// The PC's miscellany sheet, renamed \"misc\" once the frontend is built",
        "LOADIMAGE 2 miscpc",
        "MENU LanguageSelectionMenu",
    };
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
    lines.insert(lines.end(), {" OBJECT PANEL BAR", "  POSWH 120 300 400 16", "  COLOR 240 200 40 255", " END",
                               "END"});
    lines.push_back("MENU PauseMenu");
    lines.insert(lines.end(), {" OBJECT CUSTOMPAUSEHANDLER PAUSEHANDLER", " END", " OBJECT CUSTOMPAUSEINFO PAUSEINFO",
                               " END"});
    Heading(lines, "\"Paused\"");
    Button(lines, "RESUMEMATCH", "RESUME", 200, "", "QUITMATCH", {"ENDMENU 0"});
    Button(lines, "QUITMATCH", "QUITMATCH", 240, "RESUMEMATCH", "", {"SET QUITCOURT 1", "ENDMENU 0"});
    Enter(lines, "RESUMEMATCH");
    lines.push_back("END");
    return lines;
}

std::vector<std::string> MainMenuScript()
{
    std::vector<std::string> lines = {"MENU MAINMENU"};
    Heading(lines, "\"Main menu\"");
    // The menu court stays loaded under the main menu, unseen.
    lines.insert(lines.end(), {" OBJECT TENNISCOURT MENUCOURT", "  NOTVISIBLE", " END"});
    // One column, 30 apart from y 110: every mode, the settings and the way out.
    const struct {
        const char *m_Name;
        std::vector<std::string> m_Select;
    } buttons[] = {
        {"EXHIBITION", {"SET GAMEMODE 2", "GOTOMENU EXHIBITIONMENU"}},
        {"CUP", {"SET GAMEMODE 5", "GOTOMENU DCCOUNTRYMENU"}},
        // The cup saved in slot 1 goes on from its draw.
        {"LOADCUP", {"LOADGAMEDATA 0 1 SAVERESULT", "IF SAVERESULT == 1", " SET GAMEMODE 5", " GOTOMENU DCDRAWMENU",
                     "ENDIF"}},
        {"PRACTICE", {"SET GAMEMODE 1", "GOTOMENU PRACTICEMENU"}},
        {"ARCADE", {"GOTOMENU ARCADEMENU"}},
        {"OPTIONS", {"GOTOMENU OPTIONSMENU"}},
        {"CONTROLS", {"GOTOMENU CONTROLSMENU"}},
        {"EDITNAME", {"GOTOMENU NAMEEDITMENU"}},
        {"QUITGAME", {"SET GAMEMODE 9"}},
    };
    const int count = (int)(sizeof buttons / sizeof buttons[0]);
    for (int i = 0; i < count; i++)
        Button(lines, buttons[i].m_Name, buttons[i].m_Name, 110 + 30 * i, i > 0 ? buttons[i - 1].m_Name : "",
               i + 1 < count ? buttons[i + 1].m_Name : "", buttons[i].m_Select);
    Enter(lines, "EXHIBITION");
    lines.push_back("END");
    return lines;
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
           {"SET MATCHLAYOUT 10", "ADD MATCHLAYOUT MATCHSETUP", "SET PLAYERSBACK EXHIBITIONMENU",
            "GOTOMENU PLAYERSELECTMENU"});
    Button(lines, "BACK", "BACK", 280, "PLAY", "", {"GOTOMENU MAINMENU"});
    lines.insert(lines.end(), {" ONMENUENTER", "  SET COURTNAME COURTNAMES[CHOSENCOURT]"});
    for (const std::string &line : MatchSetupText())
        lines.push_back("  " + line);
    lines.insert(lines.end(), {"  ACTIVATE COURTCHOICE", " END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END",
                               "END"});
    // Players: the court screen places the people and the computer's
    // players of the set-up MATCHLAYOUT (10 to 16) chose; the person on pad 0
    // chooses everyone's player.
    lines.push_back("MENU PLAYERSELECTMENU");
    lines.insert(lines.end(), {" OBJECT TENNISCOURT COURT", " END", " OBJECT IMAGE3D LINES", "  IMAGE MLINES", "  NOTVISIBLE", " END",
                               " OBJECT IMAGE3D NET", "  IMAGE MNET", "  NOTVISIBLE", " END", " OBJECT QORPLAYER PLAYER", " END",
                               " OBJECT MENULIST PLAYERSUBMENU", "  POSWH 40 120 200 300", "  FONT 2 0",
                               "  MENULISTTEXTPOS 6 2", "  MENULISTTEXTHEIGHT 18", "  MENULISTTEXTCOLOR 255 255 255 255",
                               "  MENULISTACTIVETEXTCOLOR 240 200 40 255", "  ONSELECT",
                               "   MENULISTGETSELECTION PLAYERSUBMENU SELECTION", "   ADD SELECTION 100",
                               "   CALL COURT SELECTION",
                               "   IF GAMEMODE == 1", "    GOTOMENU EXHIBITIONSTART", "   ENDIF", "  END", " END",
                               " OBJECT LABEL PLAYERSELECTED", "  NOTVISIBLE",
                               " END", " OBJECT PANEL PLAYERPICY", "  POSWH 440 100 160 160", " END"});
    for (const char *stat : {"STATNAME", "STATCOUNTRY", "STATHEIGHT", "STATDOB", "STATSPEED", "STATSTRENGTH",
                             "STATSURFACE"})
        lines.insert(lines.end(), {std::string(" OBJECT LABEL ") + stat, "  FONT 3 0", " END"});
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
    // visit starts with every player free again (the list's CALL 0).
    lines.insert(lines.end(), {" ONMENUENTER", "  CALL PLAYERSUBMENU 0", "  CALL COURT MATCHLAYOUT", "  CALL COURT 50", "  MENULISTOPEN PLAYERSUBMENU 0 0",
                               "  ACTIVATE PLAYERSUBMENU", " END", " ONMENUCNTRLCANCEL", "  GOTOMENU PLAYERSBACK",
                               " END", "END", "MENU EXHIBITIONSTART", " ONMENUENTER", "  ENDMENU 0", " END", "END",
                               "SETMENUNEXT PLAYERSELECTMENU EXHIBITIONSTART"});
    // The name editor.
    lines.push_back("MENU NAMEEDITMENU");
    Heading(lines, "EDITNAME");
    lines.insert(lines.end(), {" OBJECT CUSTOMNAMEEDITOR EDITOR", "  POSWH 120 160 400 200", " END",
                               " ONMENUENTER", "  ACTIVATE EDITOR", " END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU",
                               " END", "END"});
    return lines;
}

// The national-team cup: the country, the draw and the current tie.
std::vector<std::string> CupScript()
{
    std::vector<std::string> lines = {"MENU DCCOUNTRYMENU"};
    Heading(lines, "CUP");
    lines.insert(lines.end(), {" OBJECT CUSTOMCHAMPCOUNTRY CHOOSER", "  ONRIGHT", "   ADD DCCOUNTRY 1",
                               "   IF DCCOUNTRY > 15", "    SET DCCOUNTRY 0", "   ENDIF", "   CALL CHOOSER DCCOUNTRY",
                               "  END", "  ONLEFT", "   SUB DCCOUNTRY 1", "   IF DCCOUNTRY < 0", "    SET DCCOUNTRY 15",
                               "   ENDIF", "   CALL CHOOSER DCCOUNTRY", "  END", "  ONSELECT", "   CALL RESETCUP -1",
                               "   GOTOMENU DCDRAWMENU", "  END", " END", " OBJECT IMAGE3D WORLDMAP", "  IMAGE WORLDMAP", " END",
                               "// A new country ends any cup under way", " OBJECT CUSTOMWORLDGROUPCONTROL RESETCUP",
                               " END",
                               " OBJECT LABEL PLAYERINFOTEXT1", "  POSWH 40 300 280 80", "  FONT 3 0", " END",
                               " OBJECT LABEL PLAYERINFOTEXT2", "  POSWH 340 300 280 80", "  FONT 3 0", " END",
                               " OBJECT LABEL COURTINFOTEXT", "  POSWH 40 400 560 40", "  FONT 3 0", " END",
                               " ONMENUENTER", "  CALL CHOOSER DCCOUNTRY", "  ACTIVATE CHOOSER", " END",
                               " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END", "END"});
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
    Button(lines, "PLAYTIE", "PLAY", 410, "", "", {"CALL DRAW 1"});
    lines.insert(lines.end(), {" ONMENUENTER", "  CALL DRAW 0", "  ACTIVATE PLAYTIE", " END", " ONMENUCNTRLCANCEL",
                               "  GOTOMENU MAINMENU", " END", "END"});
    // The home side chooses the surface of its tie.
    lines.push_back("DIALOG DCChooseSurface");
    Heading(lines, "COURT");
    Button(lines, "SURFACEOK", "PLAY", 60, "", "", {"ENDDIALOG 1", "GOTOMENU DAVISCUPCURRENTROUNDRESULTSTABLE"});
    lines.insert(lines.end(), {" ONDIALOGENTER", "  ACTIVATE SURFACEOK", " END", "END"});
    // The current tie: its rubbers, the match to play or skip.
    lines.push_back("MENU DAVISCUPCURRENTROUNDRESULTSTABLE");
    lines.insert(lines.end(), {" OBJECT CUSTOMCURRENTROUNDCONTROL TIE", " END", " OBJECT PANEL RESULTS",
                               "  POSWH 70 100 500 44", "  COLOR 30 60 120 255", " END", " OBJECT PANEL MATCH",
                               "  POSWH 70 150 460 230", "  COLOR 30 60 120 200", " END", " OBJECT LABEL Cross",
                               "  TEXT \"X\"", " END"});
    Button(lines, "PLAYMATCH", "PLAY", 0, "", "SKIPMATCH", {"CALL TIE 2"});
    lines.insert(lines.end(), {" OBJECT LABEL Circle", "  TEXT \"O\"", " END"});
    Button(lines, "SKIPMATCH", "\"Skip\"", 0, "PLAYMATCH", "SAVECUP", {"CALL TIE 1"});
    // The cup goes to slot 1, then the main menu.
    Button(lines, "SAVECUP", "SAVECUP", 420, "SKIPMATCH", "",
           {"SAVEGAMEDATA 0 1 SAVERESULT", "SET DCSAVETOURNAMENT 0", "GOTOMENU MAINMENU"});
    lines.insert(lines.end(), {" ONMENUENTER", "  CALL TIE 0", "  IF ENDCRMENU == 1", "   SET ENDCRMENU 0",
                               "   GOTOMENU DCDRAWMENU", "  ENDIF", "  ACTIVATE PLAYMATCH", " END",
                               " ONMENUCNTRLCANCEL", "  GOTOMENU DCDRAWMENU", " END", "END"});
    return lines;
}

} // namespace

const std::vector<CDemoCountry> &DemoCountries() { return kCountries; }

const std::vector<CDemoScript> &DemoScripts()
{
    static const std::vector<CDemoScript> scripts = {
        {"Objects", ObjectsScript()},     {"ObjExPC", ObjExPCScript()}, {"ObjUS", ObjUSScript()},
        {"globals", GlobalsScript()},     {"title", TitleScript()},     {"languagepc", LanguagePcScript()},
        {"english", LanguageStrings()},   {"mainmenu", MainMenuScript()}, {"exhib", ExhibitionScript()},
        {"cup", CupScript()},             {"modes", DemoModesScript()},  {"options", DemoOptionsScript()},
        {"estrings", LanguageStrings()},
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
