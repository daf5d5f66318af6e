// The clubhouse and the court view ("club"), and what the main menu, the
// loading page and the cup's chooser add to their own pages from here: the
// menu music, the menu scene's lights and camera, the screen settings and
// the cup's news.
//
// The clubhouse is the frontend's lobby: the club's news typed out, the
// highlights movie, a host player from the roster standing by, the flag of a
// country chosen with left and right among four, the storage checks and the
// settings restore. The court view flies the world map to the chosen
// exhibition court and shows its satellite picture.
#include "ScriptsDemoClub.h"
#include "ScriptsDemo.h"
#include "ScriptsDemoPages.h"

#include <cstdio>

using namespace DemoPages;

namespace {

// The countries the clubhouse's flag steps through (court numbers).
const int kClubFlags[4] = {15, 7, 5, 0};

// The row of the four countries' small flags, left of the flag's button:
// the first one's left edge, the step to the next, the row's top and a
// flag's size. The marker lies under the chosen flag, the pointer under it.
constexpr int kChoiceX = 40, kChoiceStep = 40, kChoiceY = 322, kChoiceW = 36, kChoiceH = 24;
constexpr int kMarkerY = kChoiceY + kChoiceH + 2, kPointerY = kMarkerY + 5;

// The news's pace, in updates: the cursor's blink, the wait before the first
// letter, after each line and after each letter. Every visit starts with it.
constexpr int kNewsBlink = 12, kNewsFirstDelay = 20, kNewsLineDelay = 12, kNewsLetterDelay = 2;

// A script line with its numbers filled in.
template <typename... Numbers> std::string Line(const char *format, Numbers... numbers)
{
    char line[128];
    snprintf(line, sizeof line, format, numbers...);
    return line;
}

// The court view: the crosshair rests on the middle of the picture's frame,
// brackets close in, the map flies to the court and its picture resolves.
void CourtViewPage(std::vector<std::string> &lines)
{
    lines.push_back("MENU COURTVIEWMENU");
    lines.insert(lines.end(), {" OBJECT IMAGE3D WORLDMAP", "  IMAGE WORLDMAP", "  RESIDENT", " END",
                               " OBJECT PANEL CROSSHAIR", "  POSWH 200 150 8 8", "  COLOR 80 255 80 255", " END"});
    Label(lines, "VIEWTYPETEXT", 360, 40, "VIRMAPVIEW");
    lines.insert(lines.end(), {" OBJECT LABEL COURTINFOTEXT", "  POSWH 360 80 260 60", "  COLOR 255 255 255 255",
                               "  FONT 2 0", " END"});
    ButtonAt(lines, "VIEWBACK", "BACK", 360, 400, 240, 28, "", "", {"PREVIOUSMENU"});
    // Drawn last: its picture leaves the blending it draws with for whatever follows.
    lines.insert(lines.end(), {" OBJECT SATELLITEPIC SATVIEW", "  POSWH 76 26 255 255", "  COLOR 255 255 255 255",
                               " END"});
    // The view has its own picture: the backdrop rests while it is up, and
    // so does the loading of players' models behind the pages, which would
    // hold up the picture's frames. Beside the picture stands a small court of
    // the chosen court's surface, the menu world read for this page (it draws
    // after the page, in the page's empty right half, seen from where the
    // camera is put next); the empty stage goes back as the page is left.
    lines.push_back(" ONMENUENTER");
    static const struct {
        const char *m_Surface;
        const char *m_World;
    } kWorlds[] = {{"Grass", "MCOURTG"}, {"Clay", "MCOURTC"}, {"Hard", "MCOURTH"}, {"Carpet", "MCOURTP"}};
    lines.push_back("  SWITCH CHOSENCOURT");
    for (int court = 0; court < 16; court++)
        for (const auto &world : kWorlds)
            if (std::string(world.m_Surface) == DemoCourtSurface(court))
                lines.insert(lines.end(), {Format("   CASE %d", court),
                                           std::string("    LOADWORLD \"FRONTEND\\MODELS\\") + world.m_World + ".BSP\"",
                                           "   ENDCASE"});
    lines.push_back("  ENDSWITCH");
    lines.insert(lines.end(), {"  SETCAMERA 1 0 0 10 0 0 0", "  SETCAMERAFOV 1 1",
                               "  DISABLEBACKDROPANIM", "  DISABLEBACKDROP", "  DISABLEREALTIMELOADING",
                               "  SET COURTSELECTED CHOSENCOURT", "  CALL SATVIEW 1128", "  CALL SATVIEW 2128",
                               "  CALL SATVIEW 0", "  ACTIVATE VIEWBACK", " END", " ONMENUEXIT", "  CALL SATVIEW 1", "  LOADWORLD \"FRONTEND\\MODELS\\MSTAGE.BSP\"",
                               "  ENABLEREALTIMELOADING", "  ENABLEBACKDROP", " END", " ONMENUCNTRLCANCEL", "  GOTOMENU EXHIBITIONMENU", " END",
                               "END", "SETMENUPREVIOUS COURTVIEWMENU EXHIBITIONMENU",
                               "SETMENUNEXT EXHIBITIONMENU COURTVIEWMENU"});
}

// Storage: one card on this machine, always there and formatted; the page
// says how many cups are saved and names the first. The save names count
// from 0 for slot 1, the slot a cup is saved in and loaded from.
std::vector<std::string> StorageCheck()
{
    return {"GETAVAILABLEMEMCARDS CARDS",
            "GETAVAILABLEMEMCARDSSF CARDSLOT \"valdrix1.sav\"",
            "GETAVAILABLEMEMCARDSCF CARDS CARDSLOT CARDFILES \"valdrix1.sav\"",
            "GETMCID 0 CARDID",
            "GETMCIDCF CARDID CARDID",
            "GETMCFORMATSTATUS CARDID CARDREADY",
            "HASMEMORYCARDALTERED CARDID CARDCHANGED",
            "GETAMOUNTGAMESAVES 0 SAVECOUNT",
            "SET SAVENAME \" \"",
            "GETSAVENAME 0 SAVENAME",
            // No count, no name: the line under it is emptied of the last visit's.
            "SETTEXT SAVEDNAME \"\"",
            "IF CARDS < 1",
            " SETTEXT STORAGE NOCARD",
            "ELSEIF CARDREADY == 0",
            " SETTEXT STORAGE NOCARD",
            "ELSEIF SAVECOUNT == 0",
            " SETTEXT STORAGE NOCARD",
            "ELSE",
            " SETTEXT STORAGE SAVECOUNT",
            " SETTEXT SAVEDNAME SAVENAME",
            "ENDIF"};
}

// The flag of the country chosen: its cell and its name.
std::vector<std::string> ClubFlagText()
{
    std::vector<std::string> lines = {"SWITCH FLAGCHOICE"};
    for (int i = 0; i < 4; i++)
        lines.insert(lines.end(), {Format(" CASE %d", i), Format("  SET FLAGCELL %d", kClubFlags[i]),
                                   Format("  SETTEXT FLAGNAME COUNTRY%d", kClubFlags[i] + 1), "  BREAK", " ENDCASE"});
    lines.insert(lines.end(), {"ENDSWITCH", "SETIMAGE CLUBFLAG FLAGCELL", "SET FLAGX FLAGCHOICE",
                               Format("MULTIPLY FLAGX %d", kChoiceStep), Format("ADD FLAGX %d", kChoiceX),
                               Format("SETPOSITION MARKER FLAGX %d", kMarkerY), "SET POINTERX FLAGX",
                               Format("ADD POINTERX %d", (kChoiceW - 16) / 2),
                               Format("SETPOSITION POINTER POINTERX %d", kPointerY), "SETTEXCOORDS POINTER 0 0 32 32",
                               Format("SETWIDTH MARKER %d", kChoiceW), "SETHEIGHT MARKER 3",
                               "SETCOLOR MARKER 240 200 40 255", "SETALPHA MARKER 255", "SETWOBBLE MARKER UP"});
    return lines;
}

void ClubPage(std::vector<std::string> &lines)
{
    lines.push_back("MENU CLUBMENU");
    Heading(lines, "CLUBHOUSE");
    // The news, typed out on a dark plate in the typewriter font (its block
    // cursor a letter's size), left of the trophy; the highlights beside them.
    lines.insert(lines.end(), {" OBJECT PANEL NEWSBACK", "  POSWH 32 84 272 126", "  COLOR 12 22 48 200",
                               "  EFFECTON FADEIN 0 6", "  EFFECTOFF FADEOUT 0 6", " END",
                               " OBJECT TELETYPE NEWS", "  TEXT CLUBNEWS", "  POSWH 40 90 260 116", "  FONT 8 0",
                               "  COLOR 255 255 255 255", Line("  TTCURSORFLASHSPEED %d", kNewsBlink),
                               Line("  TTINITIALDELAY %d", kNewsFirstDelay), Line("  TTNEWLINEDELAY %d", kNewsLineDelay),
                               Line("  TTLETTERDELAY %d", kNewsLetterDelay), "  EFFECTON FADEIN 0 6",
                               "  EFFECTOFF FADEOUT 0 6", " END",
                               " OBJECT MPEGMOVIE HIGHLIGHTS", "  POSWH 400 90 200 136", "  COLOR 255 255 255 255",
                               "  EFFECTON SLIDELEFT 0 8", "  USETEXDICTIONARY 0", " END",
                               " OBJECT PANEL MOVIEFRAME", "  APOSITION 398 88 602 90", "  COLOR 240 200 40 255",
                               // A flat bar: no depth test or write, no dithering.
                               "  ONRENDERBEGIN", "   ZWRITEOFF", "   ZTESTOFF", "   DITHEROFF", "  END",
                               "  ONRENDEREND", "   ZWRITEON", "   ZTESTON", "   DITHERON", "  END", " END",
                               // The cup's trophy drifts along the menu path.
                               " OBJECT IMAGE3D TROPHY", "  IMAGE TROPHY", "  POSITION3D 0 -0.5 -2",
                               "  ROTATION3D 0 30 0", "  MORPHSPEED 1", "  ENVIROMENTMAP 0 0", "  BUMPMAP NONE NONE",
                               " END",
                               " OBJECT CENTREDTEXT CLUBHINT", "  TEXT \"Enter chooses,\\nEsc goes back\"", "  FONT 2 0",
                               "  CENTERED", "  POSITION 450 372 180 40", "  SCALEHEIGHT", "  COLOR 255 255 255 255",
                               "  DISABLED", "  SELECTEDOFF", "  HISELOFF", " END",
                               // The host and the chosen flag stand in the menu scene: the
                               // host right of the buttons, under the movie, clear of the texts.
                               " OBJECT QORPLAYERLOW HOST", "  IMAGE 3", "  POSITION3D 4.6 -2.5 2",
                               "  ROTATION3D 0 200 0", " END",
                               " OBJECT ANIMATEDFLAG CLUBFLAG", "  IMAGE 15", "  COLOR 255 255 255 255",
                               "  POSITION3D 2.4 -1.4 0", "  ROTATION3D 0 20 0", " END",
                               // Where the highlight rests for each of the four countries.
                               " OBJECT SELECTOR FLAGSPOTS", "  TOTALSELECTIONS 4"});
    for (int i = 0; i < 4; i++)
        lines.push_back(Line("  SELECTION %d %d %d", i, kChoiceX + kChoiceStep * i, kMarkerY));
    lines.insert(lines.end(), {"  SELECTIONSPEED 4", "  CURRENTSELECTION 0", " END"});
    // The four countries' small flags in a row beside the flag's button.
    for (int i = 0; i < 4; i++)
        lines.insert(lines.end(), {Line(" OBJECT PICTURE CHOICEFLAG%d", i + 1), Line("  IMAGE flag%d", kClubFlags[i] + 1),
                                   "  TEXCOORDS 0 0 96 64",
                                   Line("  POSWH %d %d %d %d", kChoiceX + kChoiceStep * i, kChoiceY, kChoiceW, kChoiceH),
                                   "  COLOR 255 255 255 255", " END"});
    lines.insert(lines.end(), {" OBJECT PANEL MARKER", Line("  APOSWH %d %d %d 3", kChoiceX, kMarkerY, kChoiceW),
                               "  SELECTEDON", "  HISELON", "  COLOR 240 200 40 255", " END",
                               // The pointer under the marker, a triangle pointing up at the
                               // chosen flag: its picture's own mask cuts it out.
                               " OBJECT PICTURE POINTER", "  IMAGE cursor",
                               Line("  POSWH %d %d 16 16", kChoiceX + (kChoiceW - 16) / 2, kPointerY),
                               "  COLOR 255 255 255 255", " END"});
    Label(lines, "FLAGNAME", 250, 270, "COUNTRY16");
    Label(lines, "STORAGEHEAD", 40, 250, "SAVEDCUPS");
    Label(lines, "STORAGE", 160, 250);
    Label(lines, "SAVEDNAME", 40, 272);
    // The dialog's answer: a clear panel until there is one, which then takes
    // the labels' look (a plain TEXT object would take no look at all).
    lines.insert(lines.end(), {" OBJECT PANEL ANSWER", "  POSWH 40 294 200 24", "  COLOR 255 255 255 0", " END"});
    Label(lines, "PADSHEAD", 40, 370, "PADSFOUND");
    Label(lines, "PADS", 160, 370);
    // Left and right choose the flag; the pad's pressure sets how far.
    ButtonAt(lines, "FLAGBUTTON", "FLAGTEXT", 200, 320, 240, 28, "", "NEWSBUTTON", {"ACTIVATE NEWSBUTTON"}, true);
    lines.insert(lines.end(), {"  ONLEFT", "   GETPADPRESSURELEFT PRESSURE", "   DIVIDE PRESSURE 128", "   IF PRESSURE > 0",
                               "    SUB FLAGCHOICE 1", "   ENDIF", "   IF FLAGCHOICE < 0", "    SET FLAGCHOICE 3",
                               "   ENDIF", "   CURRENTSELECTION FLAGCHOICE"});
    for (const std::string &line : ClubFlagText())
        lines.push_back("   " + line);
    lines.insert(lines.end(), {"  END", "  ONRIGHT", "   GETPADPRESSURERIGHT PRESSURE", "   DIVIDE PRESSURE 128", "   IF PRESSURE > 0",
                               "    ADD FLAGCHOICE 1", "   ENDIF", "   IF FLAGCHOICE > 3", "    SET FLAGCHOICE 0",
                               "   ENDIF", "   CURRENTSELECTION FLAGCHOICE"});
    for (const std::string &line : ClubFlagText())
        lines.push_back("   " + line);
    lines.insert(lines.end(), {"  END", "  ONUP", "   GETPADPRESSUREUP PRESSURE", "  END", "  ONDOWN",
                               "   GETPADPRESSUREDOWN PRESSURE", "  END", " END"});
    // The news again, from the start, a little faster each time.
    ButtonAt(lines, "NEWSBUTTON", "NEWSAGAIN", 200, 352, 240, 28, "FLAGBUTTON", "DEFAULTS",
             {"SUB NEWSPACE 1", "IF NEWSPACE < 1", " SET NEWSPACE 3", "ENDIF", "SETTTLETTERDELAY NEWS NEWSPACE",
              "SETTTNEWLINEDELAY NEWS 8", "SETTTINITIALDELAY NEWS 4", "SETTTCURSORFLASHSPEED NEWS 8", "RESTARTTT NEWS",
              "PLAYEFFECTON NEWS"},
             true);
    lines.insert(lines.end(), {"  ONCIRCLE", "   GOTOMENU MAINMENU", "  END", "  ONSQUARE", "   PLAYSPEECH", "  END",
                               " END"});
    // The settings as they came: asked first.
    ButtonAt(lines, "DEFAULTS", "DEFAULTSETTINGS", 200, 384, 240, 28, "NEWSBUTTON", "CLUBBACK",
             {"GETPADID PADNUMBER", "SHOWDIALOG CLUBCONFIRM 205 170"});
    ButtonAt(lines, "CLUBBACK", "BACK", 200, 416, 240, 28, "DEFAULTS", "", {"PREVIOUSMENU"}, true);
    lines.insert(lines.end(), {"  ENABLED", "  ONACTIVATE", "   SETHISELON MARKER", "   SETSELECTEDON MARKER",
                               "   SETHILIGHTON MARKER", "   SETDISABLED MARKER", "  END", "  ONDEACTIVATE",
                               "   SETHISELOFF MARKER", "   SETSELECTEDOFF MARKER", "   SETHILIGHTOFF MARKER",
                               "   SETENABLED MARKER", "  END", " END"});
    // The movie runs only while the page is up; the music rests over it.
    lines.insert(lines.end(), {" ONMENUENTER", "  SETIMAGE HIGHLIGHTS \"AVPC\\clubhouse-352.mpg\"", "  PAUSESOUND", "  SFX2 2", "  GETTOTALPADS PADCOUNT",
                               "  SETTEXT PADS PADCOUNT", "  GETSTARTPARAMETER CLUBVISITS", "  ADD CLUBVISITS 1",
                               "  SETEFFECTON STORAGE FADEIN", "  SETEFFECTONDELAY STORAGE 10",
                               "  SETEFFECTONSPEED STORAGE 6", "  SETEFFECTOFF STORAGE FADEOUT",
                               "  SETEFFECTOFFDELAY STORAGE 0", "  SETEFFECTOFFSPEED STORAGE 6", "  PLAYEFFECTON STORAGE",
                               "  SETRENDERALPHA NEWS NEWSFADE",
                               // The news types out anew at its first pace, whatever the
                               // last visit's "read again" left.
                               "  SET NEWSPACE 3", Line("  SETTTCURSORFLASHSPEED NEWS %d", kNewsBlink),
                               Line("  SETTTINITIALDELAY NEWS %d", kNewsFirstDelay),
                               Line("  SETTTNEWLINEDELAY NEWS %d", kNewsLineDelay),
                               Line("  SETTTLETTERDELAY NEWS %d", kNewsLetterDelay), "  RESTARTTT NEWS",
                               "  SPLINELOAD TROPHY.SPL", "  SPLINEATTACH TROPHY.SPL TROPHY",
                               "  SPLINESTART TROPHY 12 0", "  SETSCALE3D TROPHY 1 1 1", "  SETMORPHSPEED TROPHY 1",
                               "  RESETMORPH TROPHY", "  SETENVIROMENTMAP TROPHY 0 0",
                               "  ENVDIRECTIONLINK TROPHY CLUBFLAG", "  LIGHTDIRECTIONLINK TROPHY HOST",
                               "  SETPOSITION3D HOST 4.6 -2.5 2", "  SETROTATION3D HOST 0 200 0"});
    for (const std::string &line : StorageCheck())
        lines.push_back("  " + line);
    lines.push_back("  SET FLAGCHOICE 0");
    for (const std::string &line : ClubFlagText())
        lines.push_back("  " + line);
    // The heading drops in, then the movie's frame glides to its place and the
    // hint blinks while the page is up.
    lines.insert(lines.end(), {"  BEGINLOCALEFFECT", "  PLAYEFFECT HEADING SLIDEDOWN 0 10", "  PAUSELOCALEFFECT 4",
                               "  PLAYEFFECT MOVIEFRAME MOVE 0 12 398 228", "  ENDLOCALEFFECT", "  ADDLOCALEFFECT",
                               "  PLAYEFFECT FLAGNAME FADEOUT 0 40", "  PLAYEFFECTOFF FLAGNAME FADEOUT 0 40",
                               "  PLAYEFFECT FLAGNAME FADEIN 0 40", "  PAUSELOCALEFFECT 20", "  LOOPLOCALEFFECT",
                               "  ENDLOCALEFFECT", "  ACTIVATE FLAGBUTTON", " END", " ONMENUVISIBLE",
                               "  SFXQ 3 22050", " END", " ONPROCESS", "  HASTTENDED NEWS NEWSDONE", "  IF NEWSDONE == 1",
                               "   SETVISIBLE CLUBHINT", "  ELSE", "   SETNOTVISIBLE CLUBHINT", "  ENDIF", " END",
                               " ONMENUEXIT", "  SETIMAGE HIGHLIGHTS \"\"", "  SPLINESTOP TROPHY",
                               // The trophy's path is the clubhouse's own: read on every visit, dropped after.
                               "  SPLINEDELETE TROPHY.SPL",
                               "  RESUMESOUND", " END",
                               " ONMENUDIALOGCLOSE", "  GETDIALOGRETURNCODE SAVERESULT", "  SWITCH SAVERESULT",
                               "   CASE 1", "    SETTEXT ANSWER SETTINGSBACK", "    SETFONT ANSWER 2 0",
                               "    SETRENDERCOMPONENT ANSWER LABEL", "    SETALPHA ANSWER 255", "   ENDCASE", "   CASE 0",
                               "    SETTEXT ANSWER SETTINGSKEPT", "    SETFONT ANSWER 2 0",
                               "    SETRENDERCOMPONENT ANSWER LABEL", "    SETALPHA ANSWER 255", "   ENDCASE", "   CASE 2",
                               "    SETTEXT ANSWER SETTINGSUNREAD", "    SETFONT ANSWER 2 0",
                               "    SETRENDERCOMPONENT ANSWER LABEL", "    SETALPHA ANSWER 255", "   ENDCASE", "   CASE 3",
                               "    SETTEXT ANSWER SETTINGSUNSAVED", "    SETFONT ANSWER 2 0",
                               "    SETRENDERCOMPONENT ANSWER LABEL", "    SETALPHA ANSWER 255", "   ENDCASE", "  ENDSWITCH", "  ACTIVATE DEFAULTS",
                               " END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END", "END",
                               "SETMENUPREVIOUS CLUBMENU MAINMENU"});
    // Asked before the settings go back to how they came.
    lines.push_back("DIALOG CLUBCONFIRM");
    lines.insert(lines.end(), {" OBJECT PANEL BACKING", "  POSWH 0 0 230 110", "  COLOR 20 40 90 230",
                               "  EFFECTON FADEIN 0 8", "  EFFECTOFF FADEOUT 0 8", " END", " OBJECT LABEL QUESTION",
                               "  TEXT DEFAULTSASK", "  POSWH 10 8 210 40", "  COLOR 255 255 255 255", "  FONT 2 0",
                               " END"});
    ButtonAt(lines, "YES", "\"Yes\"", 10, 66, 100, 28, "", "",
             // Only defaults that were read and taken (1) are saved; a file of
             // another version (0) or none (-1) changes nothing, and the page
             // says so.
             {"LOADGAMESETTINGS 1 SETTINGSREAD", "IF SETTINGSREAD == 1", " SAVEGAMESETTINGS 0 SETTINGSREAD",
              " IF SETTINGSREAD == 1", "  ENDDIALOG 1", " ELSE", "  ENDDIALOG 3", " ENDIF", "ELSE", " ENDDIALOG 2",
              "ENDIF"},
             true);
    lines.insert(lines.end(), {"  ONRIGHT", "   ACTIVATE NO", "  END", " END"});
    ButtonAt(lines, "NO", "\"No\"", 120, 66, 100, 28, "", "", {"ENDDIALOG 0"}, true);
    lines.insert(lines.end(), {"  ONLEFT", "   ACTIVATE YES", "  END", " END"});
    lines.insert(lines.end(), {" ONDIALOGENTER", "  ACTIVATE NO", " END", " ONDIALOGVISIBLE", "  SFX 1", " END",
                               " ONDIALOGEXIT", "  SFX 1", " END", " ONDIALOGCANCEL", "  ENDDIALOG 0", " END", "END"});
}

} // namespace

std::vector<std::string> DemoClubScript()
{
    std::vector<std::string> lines = {
        "// The clubhouse's pointer and its mask; the court view's static and satellite pictures",
        "LOADIMAGEWITHMASK 0 cursor cursorm",
        "LOADIMAGE 0 static",
    };
    for (const char *map : {"mapaus", "mapbra", "mapcan", "mapcro", "mapcze", "mapfra", "mapken", "mapmex", "mapmor",
                            "mapswe", "mapusa"})
        lines.push_back(std::string(map[4] == 'u' ? "LOADIPUIMAGE " : "LOADIMAGEBILINEAR 0 ") + map);
    CourtViewPage(lines);
    ClubPage(lines);
    lines.push_back("STOP");
    return lines;
}

std::vector<std::string> DemoClubGlobals()
{
    return {"// The clubhouse's and the court view's cells",
            "INT MENUMUSIC", "INT FLAGCHOICE", "STRING FLAGCELL", "INT FLAGX", Format("SET FLAGX %d", kChoiceX), "INT POINTERX", "INT PRESSURE",
            "INT NEWSPACE", "INT NEWSDONE", "REAL NEWSFADE", "SET NEWSFADE 1", "SET NEWSPACE 3", "INT PADCOUNT", "INT PADNUMBER", "INT CLUBVISITS", "INT CARDS",
            "INT CARDSLOT", "INT CARDFILES", "INT CARDID", "INT CARDREADY", "INT CARDCHANGED", "INT SAVECOUNT",
            "STRING SAVENAME", "INT SETTINGSREAD"};
}

std::vector<std::string> DemoClubStrings()
{
    return {"SDEFINE CLUBHOUSE \"Clubhouse\"",
            "SDEFINE CLUB \"Clubhouse\"",
            "SDEFINE CLUBNEWS \"Club news\\nThe national cup draw\\nis out: sixteen\\nnations, four rounds.\\n"
            "The tournament season\\nopens with ten events\\non four surfaces.\"",
            "SDEFINE CUPNEWS \"Sixteen nations, four rounds:\\nthe home side chooses the court.\"",
            "SDEFINE NEWSAGAIN \"Read the news again\"",
            "SDEFINE FLAGTEXT \"Flag: left and right\"",
            "SDEFINE DEFAULTSETTINGS \"Settings as they came\"",
            "SDEFINE DEFAULTSASK \"Put every setting back\\nas it came?\"",
            "SDEFINE SETTINGSBACK \"Settings put back\"",
            "SDEFINE SETTINGSKEPT \"Settings kept\"",
            "SDEFINE SETTINGSUNREAD \"Settings not put back\"",
            "SDEFINE SETTINGSUNSAVED \"Put back, not saved\"",
            "SDEFINE NOCARD \"none\"",
            "SDEFINE SAVEDCUPS \"Cups saved:\"",
            "SDEFINE PADSFOUND \"Pads:\"",
            "SDEFINE COURTVIEW \"Court view\""};
}

std::vector<std::string> DemoClubMainMenuLines()
{
    return {" ONMENUENTER",
            // The menu music runs from the main menu until a court loads.
            "  IF MENUMUSIC == 0",
            "   PLAYCROWD 0",
            "   PLAYMUSIC 0",
            "   SET MENUMUSIC 1",
            "  ENDIF",
            // The menu scene: its lights, its camera and the backdrop behind it.
            "  AMBIENTLIGHT 0.35 0.35 0.4 1",
            "  DIRECTLIGHT 1 0.95 0.85 1",
            "  DIRECTLIGHTDIRECTION 150 30 0",
            "  RESETCAMERA 1",
            "  SETCAMERANEARFARCLIP 0 0.25 200",
            "  SETBACKDROPTEXTURE GRID",
            "  ENABLEBACKDROP",
            "  ENABLEBACKDROPANIM",
            "  ENABLEMENUPAD",
            "  PADDEBOUNCE 1",
            // The screen as the settings have it.
            "  WIDESCREEN WIDESCREEN",
            "  SCREENPOS SCREENX SCREENY",
            "  GAMMA GAMMA",
            " END"};
}

std::vector<std::string> DemoClubLoadingLines()
{
    // The crowd murmurs while a court loads. The same page shows while the
    // frontend loads at the program's start, before the language is chosen
    // and the sound's streams are read: no crowd then.
    return {" ONMENUENTER", "  STOPMUSIC", "  IF LANGUAGE_SELECT_DONE == 1", "   PLAYCROWD 1", "  ENDIF",
            "  SET MENUMUSIC 0", "  DISABLEMENUPAD", " END",
            " ONMENUEXIT", "  ENABLEMENUPAD", " END"};
}

std::vector<std::string> DemoCupNewsLines()
{
    // Typed on a dark plate in the typewriter font, whose block cursor is a
    // letter's size, blinking slowly once the news is out.
    return {" OBJECT PANEL CUPNEWSBACK",
            "  POSWH 144 202 412 40",
            "  COLOR 12 22 48 200",
            " END",
            " OBJECT TELETYPE CUPNEWS",
            "  TEXT CUPNEWS",
            "  POSWH 150 206 470 40",
            "  FONT 8 0",
            "  COLOR 255 255 255 255",
            "  TTLETTERDELAY 2",
            "  TTCURSORFLASHSPEED 20",
            " END",
            " ONMENUENTER",
            "  RESTARTTT CUPNEWS",
            " END"};
}

