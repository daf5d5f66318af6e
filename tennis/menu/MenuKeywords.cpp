// The three name tables of the menu scripts: keywords, OBJECT types and
// effect names. Keywords are looked up for every statement a script holds.
#include "MenuKeywords.h"

#include "trace.h"

#include <algorithm>
#include <cstring>

namespace {

// Pairs a script word with its token. LookupKeyword goes from text to token through a sorted array
// of pointers to these rows, GetKeywordName walks the rows themselves from token to text, and
// GetKeywordAt and GetKeywordTokenAt read them by position, so the rows stay in their written
// order and are never moved. The text is a literal, so pointers handed out stay valid for the
// whole run.
struct CKeyword {
    const char *m_Text;
    int m_Token;
};

// The last row, with token -1, ends GetKeywordName's walk; the extra element in the size is for
// it. The size is fixed, so MENU_KEYWORD_COUNT has to change with the rows: too small a count does
// not compile, while too large a one leaves rows with null text and token 0, which the sort would
// hand to strcmp. Tokens have gaps (10, 11, 34 and 35 have no word), so a token is not a row's
// position.
const CKeyword s_Keywords[MENU_KEYWORD_COUNT + 1] = {
    {"STOP", 0},
    {"SDEFINE", 1},
    {"SDEFINEFL", 2},
    {"MENU", 3},
    {"DIALOG", 4},
    {"OBJECT", 5},
    {"END", 6},
    {"COMPONENT", 7},
    {"INT", 8},
    {"STRING", 9},
    {"SET", 12},
    {"ADD", 13},
    {"SUB", 14},
    {"MULTIPLY", 15},
    {"DIVIDE", 16},
    {"IF", 17},
    {"ELSEIF", 18},
    {"ELSE", 19},
    {"ENDIF", 20},
    {"BREAK", 21},
    {"FOR", 22},
    {"NEXT", 23},
    {"PRINTF", 24},
    {"SWITCH", 25},
    {"ENDSWITCH", 26},
    {"CASE", 27},
    {"ENDCASE", 28},
    {"LOADIMAGEBILINEAR", 29},
    {"LOADIMAGE", 30},
    {"LOADIMAGEWITHMASK", 31},
    {"LOADCOMPRESSEDIMAGE", 32},
    {"REMOVEIMAGE", 33},
    {"LOADDEFINES", 36},
    {"LOADSCRIPT", 37},
    {"LOADOBJECTS", 38},
    {"INITIALIZEGAME", 39},
    {"ONUP", 40},
    {"ONDOWN", 41},
    {"ONLEFT", 42},
    {"ONRIGHT", 43},
    {"ONSELECT", 44},
    {"ONACTIVATE", 45},
    {"ONDEACTIVATE", 46},
    {"ONMENUENTER", 47},
    {"ONMENUVISIBLE", 48},
    {"ONMENUEXIT", 49},
    {"ONMENUCNTRLCHANGE", 50},
    {"ONMENUCNTRLCANCEL", 51},
    {"ONMENUDIALOGCLOSE", 52},
    {"ONPROCESS", 53},
    {"ONDIALOGENTER", 54},
    {"ONDIALOGVISIBLE", 55},
    {"ONDIALOGEXIT", 56},
    {"ONDIALOGCANCEL", 57},
    {"TEXT", 58},
    {"EXTERNALTEXT", 59},
    {"POSITION", 60},
    {"APOSITION", 61},
    {"EFFECTON", 62},
    {"EFFECTOFF", 63},
    {"FONT", 64},
    {"COLOR", 65},
    {"IMAGE", 66},
    {"TEXCOORDS", 67},
    {"HILIGHTON", 68},
    {"HILIGHTOFF", 69},
    {"SELECTEDON", 70},
    {"SELECTEDOFF", 71},
    {"HISELON", 72},
    {"HISELOFF", 73},
    {"ENABLED", 74},
    {"DISABLED", 75},
    {"VISIBLE", 76},
    {"NOTVISIBLE", 77},
    {"CUSTOMDATA", 78},
    {"FLASH", 79},
    {"SETTEXT", 80},
    {"SETPOSITION", 81},
    {"SETWIDTH", 82},
    {"SETHEIGHT", 83},
    {"SETFLASH", 84},
    {"SETFONT", 85},
    {"SETCOLOR", 86},
    {"SETALPHA", 87},
    {"SETRENDERALPHA", 88},
    {"SETIMAGE", 89},
    {"SETHILIGHTON", 90},
    {"SETHILIGHTOFF", 91},
    {"SETSELECTEDON", 92},
    {"SETSELECTEDOFF", 93},
    {"SETHISELON", 94},
    {"SETHISELOFF", 95},
    {"SETENABLED", 96},
    {"SETDISABLED", 97},
    {"SETVISIBLE", 98},
    {"SETNOTVISIBLE", 99},
    {"SETEFFECTON", 100},
    {"SETEFFECTONDELAY", 101},
    {"SETEFFECTONSPEED", 102},
    {"SETEFFECTOFF", 103},
    {"SETEFFECTOFFDELAY", 104},
    {"SETEFFECTOFFSPEED", 105},
    {"SETTEXCOORDS", 106},
    {"SETMENUPREVIOUS", 107},
    {"SETMENUNEXT", 108},
    {"SETWOBBLE", 109},
    {"SETCUSTOMDATA", 110},
    {"INITCUSTOM", 111},
    {"CALL", 112},
    {"ACTIVATE", 113},
    {"GOTOMENU", 114},
    {"PREVIOUSMENU", 115},
    {"NEXTMENU", 116},
    {"SHOWDIALOG", 117},
    {"ENDDIALOG", 118},
    {"GETDIALOGRETURNCODE", 119},
    {"ENDMENU", 120},
    {"QUIT", 121},
    {"SLEEP", 122},
    {"SFX", 123},
    {"SFX2", 124},
    {"PLAYSPEECH", 125},
    {"PLAYCROWD", 126},
    {"PLAYCOMMENTARY", 127},
    {"SFXQ", 128},
    {"PLAYMUSIC", 129},
    {"STOPMUSIC", 130},
    {"PAUSESOUND", 131},
    {"RESUMESOUND", 132},
    {"BEGINLOCALEFFECT", 133},
    {"ADDLOCALEFFECT", 134},
    {"ENDLOCALEFFECT", 135},
    {"PLAYEFFECT", 136},
    {"PLAYEFFECTON", 137},
    {"PLAYEFFECTOFF", 138},
    {"ABORTLOCALEFFECT", 139},
    {"PAUSELOCALEFFECT", 140},
    {"LOOPLOCALEFFECT", 141},
    {"LOADWORLD", 142},
    {"SETWORLD", 143},
    {"POSITION3D", 144},
    {"ROTATION3D", 145},
    {"SETPOSITION3D", 146},
    {"SETROTATION3D", 147},
    {"MORPHSPEED", 148},
    {"SETMORPHSPEED", 149},
    {"RESETMORPH", 150},
    {"SETSCALE3D", 151},
    {"ENVIROMENTMAP", 152},
    {"SETENVIROMENTMAP", 153},
    {"BUMPMAP", 154},
    {"ENVDIRECTIONLINK", 155},
    {"LIGHTDIRECTIONLINK", 156},
    {"REAL", 157},
    {"RESIDENT", 158},
    {"DISABLEMENUPAD", 159},
    {"ENABLEMENUPAD", 160},
    {"GETPADPRESSURELEFT", 161},
    {"GETPADPRESSURERIGHT", 162},
    {"GETPADPRESSUREUP", 163},
    {"GETPADPRESSUREDOWN", 164},
    {"PADDEBOUNCE", 165},
    {"GETTOTALPADS", 166},
    {"GETPADID", 167},
    {"RESETCAMERA", 168},
    {"SETCAMERAFOV", 169},
    {"SETCAMERA", 170},
    {"SETCAMERANEARFARCLIP", 171},
    {"SETCAMERA2SIZE", 172},
    {"TOTALSELECTIONS", 173},
    {"SELECTION", 174},
    {"SELECTIONSPEED", 175},
    {"CURRENTSELECTION", 176},
    {"ONRENDERBEGIN", 177},
    {"ONRENDEREND", 178},
    {"ONCIRCLE", 179},
    {"ONSQUARE", 180},
    {"POSWH", 181},
    {"APOSWH", 182},
    {"USETEXDICTIONARY", 183},
    {"LOADTEXDICTIONARY", 184},
    {"DESTROYTEXDICTIONARY", 185},
    {"BREAKPOINT", 186},
    {"SCALEHEIGHT", 187},
    {"WIDESCREEN", 188},
    {"SCREENPOS", 189},
    {"GAMMA", 190},
    {"SETBACKDROPTEXTURE", 191},
    {"ENABLEBACKDROP", 192},
    {"DISABLEBACKDROP", 193},
    {"ENABLEBACKDROPANIM", 194},
    {"DISABLEBACKDROPANIM", 195},
    {"DITHEROFF", 196},
    {"DITHERON", 197},
    {"ZWRITEOFF", 198},
    {"ZTESTOFF", 199},
    {"ZWRITEON", 200},
    {"ZTESTON", 201},
    {"AMBIENTLIGHT", 202},
    {"DIRECTLIGHT", 203},
    {"DIRECTLIGHTDIRECTION", 204},
    {"SPLINELOAD", 205},
    {"SPLINEDELETE", 206},
    {"SPLINESTART", 207},
    {"SPLINESTOP", 208},
    {"SPLINEATTACH", 209},
    {"SKIPTOGAME", 210},
    {"GETSTARTPARAMETER", 211},
    {"ENABLEREALTIMELOADING", 212},
    {"DISABLEREALTIMELOADING", 213},
    {"MENULISTADDITEM", 214},
    {"MENULISTGETSELECTION", 215},
    {"MENULISTSETSELECTION", 216},
    {"MENULISTOPEN", 217},
    {"MENULISTCLOSE", 218},
    {"MENULISTTEXTCOLOR", 219},
    {"MENULISTACTIVETEXTCOLOR", 220},
    {"MENULISTRENDERCOMPONENT", 221},
    {"MENULISTTEXTPOS", 222},
    {"MENULISTTEXTHEIGHT", 223},
    {"MENULISTENABLEITEM", 224},
    {"MENULISTGETENABLED", 225},
    {"GETAVAILABLEMEMCARDS", 226},
    {"GETAVAILABLEMEMCARDSCF", 227},
    {"GETAVAILABLEMEMCARDSSF", 228},
    {"GETAMOUNTGAMESAVES", 229},
    {"GETMCID", 230},
    {"GETMCIDCF", 231},
    {"GETMEMCARDSLOT", 232},
    {"GETMEMCARDSLOTCF", 233},
    {"GETMEMCARDSLOTID", 234},
    {"GETMEMCARDSLOTIDCF", 235},
    {"EUGETMEMCARDSLOTID", 236},
    {"EUGETMEMCARDSLOTIDCF", 237},
    {"GETMCFORMATSTATUS", 238},
    {"FORMATMEMORYCARD", 239},
    {"LOADGAMESETTINGS", 240},
    {"SAVEGAMESETTINGS", 241},
    {"LOADGAMEDATA", 242},
    {"SAVEGAMEDATA", 243},
    {"GETSAVENAME", 244},
    {"HASMEMORYCARDALTERED", 245},
    {"DOESMEMCARDSLOTCF", 246},
    {"GETNUMBEROFFILES", 247},
    {"SETNUMBEROFFILES", 248},
    {"GETFILENAME", 249},
    {"FILELOAD", 250},
    {"GETSAVEFILE", 251},
    {"FILEFORMAT", 252},
    {"FILESAVE", 253},
    {"CENTERED", 254},
    {"SETRENDERCOMPONENT", 255},
    {"LOADIPUIMAGE", 256},
    {"TTCURSORFLASHSPEED", 257},
    {"TTINITIALDELAY", 258},
    {"TTNEWLINEDELAY", 259},
    {"TTLETTERDELAY", 260},
    {"SETTTCURSORFLASHSPEED", 261},
    {"SETTTINITIALDELAY", 262},
    {"SETTTNEWLINEDELAY", 263},
    {"SETTTLETTERDELAY", 264},
    {"RESTARTTT", 265},
    {"HASTTENDED", 266},
    {"GETKEY", 267},
    {"UPDATESCORES", 268},
    {"", -1},
};

// The name is held inside the row, so it can have at most 31 characters and the closing zero. Type
// 0 marks the end row and is also LookupObjectType's answer for an unknown name, so no real type
// may be 0.
struct CObjectType {
    char m_Name[32];
    int m_Type;
};

// These numbers are not the component kinds: ANIMATEDFLAG is 1008 here while MENU_KIND_FLAG is 22,
// a number that here belongs to CUSTOMCURRENTROUNDCONTROL. The rows do not run in the order of
// their types.
const CObjectType s_ObjectTypes[] = {
    {"TEXT", 1003}, {"IMAGE3D", 1004}, {"CUSTOM1", 3}, {"CUSTOM2", 4}, {"CUSTOM3", 5},
    {"CUSTOM4", 6}, {"CUSTOM5", 7}, {"CUSTOM6", 8}, {"CUSTOM7", 9}, {"CUSTOM8", 10},
    {"CUSTOM9", 11}, {"CUSTOM10", 12}, {"CUSTOM11", 13}, {"CUSTOM12", 14}, {"CUSTOM13", 15},
    {"CUSTOM14", 16}, {"CUSTOM15", 17}, {"CUSTOM16", 18}, {"CUSTOMPAUSEINFO", 19},
    {"CUSTOMCHAMPCOUNTRY", 20}, {"CUSTOMWORLDGROUPCONTROL", 21}, {"CUSTOMCURRENTROUNDCONTROL", 22},
    {"MENULIST", 23}, {"TENNISCOURT", 24}, {"SATELLITEPIC", 25}, {"TELETYPE", 28},
    {"CUSTOMSETTINGSSETUP", 26}, {"CUSTOMPAUSEHANDLER", 27}, {"CUSTOMNAMEEDITOR", 29},
    {"QORPLAYER", 1006}, {"QORPLAYERLOW", 1007}, {"SELECTOR", 1005}, {"ANIMATEDFLAG", 1008},
    {"MPEGMOVIE", 1009}, {"CUSTOMTOURNAMENTCHOOSER", 30}, {"CUSTOMTOURNAMENTDRAW", 31}, {"", 0},
};

// Several names may share a kind and differ only in x and y. For slides the pair is a direction
// with y growing downwards, for fades x is 1 for in and -1 for out.
struct CEffectName {
    int m_Kind;
    short m_X;
    short m_Y;
    const char *m_Name;
};

// A diagonal slide has a full step on both axes: SLIDERIGHTUP gives kind 1, x 1, y -1. The end row
// is known by kind 0, so a new effect needs another kind.
const CEffectName s_Effects[] = {
    {1, 1, 0, "SLIDERIGHT"}, {1, -1, 0, "SLIDELEFT"}, {1, 0, -1, "SLIDEUP"}, {1, 0, 1, "SLIDEDOWN"},
    {1, 1, -1, "SLIDERIGHTUP"}, {1, -1, -1, "SLIDELEFTUP"}, {1, 1, 1, "SLIDERIGHTDOWN"},
    {1, -1, 1, "SLIDELEFTDOWN"}, {3, 1, 0, "FADEIN"}, {3, -1, 0, "FADEOUT"}, {7, 0, 0, "REMOVE"},
    {5, 0, 0, "MOVE"}, {0, 0, 0, ""},
};

}  // namespace

// Keywords are unique, so a search of the table sorted by text finds what a
// front-to-back search would, in nine comparisons instead of a hundred.
namespace {

// Sorts pointers instead of the rows, so the table keeps the order that the lookups by position
// show.
struct CKeywordIndex {
    const CKeyword *m_Rows[MENU_KEYWORD_COUNT];
    CKeywordIndex()
    {
        // The end row is left out, so a search can never land on its empty text.
        for (int i = 0; i < MENU_KEYWORD_COUNT; ++i)
            m_Rows[i] = &s_Keywords[i];
        // The order must be the one the search in LookupKeyword compares by, plain strcmp;
        // changing one without the other makes the binary search miss words that are there.
        std::sort(m_Rows, m_Rows + MENU_KEYWORD_COUNT,
                  [](const CKeyword *a, const CKeyword *b) { return strcmp(a->m_Text, b->m_Text) < 0; });
    }
};

}  // namespace

// The match is exact and case-sensitive: "IF" gives 17, "if" gives -1.
int LookupKeyword(const char *keyword)
{
    if (keyword == nullptr)
        return -1;
    // Built and sorted on the first call, then kept. The keyword rows hold only constants, so they
    // are ready even when that call comes from another static object's constructor.
    static const CKeywordIndex index;
    const CKeyword *const *end = index.m_Rows + MENU_KEYWORD_COUNT;
    const CKeyword *const *found = std::lower_bound(
        index.m_Rows, end, keyword, [](const CKeyword *row, const char *text) { return strcmp(row->m_Text, text) < 0; });
    // The search gives the first row not less than the keyword, which need not be equal: "IFX"
    // lands on IMAGE and is refused here. A word after ZWRITEON, such as "ZZ", gives the end,
    // which must be tested before it is read.
    if (found != end && strcmp((*found)->m_Text, keyword) == 0)
        return (*found)->m_Token;
    return -1;
}

// Tells whether a statement starts a block of its own. IF, FOR and SWITCH give false here although
// they have closing words too.
bool OpensABlock(int token)
{
    switch (token) {
    case TOKEN_MENU:
    case TOKEN_DIALOG:
    case TOKEN_OBJECT:
    case TOKEN_COMPONENT:
    case TOKEN_ONRENDERBEGIN:
    case TOKEN_ONRENDEREND:
    case TOKEN_ONCIRCLE:
    case TOKEN_ONSQUARE: return true;
    // Counts on the handler words having neighbouring tokens, ONUP 40 to ONDIALOGCANCEL 57 in the
    // table: ONPROCESS (53) is inside, TEXT (58) is not. The four later handlers, 177 to 180, lie
    // outside the range and so have their own cases. A word that opens no block must not get a
    // token within it.
    default: return token >= TOKEN_ONUP && token <= TOKEN_ONDIALOGCANCEL;
    }
}

// Only reports; the caller does the closing. A null owner is allowed, but the other three strings
// go to the format as they are and must not be null, which matters when one comes from
// GetKeywordName.
void TraceLostEnd(const char *owner, const char *lost, const char *next, const char *closed)
{
    Trace(-1, TRACE_MENUS, "%s: %s lost before %s, %s closed there\n", owner != nullptr ? owner : "(unnamed)", lost,
          next, closed);
}

// Walks front to back, since the sorted index is ordered by text and no help for a token. Null for
// a token without a word, such as 10.
const char *GetKeywordName(int token)
{
    // The end test comes before the comparison, so asking for -1 gives null and not the end row's
    // empty text.
    for (const CKeyword *row = s_Keywords; row->m_Token != -1; ++row)
        if (row->m_Token == token)
            return row->m_Text;
    return nullptr;
}

int LookupObjectType(const char *name)
{
    if (name != nullptr)
        for (const CObjectType *row = s_ObjectTypes; row->m_Type != 0; ++row)
            if (strcmp(row->m_Name, name) == 0)
                return row->m_Type;
    // Reached for a null name as well as for one no row holds, so both are traced and both give 0.
    Trace(0, TRACE_MENUS, "UNKNOWN OBJECT %s\n", name != nullptr ? name : "(null)");
    return 0;
}

// The three results are cleared first, so a null or unknown name leaves kind 0. Test the kind to
// see a miss: REMOVE and MOVE also have x and y 0. Unlike an unknown object type, a miss is not
// traced. The result pointers must not be null.
void LookupEffect(const char *name, int *kind, int *x, int *y)
{
    *kind = 0;
    *x = 0;
    *y = 0;
    if (name == nullptr)
        return;
    for (const CEffectName *row = s_Effects; row->m_Kind != 0; ++row) {
        if (strcmp(row->m_Name, name) == 0) {
            *kind = row->m_Kind;
            *x = row->m_X;
            *y = row->m_Y;
            return;
        }
    }
}

// The index is a table position, not a token: index 10 is SET, whose token is 12. The end row lies
// outside the range.
const char *GetKeywordAt(int index)
{
    return index >= 0 && index < MENU_KEYWORD_COUNT ? s_Keywords[index].m_Text : nullptr;
}

// Goes with GetKeywordAt for the same index; -1 out of range, which no keyword has.
int GetKeywordTokenAt(int index)
{
    return index >= 0 && index < MENU_KEYWORD_COUNT ? s_Keywords[index].m_Token : -1;
}

// The object table takes its size from its rows, so the compiler does not check
// MENU_OBJECT_TYPE_COUNT against it. The count must be that of the named rows, without the end
// row, or this range test lets wrong positions through.
const char *GetObjectTypeNameAt(int index)
{
    return index >= 0 && index < MENU_OBJECT_TYPE_COUNT ? s_ObjectTypes[index].m_Name : nullptr;
}

// Takes a table position, not a type: index 0 is TEXT and gives 1003. Out of range gives 0, as for
// an unknown name.
int GetObjectTypeAt(int index)
{
    return index >= 0 && index < MENU_OBJECT_TYPE_COUNT ? s_ObjectTypes[index].m_Type : 0;
}

namespace {

// Tokens run from 0 to 268; object types from 1 to 31 and 1003 to 1009.
constexpr int kTokenSlots = 272;
// Counters are indexed by the type itself, so the size must exceed the highest type, 1009; the
// slots between 31 and 1003 stay unused.
constexpr int kTypeSlots = 1016;
long s_KeywordRuns[kTokenSlots];
long s_ObjectDraws[kTypeSlots];
bool s_Deferred = false;

}  // namespace

// Numbers outside the counters are ignored, so the -1 of an unknown keyword can be passed without
// a check. A new token of 272 or more would go uncounted until kTokenSlots grows.
void CountMenuKeywordRun(int token)
{
    if (token >= 0 && token < kTokenSlots)
        ++s_KeywordRuns[token];
}

long GetMenuKeywordRuns(int token)
{
    return token >= 0 && token < kTokenSlots ? s_KeywordRuns[token] : 0;
}

// Takes the object type, not its table position. Type 0, the unknown object, is left out.
void CountMenuObjectDrawn(int type)
{
    if (type > 0 && type < kTypeSlots)
        ++s_ObjectDraws[type];
}

long GetMenuObjectDraws(int type)
{
    return type > 0 && type < kTypeSlots ? s_ObjectDraws[type] : 0;
}

// Clears the deferred mark along with the counts, so a mark set before the reset is not taken
// after it.
void ResetMenuRunCounts()
{
    for (long &count : s_KeywordRuns)
        count = 0;
    for (long &count : s_ObjectDraws)
        count = 0;
    s_Deferred = false;
}

// Sets a single mark, not a count: several calls before the next TakeMenuStatementDeferred are
// reported as one.
void NoteMenuStatementDeferred()
{
    s_Deferred = true;
}

// Reading uses up the mark: after one note the first call gives true and the next false, until
// another note. Two readers would therefore take it from each other.
bool TakeMenuStatementDeferred()
{
    bool deferred = s_Deferred;
    s_Deferred = false;
    return deferred;
}
