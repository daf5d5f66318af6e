// LoadPlayerInfo: the roster file. Values are gathered between NEWPLAYER and
// ENDPLAYER and stored into the player's record at ENDPLAYER; a value a player
// does not give keeps what the previous player had, except the head models,
// head scale and offset, strengths and surfaces, which every player starts
// afresh. NUMPLAYERS sizes the roster (at most PLAYER_ROSTER_MAX); players
// beyond it are skipped to their ENDPLAYER.
#include "PlayerInfo.h"

#include "Script.h"
#include "trace.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Ids that ReadKeyword returns and the switch in LoadPlayerInfo acts on. DMHEAD0 to DMHEAD7 take
// eight consecutive ids, because the code turns an id into a head name index by subtracting
// KW_DMHEAD0.
enum Keyword {
    KW_WALKINGSPEED, KW_RUNNINGSPEED, KW_MAXIMUMSPEED, KW_NUMPLAYERS, KW_NEWPLAYER, KW_ENDPLAYER, KW_NAME,
    KW_SHORTNAME, KW_COUNTRY, KW_HOMETOWN, KW_YEAR, KW_SERVESPEED, KW_HEIGHT, KW_SURFACE, KW_RANK, KW_STRENGTH,
    KW_MODELLOW, KW_MODELMED, KW_MODELHIGH, KW_TEXDICT, KW_VSCALE, KW_HSCALE, KW_STAMINA, KW_POWER, KW_SPEED,
    KW_TEMPER, KW_DOUBLES, KW_SERVE, KW_SMASH, KW_LOB, KW_TOPSPIN, KW_SLICE, KW_VOLLEY, KW_DROPSHOT, KW_FLAT,
    KW_FOREHAND, KW_BACKHAND, KW_DOUBLEBACK, KW_CLAY, KW_GRASS, KW_HARD, KW_CARPET, KW_FSHORTS, KW_BSHORTS,
    KW_ARM, KW_LEG, KW_HAND, KW_SHOE, KW_BSHIRT, KW_FSHIRT, KW_HAIR, KW_FACE, KW_TEETH, KW_TUFT, KW_NECK,
    KW_DMHEAD, KW_DMHEADLOW, KW_DMHEAD0, KW_DMHEAD7 = KW_DMHEAD0 + 7, KW_DMSCALE, KW_DMOFFSET,
};

// The null text ends the table: KeywordText stops there, so new entries go before it.
const CScriptKeyword PlayersInfKeywords[] = {
    {KW_WALKINGSPEED, "WALKINGSPEED"}, {KW_RUNNINGSPEED, "RUNNINGSPEED"}, {KW_MAXIMUMSPEED, "MAXIMUMSPEED"},
    {KW_NUMPLAYERS, "NUMPLAYERS"}, {KW_NEWPLAYER, "NEWPLAYER"}, {KW_ENDPLAYER, "ENDPLAYER"}, {KW_NAME, "NAME"},
    {KW_SHORTNAME, "SHORTNAME"}, {KW_COUNTRY, "COUNTRY"}, {KW_HOMETOWN, "HOMETOWN"}, {KW_YEAR, "YEAR"},
    {KW_SERVESPEED, "SERVESPEED"}, {KW_HEIGHT, "HEIGHT"}, {KW_SURFACE, "SURFACE"}, {KW_RANK, "RANK"},
    {KW_STRENGTH, "STRENGTH"}, {KW_MODELLOW, "MODELLOW"}, {KW_MODELMED, "MODELMED"}, {KW_MODELHIGH, "MODELHIGH"},
    {KW_TEXDICT, "TEXDICT"}, {KW_VSCALE, "VSCALE"}, {KW_HSCALE, "HSCALE"}, {KW_STAMINA, "STAMINA"},
    {KW_POWER, "POWER"}, {KW_SPEED, "SPEED"}, {KW_TEMPER, "TEMPER"}, {KW_DOUBLES, "DOUBLES"}, {KW_SERVE, "SERVE"},
    {KW_SMASH, "SMASH"}, {KW_LOB, "LOB"}, {KW_TOPSPIN, "TOPSPIN"}, {KW_SLICE, "SLICE"}, {KW_VOLLEY, "VOLLEY"},
    {KW_DROPSHOT, "DROPSHOT"}, {KW_FLAT, "FLAT"}, {KW_FOREHAND, "FOREHAND"}, {KW_BACKHAND, "BACKHAND"},
    {KW_DOUBLEBACK, "DOUBLEBACK"}, {KW_CLAY, "CLAY"}, {KW_GRASS, "GRASS"}, {KW_HARD, "HARD"},
    {KW_CARPET, "CARPET"}, {KW_FSHORTS, "FSHORTS"}, {KW_BSHORTS, "BSHORTS"}, {KW_ARM, "ARM"}, {KW_LEG, "LEG"},
    {KW_HAND, "HAND"}, {KW_SHOE, "SHOE"}, {KW_BSHIRT, "BSHIRT"}, {KW_FSHIRT, "FSHIRT"}, {KW_HAIR, "HAIR"},
    {KW_FACE, "FACE"}, {KW_TEETH, "TEETH"}, {KW_TUFT, "TUFT"}, {KW_NECK, "NECK"}, {KW_DMHEAD, "DMHEAD"},
    {KW_DMHEADLOW, "DMHEADLOW"}, {KW_DMHEAD0, "DMHEAD0"}, {KW_DMHEAD0 + 1, "DMHEAD1"},
    {KW_DMHEAD0 + 2, "DMHEAD2"}, {KW_DMHEAD0 + 3, "DMHEAD3"}, {KW_DMHEAD0 + 4, "DMHEAD4"},
    {KW_DMHEAD0 + 5, "DMHEAD5"}, {KW_DMHEAD0 + 6, "DMHEAD6"}, {KW_DMHEAD7, "DMHEAD7"},
    {KW_DMSCALE, "DMSCALE"}, {KW_DMOFFSET, "DMOFFSET"}, {-1, nullptr},
};
// Breaks the build when a keyword is added or removed without this number being updated; the
// DMHEAD run counts as eight ids, 57 to 64.
static_assert(KW_DMOFFSET == 66, "the roster's keyword ids run 0 to 66");

// Words accepted after STRENGTH. Several are also keywords of the file, such as SERVE and VOLLEY;
// ReadBit keeps the two meanings apart by reading the word as a token and searching only this
// table. The ids are ORed together, so each has to be a bit of its own.
const CScriptKeyword StrengthWords[] = {
    {PLAYER_ALLROUNDER, "ALLROUNDER"}, {PLAYER_BASELINER, "BASELINER"}, {PLAYER_SERVE, "SERVE"},
    {PLAYER_VOLLEY, "VOLLEY"}, {PLAYER_FOREHAND, "FOREHAND"}, {PLAYER_BACKHAND, "BACKHAND"},
    {PLAYER_DOUBLES, "DOUBLES"}, {PLAYER_DOUBLEBACKHAND, "DOUBLEBACKHAND"}, {-1, nullptr},
};
// Words accepted after SURFACE, ORed into a mask in the same way. CLAY, GRASS, HARD and CARPET
// standing alone are attribute keywords with a number instead.
const CScriptKeyword SurfaceWords[] = {
    {PLAYER_GRASS, "GRASS"}, {PLAYER_CLAY, "CLAY"}, {PLAYER_HARD, "HARD"}, {PLAYER_CARPET, "CARPET"},
    {PLAYER_INDOOR, "INDOOR"}, {-1, nullptr},
};

// Attribute keywords and where they go.
const struct {
    // SPEED is absent from this table because its number is rescaled before it is stored;
    // LoadPlayerInfo has a case of its own for it.
    int m_Keyword;
    int m_Attribute;
} kAttributes[] = {
    {KW_VSCALE, ATTR_VSCALE},     {KW_HSCALE, ATTR_HSCALE},       {KW_STAMINA, ATTR_STAMINA},
    {KW_POWER, ATTR_POWER},       {KW_DOUBLES, ATTR_DOUBLES},     {KW_SERVE, ATTR_SERVE},
    {KW_SMASH, ATTR_SMASH},       {KW_LOB, ATTR_LOB},             {KW_TOPSPIN, ATTR_TOPSPIN},
    {KW_SLICE, ATTR_SLICE},       {KW_VOLLEY, ATTR_VOLLEY},       {KW_DROPSHOT, ATTR_DROPSHOT},
    {KW_FLAT, ATTR_FLAT},         {KW_FOREHAND, ATTR_FOREHAND},   {KW_BACKHAND, ATTR_BACKHAND},
    {KW_DOUBLEBACK, ATTR_DOUBLEBACK}, {KW_CLAY, ATTR_CLAY},       {KW_GRASS, ATTR_GRASS},
    {KW_HARD, ATTR_HARD},         {KW_CARPET, ATTR_CARPET},
};

// Body-part keywords in the dictionaries' order.
const int kBodyKeywords[CHAR_BODY_NAMES] = {KW_FSHIRT, KW_BSHIRT, KW_FSHORTS, KW_BSHORTS, KW_ARM,
                                            KW_LEG,    KW_HAND,   KW_SHOE,    KW_NECK};

using Token = char[SCRIPT_TOKEN_SIZE];

// Everything read for the player in hand.
struct PlayerValues {
    // Strings are kept at full token size here, so a long one is cut, with a report, only when it
    // is copied into the record.
    Token m_Name, m_ShortName, m_Country, m_HomeTown;
    Token m_ModelLow, m_ModelMed, m_ModelHigh, m_TexDict, m_Head, m_HeadLow;
    // Indexed like kBodyKeywords. These names carry over from player to player, unlike
    // m_HeadNames.
    Token m_Body[CHAR_BODY_NAMES];
    Token m_HeadNames[CHAR_HEAD_NAMES];
    // m_Height is in inches; m_Strengths and m_Surfaces are bit masks built up by ReadBit.
    int m_Year, m_Height, m_Rank, m_ServeSpeed, m_Strengths, m_Surfaces;
    float m_Temper, m_HeadScale;
    RwV3d m_HeadOffset;
    // Indexed by ATTR_ value. StorePlayer copies it as one block, so the record's array must have
    // the same layout and no more elements than this one.
    float m_Attributes[ATTR_COUNT];
};

// Finds a keyword's spelling for the trace messages by a linear search. An id outside the table
// gives "?" and not null, so the result can always go to a %s.
const char *KeywordText(int id)
{
    for (const CScriptKeyword *k = PlayersInfKeywords; k->m_Text != nullptr; k++) {
        if (k->m_Id == id)
            return k->m_Text;
    }
    return "?";
}

// Copies what fits of text into a field of size bytes and reports a cut.
void CopyField(char *out, size_t size, const char *text, const char *what)
{
    // The terminator needs a byte too, so a text exactly as long as the field is already cut: a
    // 16-byte field keeps 15 characters.
    if (strlen(text) >= size)
        Trace(-1, TRACE_SCRIPT, "%s \"%s\" cut to %zu characters in PLAYERS.INF\n", what, text, size - 1);
    snprintf(out, size, "%s", text);
}

// A token that must be quoted: reports an unquoted one and uses it all the same.
void ReadQuoted(CScriptReader &reader, char *out, int id)
{
    // ReadToken fills the buffer whether or not the token was quoted, so out must have room for a
    // whole Token. The return value serves only to choose whether to report.
    bool quoted = reader.ReadToken(out);
    if (quoted)
        return;
    if (id == KW_NAME || id == KW_SHORTNAME || id == KW_COUNTRY || id == KW_HOMETOWN)
        Trace(-1, TRACE_SCRIPT, "Bad %s statement\n", KeywordText(id));
    else
        Trace(-1, TRACE_SCRIPT, "Bad %s statement in PLAYERS.INF\n", KeywordText(id));
}

// Maps a string keyword to its buffer in v, or gives null when the keyword takes no string.
// LoadPlayerInfo relies on that null to go on to the attribute table, so a new string keyword must
// be added here.
char *QuotedTarget(PlayerValues &v, int id)
{
    switch (id) {
    case KW_NAME: return v.m_Name;
    case KW_SHORTNAME: return v.m_ShortName;
    case KW_COUNTRY: return v.m_Country;
    case KW_HOMETOWN: return v.m_HomeTown;
    case KW_MODELLOW: return v.m_ModelLow;
    case KW_MODELMED: return v.m_ModelMed;
    case KW_MODELHIGH: return v.m_ModelHigh;
    case KW_TEXDICT: return v.m_TexDict;
    case KW_DMHEAD: return v.m_Head;
    case KW_DMHEADLOW: return v.m_HeadLow;
    default: break;
    }
    for (int i = 0; i < CHAR_BODY_NAMES; i++) {
        if (kBodyKeywords[i] == id)
            return v.m_Body[i];
    }
    // DMHEAD3, for example, gives index 3. The range must fit m_HeadNames, so CHAR_HEAD_NAMES has
    // to be at least 8.
    if (id >= KW_DMHEAD0 && id <= KW_DMHEAD7)
        return v.m_HeadNames[id - KW_DMHEAD0];
    return nullptr;
}

// Resets just the values that must not pass from one player to the next. The masks need it because
// ReadBit only ever adds bits, and an empty m_HeadLow is what tells StorePlayer to derive the low
// head's name.
void BeginPlayer(PlayerValues &v)
{
    v.m_Strengths = 0;
    v.m_Surfaces = 0;
    v.m_HeadScale = 1.0f;
    v.m_HeadOffset = RwV3d{0.0f, 0.0f, 0.0f};
    v.m_Head[0] = '\0';
    v.m_HeadLow[0] = '\0';
    for (Token &name : v.m_HeadNames)
        name[0] = '\0';
}

void NameDictionaries(CPlayerInfo &p, const PlayerValues &v, const char *directory)
{
    // One byte more than a token, so that the appended "l" fits even after a name of full length.
    char lowName[SCRIPT_TOKEN_SIZE + 1];
    snprintf(lowName, sizeof(lowName), "%sl", v.m_TexDict);
    p.GetLowDictionary()->SetName(lowName, directory);
    p.GetDictionary()->SetName(v.m_TexDict, directory);
    // Both dictionaries get the same texture names, so a name that is too long is reported twice
    // for each player.
    for (CCharTexDictionary *d : {p.GetLowDictionary(), p.GetDictionary()}) {
        for (int i = 0; i < CHAR_BODY_NAMES; i++) {
            if (strlen(v.m_Body[i]) >= CHAR_TEXTURE_NAME_SIZE)
                Trace(-1, TRACE_SCRIPT, "%s \"%s\" cut to %d characters in PLAYERS.INF\n",
                      KeywordText(kBodyKeywords[i]), v.m_Body[i], CHAR_TEXTURE_NAME_SIZE - 1);
            d->SetBodyTextureName(i, v.m_Body[i]);
        }
        for (int i = 0; i < CHAR_HEAD_NAMES; i++) {
            if (strlen(v.m_HeadNames[i]) >= CHAR_TEXTURE_NAME_SIZE)
                Trace(-1, TRACE_SCRIPT, "%s \"%s\" cut to %d characters in PLAYERS.INF\n",
                      KeywordText(KW_DMHEAD0 + i), v.m_HeadNames[i], CHAR_TEXTURE_NAME_SIZE - 1);
            d->SetHeadTextureName(i, v.m_HeadNames[i]);
        }
    }
}

// Copies the gathered values into the roster record. v is left unchanged, which is how a value the
// next player omits comes to repeat this player's.
void StorePlayer(CPlayerInfo &p, const PlayerValues &v, const char *directory)
{
    CopyField(p.m_Name, sizeof(p.m_Name), v.m_Name, "NAME");
    CopyField(p.m_ShortName, sizeof(p.m_ShortName), v.m_ShortName, "SHORTNAME");
    CopyField(p.m_Country, sizeof(p.m_Country), v.m_Country, "COUNTRY");
    CopyField(p.m_HomeTown, sizeof(p.m_HomeTown), v.m_HomeTown, "HOMETOWN");
    p.m_Year = v.m_Year;
    p.m_Height = v.m_Height;
    p.m_Rank = v.m_Rank;
    p.m_ServeSpeed = v.m_ServeSpeed;
    p.m_Strengths = v.m_Strengths;
    p.m_Surfaces = v.m_Surfaces;
    p.m_Temper = v.m_Temper;
    CopyField(p.m_ModelLow, sizeof(p.m_ModelLow), v.m_ModelLow, "MODELLOW");
    CopyField(p.m_ModelMed, sizeof(p.m_ModelMed), v.m_ModelMed, "MODELMED");
    CopyField(p.m_ModelHigh, sizeof(p.m_ModelHigh), v.m_ModelHigh, "MODELHIGH");
    CopyField(p.m_HeadModel, sizeof(p.m_HeadModel), v.m_Head, "DMHEAD");
    // A DMHEADLOW given for this player wins; otherwise the name is made from DMHEAD.
    if (v.m_HeadLow[0] != '\0') {
        CopyField(p.m_HeadModelLow, sizeof(p.m_HeadModelLow), v.m_HeadLow, "DMHEADLOW");
    } else {
        // The low model is the head's name with "l" appended, or for a name of
        // eight or more characters its first seven and "l": never over eight.
        size_t keep = strnlen(v.m_Head, 8);
        // An eight-character name also loses its last character to make room: HEADMODE becomes
        // HEADMODl, while HEAD becomes HEADl. The longest result takes nine bytes with its
        // terminator, which m_HeadModelLow must hold.
        keep = keep >= 8 ? 7 : keep;
        memcpy(p.m_HeadModelLow, v.m_Head, keep);
        p.m_HeadModelLow[keep] = 'l';
        p.m_HeadModelLow[keep + 1] = '\0';
    }
    p.m_HeadScale = v.m_HeadScale;
    p.m_HeadOffset = v.m_HeadOffset;
    memcpy(p.m_Attributes, v.m_Attributes, sizeof(p.m_Attributes));
    NameDictionaries(p, v, directory);
}

// The data directory when path is "<directory>\SCRIPTS\PLAYERS.INF" (any case), else null.
const char *DictionaryDirectory(const char *path, char *out, size_t size)
{
    // Only backslash paths match. C:\TENNIS\SCRIPTS\PLAYERS.INF gives C:\TENNIS, without a closing
    // backslash. The result points into the caller's buffer, which must outlive its use.
    static const char tail[] = "\\SCRIPTS\\PLAYERS.INF";
    size_t length = strlen(path), tailLength = sizeof(tail) - 1;
    if (length < tailLength || strcasecmp(path + length - tailLength, tail) != 0)
        return nullptr;
    snprintf(out, size, "%.*s", (int)(length - tailLength), path);
    return out;
}

// A whole-number value (truncated). Values no roster needs, beyond a million
// either way or not numbers at all, are reported and read as 0.
int ReadWhole(CScriptReader &reader, int id)
{
    float value = reader.ReadNumber();
    // A NaN fails both comparisons and so takes the reporting path. The test comes before the cast
    // because converting a float that does not fit an int is undefined. The cast drops the
    // fraction towards zero: 6.9 gives 6 and -6.9 gives -6.
    if (value > -1000000.0f && value < 1000000.0f)
        return (int)value;
    Trace(-1, TRACE_SCRIPT, "%s %g out of range in PLAYERS.INF, 0 used\n", KeywordText(id), value);
    return 0;
}

// Skips a player that does not fit, up to its ENDPLAYER.
void SkipPlayer(CScriptReader &reader)
{
    // Stopping at the end of the file as well keeps a missing ENDPLAYER from looping forever.
    for (;;) {
        int id = reader.ReadKeyword(PlayersInfKeywords);
        if (id == KW_ENDPLAYER || id == SCRIPT_KEYWORD_END)
            return;
    }
}

// Reads one word and adds its bit to the mask, so a player may repeat SURFACE or STRENGTH to
// collect several, and a repeated word changes nothing. The match is case-sensitive. An unknown
// word leaves the mask alone and is reported through unknown, a format that must contain exactly
// one %s.
void ReadBit(CScriptReader &reader, const CScriptKeyword *words, int *bits, const char *unknown)
{
    Token word;
    reader.ReadToken(word);
    for (const CScriptKeyword *w = words; w->m_Text != nullptr; w++) {
        if (strcmp(word, w->m_Text) == 0) {
            *bits |= w->m_Id;
            return;
        }
    }
    Trace(-1, TRACE_SCRIPT, unknown, word);
}

} // namespace

// Fills the roster from the file and returns how many players were begun, which can be fewer than
// the roster's size when NUMPLAYERS promises more than the file holds. Each speed is written only
// if its keyword occurs, so the caller's value otherwise stands.
int LoadPlayerInfo(const char *path, std::vector<CPlayerInfo> *roster, float *walkingSpeed, float *runningSpeed,
                   float *maximumSpeed)
{
    Trace(0, TRACE_SCRIPT, "Loading file PLAYERS.INF\n");
    CScriptReader reader;
    reader.Open(path);
    roster->clear();
    Trace(0, TRACE_SCRIPT, "Parsing PLAYERS.INF\n");

    char directoryBuffer[SCRIPT_PATH_SIZE];
    // Null when the path does not end in the expected way; it is then handed on to the
    // dictionaries as null.
    const char *directory = DictionaryDirectory(path, directoryBuffer, sizeof(directoryBuffer));
    PlayerValues v;
    // Gives the first player zeros and empty strings for whatever he omits. Clearing by memset
    // requires PlayerValues to stay plain data, without members such as std::string.
    memset(&v, 0, sizeof(v));
    // Counts players from 1, so the player in hand is at index begun - 1.
    int begun = 0;
    bool open = false; // a player was begun and not yet stored

    for (int id; (id = reader.ReadKeyword(PlayersInfKeywords)) != SCRIPT_KEYWORD_END;) {
        switch (id) {
        case KW_WALKINGSPEED: *walkingSpeed = reader.ReadNumber(); break;
        case KW_RUNNINGSPEED: *runningSpeed = reader.ReadNumber(); break;
        case KW_MAXIMUMSPEED: *maximumSpeed = reader.ReadNumber(); break;
        case KW_NUMPLAYERS: {
            float n = reader.ReadNumber();
            // Written as a negation so that a NaN is rejected along with values below 1.
            if (!(n >= 1.0f)) {
                Trace(-1, TRACE_SCRIPT, "NUMPLAYERS %g ignored in PLAYERS.INF\n", n);
                break;
            }
            // The limit is applied while n is still a float, so a huge number never reaches the
            // conversion to int.
            int count = n > (float)PLAYER_ROSTER_MAX ? PLAYER_ROSTER_MAX : (int)n;
            if (n > (float)PLAYER_ROSTER_MAX)
                Trace(-1, TRACE_SCRIPT, "NUMPLAYERS %g cut to %d in PLAYERS.INF\n", n, PLAYER_ROSTER_MAX);
            // The roster only grows: a later, smaller NUMPLAYERS is without effect, and records
            // already stored are kept. Growing may move the records, so ENDPLAYER finds its record
            // by index and no pointer is held across keywords.
            if ((size_t)count > roster->size())
                roster->resize((size_t)count); // the players read so far move along
            break;
        }
        case KW_NEWPLAYER:
            // The roster is empty until NUMPLAYERS sizes it, so that statement must come before
            // the first NEWPLAYER; players ahead of it are skipped as too many.
            if ((size_t)begun < roster->size()) {
                begun++;
                open = true;
                BeginPlayer(v);
            } else {
                Trace(-1, TRACE_SCRIPT, "Too many players in PLAYERS.INF\n");
                SkipPlayer(reader);
            }
            break;
        case KW_ENDPLAYER:
            if (open)
                StorePlayer((*roster)[(size_t)begun - 1], v, directory);
            else
                Trace(-1, TRACE_SCRIPT, "ENDPLAYER without NEWPLAYER ignored in PLAYERS.INF\n");
            open = false;
            break;
        case KW_YEAR: v.m_Year = ReadWhole(reader, id); break;
        case KW_SERVESPEED: v.m_ServeSpeed = ReadWhole(reader, id); break;
        case KW_RANK: v.m_Rank = ReadWhole(reader, id); break;
        case KW_HEIGHT: {
            // Two numbers, feet then inches, read in separate statements because their order
            // matters: 6 1 is stored as 6 * 12 + 1 = 73.
            int feet = ReadWhole(reader, id);
            int inches = ReadWhole(reader, id);
            v.m_Height = feet * 12 + inches;
            break;
        }
        case KW_SURFACE: ReadBit(reader, SurfaceWords, &v.m_Surfaces, "Unknown surface type %s\n"); break;
        case KW_STRENGTH: ReadBit(reader, StrengthWords, &v.m_Strengths, "Unknown strength %s\n"); break;
        // Halves the spread of the file's numbers and shifts them: 0.8 becomes 1.0, and 1.0
        // becomes 1.1.
        case KW_SPEED: v.m_Attributes[ATTR_SPEED] = (reader.ReadNumber() + 1.2f) / 2.0f; break;
        case KW_TEMPER: v.m_Temper = reader.ReadNumber(); break;
        case KW_DMSCALE: v.m_HeadScale = reader.ReadNumber(); break;
        case KW_DMOFFSET:
            v.m_HeadOffset.x = reader.ReadNumber();
            v.m_HeadOffset.y = reader.ReadNumber();
            v.m_HeadOffset.z = reader.ReadNumber();
            break;
        // Known words whose values are not used; listing them keeps them out of the default
        // branch.
        case KW_HAIR: case KW_FACE: case KW_TEETH: case KW_TUFT: break;
        case SCRIPT_KEYWORD_UNKNOWN: break;
        default:
            // Strings are tried first, then number attributes. An id found in neither place reads
            // nothing.
            if (char *target = QuotedTarget(v, id)) {
                ReadQuoted(reader, target, id);
                break;
            }
            for (const auto &a : kAttributes) {
                if (a.m_Keyword == id)
                    v.m_Attributes[a.m_Attribute] = reader.ReadNumber();
            }
            break;
        }
    }
    reader.Close();
    Trace(0, TRACE_SCRIPT, "Finished parsing PLAYERS.INF\n");
    return begun;
}
