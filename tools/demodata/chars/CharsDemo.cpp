// The demo characters' makers. A figure is a low-poly person (CharsDemoFigure)
// skinned to the skeleton the sequences animate (56 bones for players, 34 for
// officials); each bone has a frame of its own with its id. Each sequence
// plays a motion of that skeleton (a run, a serve, a forehand ...) and a
// shot's contact offset is where the pose puts the racket's centre at
// contact. The character files are filled through CCharFile's registry,
// character and sequence operations and written with its chunk writers.
#include "CharsDemo.h"
#include "CharsDemoFigure.h"
#include "ScriptsDemo.h"
#include "CharsDemoKits.h"
#include "CharsDemoTowns.h"

#include "CameraDemo.h"
#include "CharFile.h"
#include "PlayerSequence.h"
#include "PlayerTablesDemo.h"
#include "rpskin.h"
#include "rtanim.h"
#include "stdkey.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

const int kDemoFigureBoneIds[11] = {1000, 1001, 1004, 1005, 1024, 1040, 1045, 1058, 1061, 1078, 1095};

namespace {

using Bytes = std::vector<uint8_t>;

struct Figure {
    const char *name;    // registry and character name; file name + ".dff"
    int nodes;           // 34 or 56
    float height, build; // metres, girth
    int sides;           // of each limb's tube
    bool kit;            // materials carry the body-part textures
    int cloth;           // official: which cloth (kOfficialCloths), -1 for a player or a shadow
    bool silhouette;     // a shadow copy's figure (CDemoFigureStyle::m_Silhouette)
    float chair = 0.0f;  // the high chair the figure sits on (CDemoFigureStyle::m_ChairDrop), 0 for none
};

// A character file's shadow copy is its character "shadow" (else a clone of
// each character's own figure): the officials' files share "shadow"; the
// players' file has its own, "plshadow", the players' skeleton and height
// with a girth between the two bodies'. Either draws into a shadow raster at
// once with positions only, fewer vertices than a clone of a body.
const Figure kFigures[] = {
    {"plbodyA", 56, 1.9f, 1.0f, 8, true, -1, false},   {"plbodyB", 56, 1.9f, 1.12f, 8, true, -1, false},
    // The umpire sits on his high chair beside the net, placed as high above
    // the ground as its legs reach.
    {"umpire", 34, 1.7f, 1.1f, 8, false, 0, false, kDemoUmpireChairDrop},
    {"umpire_low", 34, 1.7f, 1.1f, 6, false, 0, false, kDemoUmpireChairDrop},
    {"LJ", 34, 1.75f, 1.0f, 6, false, 1, false},       {"LJhigh", 34, 1.75f, 1.0f, 8, false, 1, false},
    {"bb", 34, 1.4f, 0.85f, 6, false, 2, false},       {"shadow", 34, 1.72f, 1.0f, 6, false, -1, true},
    {"plshadow", 56, 1.9f, 1.06f, 8, false, -1, true},
};

// The body parts of a kit, in the order of the dictionaries' nine names.
const char *const kKitParts[9] = {"FSHIRT", "BSHIRT", "FSHORTS", "BSHORTS", "ARM", "LEG", "HAND", "SHOE", "NECK"};
constexpr int kKits = 8;

struct Official {
    const char *file;
    std::vector<const char *> figures;
    std::vector<const char *> sequences;
    bool seated = false; // every sequence sits (the umpire on the chair his figure carries)
};

const Official kOfficials[] = {
    {"Umpire.chr",
     {"umpire", "umpire_low", "shadow"},
     {"quietplease", "readscrore", "right2left", "whingeleft", "whingeright", "ump-thoughtful", "ump-rubhead",
      "ump-sketch", "ump-stretch", "ump-foldarms"},
     true},
    {"LinesMen.chr",
     {"LJ", "LJhigh", "shadow"},
     {"LJ - bend down, get up", "LJ - step left", "LJ - step right", "LJ - bend down", "linesit", "lineleft",
      "linerite", "lj - scratchlegs", "lj - scratchlegs2", "lj - stretch", "lj - rubthighs"}},
    {"BallBoy.chr", {"bb", "shadow"}, {"bb-fidget", "bb-scratchass", "bb-rubhead", "bb-scratch", "bb-stand", "bb - run"}},
};

// The players' starter set: name, bones, duration.
struct Move {
    const char *name;
    int bones;
    float duration;
};
const Move kMoves[] = {
    {"idle", 56, 2.0f},
    {"run", 56, 0.8f},
    {"forehand", 56, 1.2f},
    {"serve", 56, 2.4f},
    {"345 - sidesteps right", 56, 0.6f},
    {"346 - sidesteps left", 56, 0.6f},
    {"approach", 56, 1.5f},
    {"blink", 8, 0.5f},
};

// The side steps carry the player square to the net, across the court: the
// game points their movement along the player's facing and each record says
// which way of it the feet go (x is the figure's left). One cycle is a step
// out and the other foot brought after it.
constexpr float kSideStepStride = 1.0f;

// Animation files are numbered in order over every character file.
std::string AnimationName(int index)
{
    char name[32];
    snprintf(name, sizeof(name), "ANIM%d\\M%03d.ANM", index / 15, index + 1);
    return name;
}

Bytes Drain(RwStream *stream)
{
    RwMemory memory = {};
    if (!RwStreamClose(stream, &memory))
        return {};
    Bytes bytes(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    return bytes;
}

RwStream *OpenWriter()
{
    static RwMemory none;
    none = RwMemory{nullptr, 0};
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
}

// The officials' cloth: shirt, trousers (shorts for the ball boys), skin and
// shoes in the quarters of one picture, read from the arena folder the court
// gives as their texture directory.
struct OfficialCloth {
    const char *texture;
    RwRGBA colour[4];
};
const OfficialCloth kOfficialCloths[] = {
    {"ump_cloth", {{34, 44, 86, 255}, {120, 120, 128, 255}, {214, 164, 126, 255}, {36, 30, 28, 255}}},
    {"lj_cloth", {{128, 34, 44, 255}, {222, 212, 190, 255}, {214, 164, 126, 255}, {36, 30, 28, 255}}},
    {"bb_cloth", {{46, 130, 70, 255}, {24, 70, 40, 255}, {176, 120, 84, 255}, {230, 230, 230, 255}}},
};

// The figure's bytes; the clump itself is handed to *keep (the caller destroys it).
Bytes FigureBytes(const Figure &f, RpClump **keep)
{
    CDemoFigureStyle style = {};
    style.m_Nodes = f.nodes;
    style.m_Height = f.height;
    style.m_Build = f.build;
    style.m_Sides = f.sides;
    style.m_Kit = f.kit;
    style.m_Silhouette = f.silhouette;
    style.m_ChairDrop = f.chair;
    // The shadow copy only casts a silhouette: plain grey, no pictures.
    if (!f.kit) {
        style.m_Cloth = f.cloth >= 0 ? kOfficialCloths[f.cloth].texture : nullptr;
        style.m_Colour = f.cloth >= 0 ? RwRGBA{255, 255, 255, 255} : RwRGBA{128, 128, 128, 255};
    }
    RpClump *clump = DemoFigureClump(style);
    *keep = clump;
    if (clump == nullptr || RpClumpGetNumAtomics(clump) != 1)
        return {};
    RwStream *stream = OpenWriter();
    if (stream == nullptr)
        return {};
    if (RpClumpStreamWrite(clump, stream) != nullptr)
        return Drain(stream);
    Drain(stream);
    return {};
}

// A sequence's animation: its motion on the skeleton of that many bones, on a
// figure of that height.
Bytes AnimationBytes(const CDemoMotion &motion, int bones, float height)
{
    return DemoMotionBytes(motion, bones, height);
}

// A character file's clump registry: each character by its name, drawn by the
// figure of the same name unless figureOf names another.
CClumpData *Registry(const std::vector<const char *> &figures, const std::map<std::string, RpClump *> &models,
                     const std::map<std::string, std::string> &figureOf = {})
{
    auto *entries = new CClumpData[figures.size()];
    for (size_t i = 0; i < figures.size(); i++) {
        auto renamed = figureOf.find(figures[i]);
        const std::string figureName = renamed != figureOf.end() ? renamed->second : std::string(figures[i]);
        snprintf(entries[i].m_Name, sizeof(entries[i].m_Name), "%s", figures[i]);
        snprintf(entries[i].m_File, sizeof(entries[i].m_File), "%s.dff", figureName.c_str());
        auto model = models.find(figureName);
        entries[i].m_pClump = model != models.end() && model->second != nullptr ? RpClumpClone(model->second) : nullptr;
        const Figure *figure = nullptr;
        for (const Figure &f : kFigures)
            if (figureName == f.name)
                figure = &f;
        if (figure != nullptr && figure->kit) {
            // The figure's one material takes the kit's front shirt picture (kind 2), the kit picture.
            entries[i].m_nTextureSlots = 1;
            entries[i].m_TextureSlots[0] = 2;
        }
    }
    return entries;
}

CSequenceData Sequence(const char *name, float duration, int animation)
{
    CSequenceData s;
    snprintf(s.m_Name, sizeof(s.m_Name), "%s", name);
    snprintf(s.m_SourcePath, sizeof(s.m_SourcePath), "demo\\%s.anm", name);
    snprintf(s.m_File, sizeof(s.m_File), "%s", AnimationName(animation).c_str());
    s.m_Duration = s.m_EndTime = duration;
    s.m_EventTimes[0] = duration / 2;
    s.m_MoveDirection = RwV3d{0.0f, 0.0f, 1.0f};
    return s;
}

// A shot's first event mark ends its backswing: the player's automatic
// backswing plays the sequence up to it before the shot is due, and the swing
// from it to the contact fills the time left. A mark at or after the contact
// leaves no swing, and the shot is refused; such a shot's backswing takes the
// first three fifths of the way to the contact.
constexpr float kBackswingShare = 0.6f;

void Append(CCharFile &file, CSequenceData record)
{
    const float contact = record.m_Shot.m_ContactTime;
    if (record.m_type == AT_SHOT && contact > 0.0f &&
        !(record.m_EventTimes[0] > 0.0f && record.m_EventTimes[0] < contact))
        record.m_EventTimes[0] = kBackswingShare * contact;
    int i = file.AddCloneSequence(&record, nullptr);
    if (CSequenceData *s = file.GetSequence(i))
        s->m_bClone = record.m_bClone;
}

Bytes WriteCharFile(CCharFile &file)
{
    RwStream *stream = OpenWriter();
    if (stream == nullptr)
        return {};
    bool ok = file.WriteVersionChunk(stream) && file.WriteClumpChunk(stream) && file.WriteCharacterChunk(stream) &&
              file.WriteSequenceChunk(stream);
    Bytes bytes = Drain(stream);
    return ok ? bytes : Bytes();
}

// A 16 x 16 24-bit BMP whose pixel at (x, y), top row first, is colour(x, y).
template <typename Colour> Bytes Bmp16(Colour colour)
{
    const int w = 16, h = 16, row = w * 3, size = 54 + row * h;
    Bytes b(54, 0);
    auto put32 = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, (uint32_t)size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, (uint32_t)(row * h));
    // The file's rows run from the bottom up.
    for (int y = h - 1; y >= 0; y--)
        for (int x = 0; x < w; x++) {
            const RwRGBA c = colour(x, y);
            b.push_back(c.blue);
            b.push_back(c.green);
            b.push_back(c.red);
        }
    return b;
}

// The kit picture: each kit part's colour in its cell (DemoKitCell), read by
// the figure's vertices at the cells' middles (DemoKitPartUv).
RwRGBA KitColour(int kit, int part);
Bytes KitAtlasPicture(int kit)
{
    return Bmp16([kit](int x, int y) { return KitColour(kit, DemoKitCell(x, y)); });
}
std::vector<RwRGBA> KitAtlasTexels(int kit)
{
    std::vector<RwRGBA> texels;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            texels.push_back(KitColour(kit, DemoKitCell(x, y)));
    return texels;
}

// A 24-bit BMP of one colour with a darker border.
Bytes KitPicture(RwRGBA colour)
{
    return Bmp16([colour](int x, int y) {
        const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
        return edge ? RwRGBA{(RwUInt8)(colour.red / 2), (RwUInt8)(colour.green / 2), (RwUInt8)(colour.blue / 2), 255}
                    : colour;
    });
}

// An official's cloth: four colours in the picture's quarters, each quarter
// plain to its edges so that no filtering at its middle reaches another
// (shirt top left, trousers top right, skin bottom left, shoes bottom right,
// as DemoClothQuarterUv reads them).
Bytes ClothPicture(const RwRGBA (&colours)[4])
{
    return Bmp16([&colours](int x, int y) { return colours[(y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0)]; });
}

// The files of a kit's dictionaries as the roster names them: chars\kit<k>.txd and,
// for low detail, chars\kit<k>l.txd.
std::vector<std::string> KitDictionaryNames(int kit)
{
    const std::string base = "chars\\kit" + std::to_string(kit + 1);
    return {base + ".txd", base + "l.txd"};
}

// Where the racket's centre stands at the contact of a shot playing that
// motion, relative to the character: where the shot search must bring the ball.
RwV3d ContactOffset(const CDemoMotion &motion)
{
    return DemoMotionRacketCentre(motion, kDemoPlayerHeight, motion.m_Contact * motion.m_Duration);
}

// A kit part's colour (parts in the dictionaries' order: front and back
// shirt, front and back shorts, arm, leg, hand, shoe, neck): the kit's shirt
// and shorts, the player's skin on arms, legs, hands and neck, and shoes.
RwRGBA KitColour(int kit, int part)
{
    static const RwRGBA shirts[kKits] = {{206, 40, 44, 255},  {40, 84, 200, 255},  {36, 150, 72, 255},
                                         {236, 204, 40, 255}, {238, 238, 238, 255}, {120, 52, 160, 255},
                                         {236, 122, 30, 255}, {40, 170, 190, 255}};
    static const RwRGBA shorts[kKits] = {{240, 240, 240, 255}, {28, 36, 80, 255}, {240, 240, 240, 255},
                                         {30, 30, 34, 255},    {28, 36, 80, 255}, {240, 240, 240, 255},
                                         {30, 30, 34, 255},    {240, 240, 240, 255}};
    static const RwRGBA skins[kKits] = {{232, 190, 160, 255}, {196, 140, 100, 255}, {140, 86, 56, 255},
                                        {224, 172, 140, 255}, {178, 120, 84, 255},  {104, 66, 44, 255},
                                        {240, 204, 178, 255}, {160, 106, 70, 255}};
    switch (part) {
    case 0: return shirts[kit];
    case 1: return RwRGBA{(RwUInt8)(shirts[kit].red * 7 / 8), (RwUInt8)(shirts[kit].green * 7 / 8),
                          (RwUInt8)(shirts[kit].blue * 7 / 8), 255};
    case 2:
    case 3: return shorts[kit];
    case 7: return kit % 2 == 0 ? RwRGBA{236, 236, 236, 255} : RwRGBA{50, 50, 56, 255};
    default: return skins[kit];
    }
}

// The hair on the crown and down the back of kit k's head.
RwRGBA HairColour(int kit)
{
    static const RwRGBA hair[4] = {{60, 40, 26, 255}, {24, 20, 18, 255}, {150, 110, 60, 255}, {90, 56, 30, 255}};
    return hair[kit % 4];
}

} // namespace

std::string DemoHeadName(int kit, bool low)
{
    std::string name = low ? kDemoHeadModelLow : kDemoHeadModel;
    return kit <= 0 ? name : name + std::to_string(kit + 1);
}

std::string DemoFaceName(int kit)
{
    return kit <= 0 ? std::string(kDemoHeadTexture) : std::string(kDemoHeadTexture) + std::to_string(kit + 1);
}

RwRGBA DemoPlayerKitColour(int p, int part)
{
    return KitColour(((p % kKits) + kKits) % kKits, part < 0 || part > 8 ? 0 : part);
}

RwRGBA DemoPlayerHairColour(int p) { return HairColour(((p % kKits) + kKits) % kKits); }

namespace {

const char *const kStrokeRatings[] = {"DOUBLES", "SERVE",    "SMASH", "LOB",      "TOPSPIN",    "SLICE",
                                      "VOLLEY",  "DROPSHOT", "FLAT",  "FOREHAND", "BACKHAND",   "DOUBLEBACK",
                                      "CLAY",    "GRASS",    "HARD",  "CARPET"};

std::string Roster()
{
    static const char *const surfaces[4] = {"GRASS", "CLAY", "HARD", "CARPET"};
    static const char *const strengths[4] = {"BASELINER", "SERVE", "VOLLEY", "ALLROUNDER"};
    std::string text = "WALKINGSPEED 1.5\nRUNNINGSPEED 3\nMAXIMUMSPEED 4.25\nNUMPLAYERS 32\n";
    char line[160];
    for (int p = 0; p < kDemoRosterPlayers; p++) {
        const char *model = p % 2 == 0 ? "plbodyA" : "plbodyB";
        int kit = p % kKits;
        text += "NEWPLAYER\n";
        snprintf(line, sizeof(line), "  NAME \"%s\"\n  SHORTNAME \"%s\"\n", DemoRosterName(p).c_str(),
                 DemoRosterShortName(p).c_str());
        text += line;
        snprintf(line, sizeof(line), "  COUNTRY \"COUNTRY%d\"\n  HOMETOWN \"%s\"\n  YEAR %d\n", p / 2 + 1,
                 DemoRosterHomeTown(p).c_str(), 1970 + p % 12);
        text += line;
        snprintf(line, sizeof(line), "  HEIGHT %d %d\n  SPEED %.2f\n  SERVESPEED %d\n", 5 + (p % 3 == 0), (p * 5) % 12,
                 0.95 + 0.01 * (p % 10), 110 + (p * 7) % 21);
        text += line;
        snprintf(line, sizeof(line), "  POWER %.2f\n  STAMINA %.2f\n", 0.95 + 0.01 * (p % 7), 0.96 + 0.01 * (p % 5));
        text += line;
        // The stroke, surface and doubles ratings: every one around 1, as the
        // hit multiplies a shot's power by several of them and the serve's aim
        // by the serve's. A player's strength is a little above the rest.
        const int strength = p % 4;
        for (const char *rating : kStrokeRatings) {
            const std::string name = rating;
            const bool strong = (strength == 1 && (name == "SERVE" || name == "SMASH")) ||
                                (strength == 2 && (name == "VOLLEY" || name == "DROPSHOT")) ||
                                (strength == 0 && (name == "FOREHAND" || name == "BACKHAND" || name == "TOPSPIN"));
            const bool surface = name == surfaces[p % 4];
            const double value = 0.94 + 0.01 * (double)((p * 3 + (int)name.size()) % 5) + (strong ? 0.06 : 0.0) +
                                 (surface ? 0.04 : 0.0);
            snprintf(line, sizeof(line), "  %s %.2f\n", rating, value);
            text += line;
        }
        snprintf(line, sizeof(line), "  SURFACE %s\n  STRENGTH %s\n", surfaces[p % 4], strengths[p % 4]);
        text += line;
        snprintf(line, sizeof(line), "  MODELLOW \"%s\"\n  MODELMED \"%s\"\n  MODELHIGH \"%s\"\n  TEXDICT \"kit%d\"\n",
                 model, model, model, kit + 1);
        text += line;
        for (const char *part : kKitParts) {
            snprintf(line, sizeof(line), "  %s \"%s%d\"\n", part, part, kit + 1);
            text += line;
        }
        snprintf(line, sizeof(line), "  DMHEAD \"%s\"\n  DMHEADLOW \"%s\"\n", DemoHeadName(kit, false).c_str(),
                 DemoHeadName(kit, true).c_str());
        text += line;
        text += "ENDPLAYER\n";
    }
    return text;
}

CDemoMotion OfficialMove(const std::string &name, float duration, int index)
{
    std::string lower = name;
    for (char &c : lower)
        c = (char)tolower((unsigned char)c);
    auto has = [&lower](const char *word) { return lower.find(word) != std::string::npos; };
    if (has("run"))
        return {DEMO_MOTION_RUN, duration, 0.0f, 0.0f, 0};
    if (has("bend") || has("scratchlegs") || has("rubthighs"))
        return {DEMO_MOTION_BEND, duration, 0.0f, 0.0f, has("rub") ? 1 : 0};
    if (has("rubhead"))
        return {DEMO_MOTION_GESTURE, duration, 0.0f, 0.0f, 2};
    if (has("stretch"))
        return {DEMO_MOTION_GESTURE, duration, 0.0f, 0.0f, 3};
    if (has("left") || has("quiet"))
        return {DEMO_MOTION_GESTURE, duration, 0.0f, 0.0f, 1};
    if (has("right") || has("rite"))
        return {DEMO_MOTION_GESTURE, duration, 0.0f, 0.0f, 0};
    return {DEMO_MOTION_STAND, duration, 0.0f, 0.0f, index};
}

} // namespace

CDemoMotion DemoOfficialMotion(const std::string &name, float duration, int index, bool seated)
{
    CDemoMotion motion = OfficialMove(name, duration, index);
    motion.m_Seated = seated;
    return motion;
}

namespace {

float FigureHeight(const char *name)
{
    for (const Figure &f : kFigures)
        if (strcmp(f.name, name) == 0)
            return f.height;
    return 0.0f;
}

// Moves after the starter set: one that holds its last pose, a looping path
// of its own, one with four event marks, and a serve that bounces the ball
// down once before throwing it up.
struct LaterMove {
    const char *name;
    float duration;
};
const LaterMove kLaterMoves[] = {{"hold", 1.0f}, {"circuit", 2.0f}, {"marks", 1.0f}, {"bounceserve", 2.0f}};

// The player sequences that carry the player over the court (runs, dashes,
// side steps, turns out of a run and the walks away).
bool IsDemoMovingSequence(int seq)
{
    static const int kMoving[] = {seqSTARTRUNFORWARD, seqSTOPRUNLEFT, seqSTOPRUNRIGHT, seqSTOPRUN2, seqCOMEOUTOFRUN,
                                  seqRUNROTATELEFT, seqRUNROTATERIGHT, seqRUNABOUTTURNLEFT, seqRUNABOUTTURNRIGHT,
                                  seqSPINFORWARDSTOBACKWARDS, seqSPINBACKWARDSTOFORWARDS, seqDASH, seqDASHLEFT,
                                  seqDASHRIGHT, seqRUNBACKWARDS, seqSTEPLEFT, seqSTEPRIGHT, seqWALK, seqWALKAWAY,
                                  seqWALKAWAY1, seqWALKAWAY2, seqWALKAWAY3, seqWALKAWAY4};
    for (int m : kMoving)
        if (m == seq)
            return true;
    return false;
}

void AddLaterMoves(std::map<std::string, Bytes> &files, CCharFile &players, int &animation)
{
    for (const LaterMove &m : kLaterMoves) {
        CSequenceData s = Sequence(m.name, m.duration, animation);
        const std::string move = m.name;
        if (move == "hold") {
            s.m_EndBehaviour = 1;
        } else if (move == "circuit") {
            s.m_bMoves = 1;
            s.m_bSpline = 1;
            std::string spline = "chars\\" + AnimationName(animation);
            files[spline.replace(spline.size() - 3, 3, "spl")] =
                DemoSplineChunk("circuit", {0, 0, 0, 1.0f, 0, 1.0f, 0, 0, 2.0f, -1.0f, 0, 1.0f, 0, 0, 0});
        } else if (move == "marks") {
            for (int i = 0; i < CHARFILE_EVENT_MARKS; i++)
                s.m_EventTimes[i] = 0.2f * (float)(i + 1);
        } else if (move == "bounceserve") {
            s.m_type = AT_SHOT;
            s.m_Shot.m_ContactTime = 1.6f;
            s.m_bHoldsBall = 1;
            s.m_BallWindows[0] = CBallWindow{1, 0.2f, 0.4f, {0.0f, -2.0f, 0.0f}};
            s.m_BallWindows[1] = CBallWindow{1, 0.8f, 1.0f, {0.0f, 5.0f, 0.1f}};
        }
        CDemoMotion motion = {DEMO_MOTION_IDLE, m.duration, 0.0f, 0.0f, 0};
        if (move == "circuit")
            motion.m_Kind = DEMO_MOTION_RUN;
        if (move == "bounceserve") {
            motion = {DEMO_MOTION_SERVE, m.duration, s.m_Shot.m_ContactTime / m.duration, 0.0f, 0};
            s.m_Shot.m_ContactOffset = ContactOffset(motion);
        }
        files["chars\\" + AnimationName(animation)] =
            AnimationBytes(motion, CHARFILE_PLAYER_NODES, kDemoPlayerHeight);
        Append(players, s);
        animation++;
    }
}

// Running shots, one per side: the player runs straight ahead on the
// sequence's spline (kDemoRunLength over the whole sequence) and meets the
// ball with the racket where the pose puts it at contact. The shot search
// turns the run sideways toward a wide ball.
struct RunningShot {
    const char *name;
    EDemoMotion motion;
};
const RunningShot kRunningShots[] = {{"208 - top fore mid run", DEMO_MOTION_FOREHAND},
                                     {"238 - top back mid run", DEMO_MOTION_BACKHAND}};
constexpr float kRunningShotDuration = 1.2f;
constexpr float kRunningShotContact = 0.8f;
constexpr float kDemoRunLength = 3.6f;

// Shots that meet the ball higher: the forehand's move with the grip and the
// racket bone lifted, each with its own animation. The two reaches are the
// sources of the table's other shots named "mid" and "high"; the overhead
// shots (the smashes and the serve) swing the racket above the head.
struct LiftedShot {
    const char *name;
    float lift; // m
    EDemoMotion motion;
};
const LiftedShot kLiftedShots[] = {
    {"forehand mid reach", 0.4f, DEMO_MOTION_FOREHAND}, {"forehand high reach", 0.8f, DEMO_MOTION_FOREHAND},
    {"251 - Smash", 2.0f, DEMO_MOTION_SMASH},           {"251 - smash high", 2.0f, DEMO_MOTION_SMASH},
    {"268 - serve bounce 2", 2.0f, DEMO_MOTION_SERVE},  {"backhand", 0.0f, DEMO_MOTION_BACKHAND},
};

void AddLiftedShots(std::map<std::string, Bytes> &files, CCharFile &players, int &animation)
{
    const CSequenceData forehand = *players.GetSequence(2); // a copy: appending moves the records
    const CSequenceData serve = *players.GetSequence(3);
    for (const LiftedShot &m : kLiftedShots) {
        // The serve keeps the long swing of its own move: a person's power
        // meter needs the toss's time to fill and empty before the contact.
        const CSequenceData &source = m.motion == DEMO_MOTION_SERVE ? serve : forehand;
        CSequenceData s = Sequence(m.name, source.m_Duration, animation);
        s.m_type = AT_SHOT;
        s.m_Shot = forehand.m_Shot;
        s.m_Shot.m_ContactTime = source.m_Shot.m_ContactTime;
        const CDemoMotion motion = {m.motion, source.m_Duration, source.m_Shot.m_ContactTime / source.m_Duration,
                                    m.motion == DEMO_MOTION_FOREHAND ? m.lift : 0.0f, 0};
        s.m_Shot.m_ContactOffset = ContactOffset(motion);
        files["chars\\" + AnimationName(animation)] = AnimationBytes(motion, CHARFILE_PLAYER_NODES, kDemoPlayerHeight);
        Append(players, s);
        animation++;
    }
}

// The source of a table shot's clone: overheads from the smash or the serve,
// backhands from the backhand, forehands by the height the name asks for.
const LiftedShot *CloneReach(const std::string &name)
{
    std::string lower = name;
    for (char &c : lower)
        c = (char)tolower((unsigned char)c);
    if (lower.find("smash") != std::string::npos)
        return &kLiftedShots[2];
    if (lower.find("serve") != std::string::npos)
        return &kLiftedShots[4];
    if (lower.find("back") != std::string::npos)
        return &kLiftedShots[5];
    if (lower.find("high") != std::string::npos)
        return &kLiftedShots[1];
    if (lower.find("mid") != std::string::npos)
        return &kLiftedShots[0];
    return nullptr;
}

std::string SplineName(int animation)
{
    std::string spline = "chars\\" + AnimationName(animation);
    return spline.replace(spline.size() - 3, 3, "spl");
}

void AddRunningShots(std::map<std::string, Bytes> &files, CCharFile &players, int &animation)
{
    for (const RunningShot &m : kRunningShots) {
        CSequenceData s = Sequence(m.name, kRunningShotDuration, animation);
        s.m_type = AT_SHOT;
        s.m_bMoves = 1;
        s.m_bSpline = 1;
        s.m_Shot.m_ContactTime = kRunningShotContact;
        // Variant 1: the legs run through the stroke.
        const CDemoMotion motion = {m.motion, kRunningShotDuration, kRunningShotContact / kRunningShotDuration, 0.0f, 1};
        s.m_Shot.m_ContactOffset = ContactOffset(motion);
        s.m_Shot.m_RacketAngleNormal = 10.0f;
        s.m_Shot.m_RacketAngleDrop = 35.0f;
        s.m_Shot.m_RacketAngleSlice = 20.0f;
        const float step = kDemoRunLength / 3.0f;
        files[SplineName(animation)] = DemoSplineChunk(m.name, {0, 0, 0, 0, 0, step, 0, 0, 2 * step, 0, 0, 3 * step});
        files["chars\\" + AnimationName(animation)] = AnimationBytes(motion, CHARFILE_PLAYER_NODES, kDemoPlayerHeight);
        Append(players, s);
        animation++;
    }
}

// The players' seats in the cut scenes: each sits on the arena's chair where
// the game places him, a cycle of its own that plays on for the scene.
const char *const kSeatedMoves[] = {"423 - sit in chair racket", "424 - sit in chair bag"};
constexpr float kSeatedDuration = 3.0f;

void AddSeatedMoves(std::map<std::string, Bytes> &files, CCharFile &players, int &animation)
{
    for (int variant = 0; variant < (int)std::size(kSeatedMoves); variant++) {
        CSequenceData s = Sequence(kSeatedMoves[variant], kSeatedDuration, animation);
        s.m_EndBehaviour = 1;
        const CDemoMotion motion = {DEMO_MOTION_SIT, kSeatedDuration, 0.0f, 0.0f, variant};
        files["chars\\" + AnimationName(animation)] = AnimationBytes(motion, CHARFILE_PLAYER_NODES, kDemoPlayerHeight);
        Append(players, s);
        animation++;
    }
}

std::map<std::string, Bytes> MakeAll()
{
    std::map<std::string, Bytes> files;
    std::map<std::string, RpClump *> models;
    for (const Figure &f : kFigures)
        files[std::string("CHARS\\") + f.name + ".dff"] = FigureBytes(f, &models[f.name]);

    int animation = 0;
    for (const Official &o : kOfficials) {
        CCharFile file;
        file.SetClumpRegistry((int)o.figures.size(), Registry(o.figures, models));
        for (const char *figure : o.figures)
            file.AddCharacter(figure);
        for (const char *name : o.sequences) {
            float duration = 1.0f + 0.1f * (float)(animation % 5);
            CSequenceData s = Sequence(name, duration, animation);
            if (strcmp(name, "bb - run") == 0) {
                s.m_bMoves = 1;
                s.m_Stride = 1.2f;
            }
            files["chars\\" + AnimationName(animation)] =
                AnimationBytes(DemoOfficialMotion(name, duration, animation, o.seated), CHARFILE_OFFICIAL_NODES,
                               FigureHeight(o.figures[0]));
            Append(file, s);
            animation++;
        }
        files[o.file] = WriteCharFile(file);
    }

    CCharFile players;
    players.SetClumpRegistry(3, Registry({"plbodyA", "plbodyB", "shadow"}, models, {{"shadow", "plshadow"}}));
    players.AddCharacter("plbodyA");
    players.AddCharacter("plbodyB");
    players.AddCharacter("shadow");
    int approach = -1;
    for (const Move &m : kMoves) {
        CSequenceData s = Sequence(m.name, m.duration, animation);
        const std::string move = m.name;
        CDemoMotion motion = {DEMO_MOTION_IDLE, m.duration, 0.0f, 0.0f, 0};
        if (move == "run") {
            motion.m_Kind = DEMO_MOTION_RUN;
            s.m_bMoves = 1;
            s.m_Stride = 1.5f;
            s.m_EndBehaviour = 1; // a cycle: it plays on at its end
        } else if (move == "forehand") {
            s.m_type = AT_SHOT;
            s.m_Shot.m_ContactTime = 0.4f;
            motion = {DEMO_MOTION_FOREHAND, m.duration, 0.4f / m.duration, 0.0f, 0};
            s.m_Shot.m_ContactOffset = ContactOffset(motion);
            s.m_Shot.m_RacketAngleNormal = 10.0f;
            s.m_Shot.m_RacketAngleDrop = 35.0f;
            s.m_Shot.m_RacketAngleSlice = 20.0f;
        } else if (move == "serve") {
            s.m_type = AT_SHOT;
            s.m_Shot.m_ContactTime = 1.6f;
            motion = {DEMO_MOTION_SERVE, m.duration, 1.6f / m.duration, 0.0f, 0};
            s.m_Shot.m_ContactOffset = ContactOffset(motion);
            s.m_bHoldsBall = 1;
            s.m_BallWindows[0] = CBallWindow{1, 0.5f, 0.7f, {0.0f, 4.5f, 0.1f}};
            s.m_BallWindows[1] = CBallWindow{1, 0.7f, 0.9f, {0.0f, 5.0f, 0.1f}};
        } else if (move == "345 - sidesteps right" || move == "346 - sidesteps left") {
            const bool left = move == "346 - sidesteps left";
            motion.m_Kind = DEMO_MOTION_SIDESTEP;
            motion.m_Variant = left ? 1 : 0;
            s.m_bMoves = 1;
            s.m_MoveDirection = RwV3d{left ? 1.0f : -1.0f, 0.0f, 0.0f};
            s.m_Stride = kSideStepStride;
            s.m_EndBehaviour = 1; // a cycle: it plays on at its end
        } else if (move == "approach") {
            motion.m_Kind = DEMO_MOTION_RUN;
            s.m_bMoves = 1;
            s.m_bSpline = 1;
            approach = animation;
        } else if (move == "blink") {
            motion.m_Kind = DEMO_MOTION_HEAD;
            s.m_bHeadAnim = 1;
        }
        files["chars\\" + AnimationName(animation)] = AnimationBytes(motion, m.bones, kDemoPlayerHeight);
        Append(players, s);
        animation++;
    }
    // The idle's clone: same source, same animation file.
    CSequenceData clone = *players.GetSequence(0);
    snprintf(clone.m_Name, sizeof(clone.m_Name), "idle2");
    clone.m_bClone = 1;
    Append(players, clone);
    AddLaterMoves(files, players, animation);
    AddRunningShots(files, players, animation);
    AddLiftedShots(files, players, animation);
    AddSeatedMoves(files, players, animation);
    // Every animation name of the player sequence table, as a clone of the
    // starter set's forehand or its mid or high reach (shots) or idle, so
    // that every sequence maps. The runs, steps and walks move the player:
    // they are clones of the run.
    // The game loads only the table's sequences, and a clone takes its
    // animation from a loaded sequence of the same source: a source that is
    // not in the table (the idle, the forehand, the reaches) lends its file
    // to its first table name as a record of its own, which the later ones
    // clone.
    std::set<std::string> moving;
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        if (IsDemoMovingSequence(row.m_Seq))
            moving.insert(row.m_Anim);
    std::set<int> lent;
    for (const auto &[name, shot] : DemoPlayerAnimationNames())
        if (players.FindSequence(name.c_str()) < 0) {
            const LiftedShot *reach = shot ? CloneReach(name) : nullptr;
            int source = reach != nullptr ? players.FindSequence(reach->name) : shot ? 2 : moving.count(name) ? 1 : 0;
            CSequenceData s = *players.GetSequence(source);
            const bool loaded = IsPlayerSequenceAnimation(s.m_Name);
            snprintf(s.m_Name, sizeof(s.m_Name), "%s", name.c_str());
            s.m_bClone = loaded || !lent.insert(source).second ? 1 : 0;
            Append(players, s);
        }
    std::string spline = "chars\\" + AnimationName(approach);
    spline.replace(spline.size() - 3, 3, "spl");
    files[spline] = DemoSplineChunk("approach", {0, 0, 0, 0, 0, 0.6f, 0, 0, 1.2f, 0, 0, 1.8f});
    files["Newmoves.chr"] = WriteCharFile(players);

    for (int kit = 0; kit < kKits; kit++)
        for (int part = 0; part < 9; part++)
            for (const char *detail : {"PLOW", "PHIGH"}) {
                char name[64];
                snprintf(name, sizeof(name), "TEXTURES\\%s\\%s%d.bmp", detail, kKitParts[part], kit + 1);
                files[name] = part == 0 ? KitAtlasPicture(kit) : KitPicture(KitColour(kit, part));
            }
    // The roster's TEXDICT dictionaries, full and low detail, holding the same textures.
    for (int kit = 0; kit < kKits; kit++) {
        std::vector<CDemoKitTexture> textures;
        for (int part = 0; part < 9; part++)
            textures.push_back({std::string(kKitParts[part]) + std::to_string(kit + 1), KitColour(kit, part),
                                part == 0 ? KitAtlasTexels(kit) : std::vector<RwRGBA>()});
        for (const std::string &name : KitDictionaryNames(kit))
            files[name] = DemoKitDictionary(textures);
    }
    for (auto &[name, clump] : models)
        if (clump != nullptr)
            RpClumpDestroy(clump);
    for (int kit = 0; kit < kKits; kit++) {
        const std::string face = DemoFaceName(kit);
        files["CHARS\\" + DemoHeadName(kit, false) + ".DFF"] = DemoHeadModelBytes(false, face.c_str());
        files["CHARS\\" + DemoHeadName(kit, true) + ".DFF"] = DemoHeadModelBytes(true, face.c_str());
        files["CHARS\\" + DemoHeadName(kit, false) + ".ANM"] = DemoHeadAnimationBytes();
        files["TEXTURES\\" + face + ".bmp"] = DemoHeadFacePicture(KitColour(kit, 4), HairColour(kit));
    }
    std::string roster = Roster();
    files["SCRIPTS\\PLAYERSPC.INF"] = Bytes(roster.begin(), roster.end());
    return files;
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoOfficialPictures()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
    for (const OfficialCloth &c : kOfficialCloths)
        pictures.emplace_back(std::string(c.texture) + ".bmp", ClothPicture(c.colour));
    return pictures;
}

std::vector<std::string> DemoCharacterFileNames()
{
    std::vector<std::string> names;
    for (const Figure &f : kFigures)
        names.push_back(std::string("CHARS\\") + f.name + ".dff");
    int animation = 0;
    for (const Official &o : kOfficials) {
        for (size_t i = 0; i < o.sequences.size(); i++)
            names.push_back("chars\\" + AnimationName(animation++));
        names.push_back(o.file);
    }
    for (const Move &m : kMoves) {
        names.push_back("chars\\" + AnimationName(animation));
        if (std::string(m.name) == "approach") {
            std::string spline = "chars\\" + AnimationName(animation);
            names.push_back(spline.replace(spline.size() - 3, 3, "spl"));
        }
        animation++;
    }
    for (const LaterMove &m : kLaterMoves) {
        names.push_back("chars\\" + AnimationName(animation));
        if (std::string(m.name) == "circuit") {
            std::string spline = "chars\\" + AnimationName(animation);
            names.push_back(spline.replace(spline.size() - 3, 3, "spl"));
        }
        animation++;
    }
    for (size_t i = 0; i < std::size(kRunningShots); i++) {
        names.push_back("chars\\" + AnimationName(animation));
        names.push_back(SplineName(animation));
        animation++;
    }
    for (size_t i = 0; i < std::size(kLiftedShots); i++)
        names.push_back("chars\\" + AnimationName(animation++));
    for (size_t i = 0; i < std::size(kSeatedMoves); i++)
        names.push_back("chars\\" + AnimationName(animation++));
    names.push_back("Newmoves.chr");
    for (int kit = 0; kit < kKits; kit++)
        for (const char *part : kKitParts)
            for (const char *detail : {"PLOW", "PHIGH"})
                names.push_back(std::string("TEXTURES\\") + detail + "\\" + part + std::to_string(kit + 1) + ".bmp");
    for (int kit = 0; kit < kKits; kit++)
        for (const std::string &name : KitDictionaryNames(kit))
            names.push_back(name);
    names.push_back("SCRIPTS\\PLAYERSPC.INF");
    for (int kit = 0; kit < kKits; kit++) {
        names.push_back("CHARS\\" + DemoHeadName(kit, false) + ".DFF");
        names.push_back("CHARS\\" + DemoHeadName(kit, true) + ".DFF");
        names.push_back("CHARS\\" + DemoHeadName(kit, false) + ".ANM");
        names.push_back("TEXTURES\\" + DemoFaceName(kit) + ".bmp");
    }
    return names;
}

const std::vector<uint8_t> &DemoCharacterFile(const std::string &name)
{
    static const std::map<std::string, Bytes> files = MakeAll();
    static const Bytes none;
    auto it = files.find(name);
    return it != files.end() ? it->second : none;
}
