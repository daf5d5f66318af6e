// The demo characters' makers. A figure is a flat column of bands, one per
// material, on a frame whose bone hierarchy (34 nodes for officials, 56 for
// players) hangs below the clump's frame; each bone has a frame of its own
// with its id. Animations have two standard key frames per bone, root first.
// The character files are filled through CCharFile's registry, character and
// sequence operations and written with its chunk writers. Every figure is
// skinned to its bones.
#include "CharsDemo.h"
#include "ScriptsDemo.h"
#include "CharsDemoKits.h"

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
    float height, width; // metres
    RwRGBA colour;
    bool kit;            // materials carry the body-part textures
};

const Figure kFigures[] = {
    {"plbodyA", 56, 1.85f, 0.5f, {200, 200, 200, 255}, true},
    {"plbodyB", 56, 1.95f, 0.55f, {200, 200, 200, 255}, true},
    {"umpire", 34, 1.7f, 0.5f, {40, 40, 90, 255}, false},
    {"umpire_low", 34, 1.7f, 0.5f, {40, 40, 90, 255}, false},
    {"LJ", 34, 1.75f, 0.5f, {90, 40, 40, 255}, false},
    {"LJhigh", 34, 1.75f, 0.5f, {90, 40, 40, 255}, false},
    {"bb", 34, 1.4f, 0.4f, {40, 90, 40, 255}, false},
    {"shadow", 34, 0.02f, 0.6f, {0, 0, 0, 128}, false},
};

// The body parts of a kit, in the order of the dictionaries' nine names.
const char *const kKitParts[9] = {"FSHIRT", "BSHIRT", "FSHORTS", "BSHORTS", "ARM", "LEG", "HAND", "SHOE", "NECK"};
constexpr int kKits = 4;

struct Official {
    const char *file;
    std::vector<const char *> figures;
    std::vector<const char *> sequences;
};

const Official kOfficials[] = {
    {"Umpire.chr",
     {"umpire", "umpire_low", "shadow"},
     {"quietplease", "readscrore", "right2left", "whingeleft", "whingeright", "ump-thoughtful", "ump-rubhead",
      "ump-sketch", "ump-stretch", "ump-foldarms"}},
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
    {"idle", 56, 2.0f},   {"run", 56, 0.8f},          {"forehand", 56, 1.2f}, {"serve", 56, 2.4f},
    {"sidestep", 56, 0.6f}, {"approach", 56, 1.5f}, {"blink", 8, 0.5f},
};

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

// The officials' cloth: one picture per kind of official, read from the arena
// folder the court gives as their texture directory. The shadow stays plain.
struct OfficialCloth {
    const char *prefix; // figures whose names start with it wear it
    const char *texture;
    RwRGBA colour;
};
const OfficialCloth kOfficialCloths[] = {
    {"umpire", "ump_cloth", {40, 40, 90, 255}},
    {"LJ", "lj_cloth", {90, 40, 40, 255}},
    {"bb", "bb_cloth", {40, 90, 40, 255}},
};

const OfficialCloth *ClothOf(const Figure &f)
{
    for (const OfficialCloth &c : kOfficialCloths)
        if (strncmp(f.name, c.prefix, strlen(c.prefix)) == 0)
            return &c;
    return nullptr;
}

RpMaterial *NewMaterial(const Figure &f, int band, int kit)
{
    RpMaterial *material = RpMaterialCreate();
    if (material == nullptr)
        return nullptr;
    RpMaterialSetColor(material, &f.colour);
    const OfficialCloth *cloth = f.kit ? nullptr : ClothOf(f);
    if (cloth != nullptr) {
        RwTexture *texture = RwTextureCreate(nullptr);
        if (texture != nullptr) {
            RwTextureSetName(texture, cloth->texture);
            RpMaterialSetTexture(material, texture);
            RwTextureDestroy(texture);
        }
    }
    if (f.kit) {
        RwTexture *texture = RwTextureCreate(nullptr);
        if (texture != nullptr) {
            char name[32];
            snprintf(name, sizeof(name), "%s%d", kKitParts[band], kit);
            RwTextureSetName(texture, name);
            RpMaterialSetTexture(material, texture);
            RwTextureDestroy(texture);
        }
    }
    return material;
}

// The figure's geometry: one front quad per band, each band its own material.
RpGeometry *FigureGeometry(const Figure &f)
{
    const int bands = f.kit ? 9 : 3;
    RpGeometry *g = RpGeometryCreate(4 * bands, 2 * bands,
                                     rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED | rpGEOMETRYLIGHT);
    if (g == nullptr)
        return nullptr;
    RwV3d *v = g->morphTarget[0].verts;
    for (int b = 0; b < bands; b++) {
        float y0 = f.height * (float)b / (float)bands, y1 = f.height * (float)(b + 1) / (float)bands;
        float x = f.width / 2;
        v[4 * b + 0] = RwV3d{-x, y0, 0};
        v[4 * b + 1] = RwV3d{x, y0, 0};
        v[4 * b + 2] = RwV3d{x, y1, 0};
        v[4 * b + 3] = RwV3d{-x, y1, 0};
        const RwTexCoords uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; i++) {
            g->texCoords[0][4 * b + i] = uv[i];
            g->preLitLum[4 * b + i] = RwRGBA{255, 255, 255, 255};
        }
        RpMaterial *material = NewMaterial(f, b, 1);
        if (material == nullptr) {
            RpGeometryDestroy(g);
            return nullptr;
        }
        RpTriangle *t = &g->triangles[2 * b];
        RpGeometryTriangleSetVertexIndices(g, &t[0], (RwUInt16)(4 * b), (RwUInt16)(4 * b + 1), (RwUInt16)(4 * b + 2));
        RpGeometryTriangleSetVertexIndices(g, &t[1], (RwUInt16)(4 * b), (RwUInt16)(4 * b + 2), (RwUInt16)(4 * b + 3));
        RpGeometryTriangleSetMaterial(g, &t[0], material);
        RpGeometryTriangleSetMaterial(g, &t[1], material);
        RpMaterialDestroy(material);
    }
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
    if (RpGeometryUnlock(g) == nullptr) {
        RpGeometryDestroy(g);
        return nullptr;
    }
    return g;
}

// The figure's skin: each vertex follows the two bones nearest its height (bone i
// stands at i / nodes of the height, straight above the root bone), weighted by
// distance; each bone's skin-to-bone matrix undoes its rest position.
RpSkin *FigureSkin(const Figure &f, const RpGeometry *g)
{
    const int count = RpGeometryGetNumVertices(g);
    const RwV3d *v = g->morphTarget[0].verts;
    std::vector<RwMatrixWeights> weights((size_t)count);
    std::vector<RwUInt32> indices((size_t)count);
    for (int i = 0; i < count; i++) {
        float at = f.height > 0.0f ? v[i].y / f.height * (float)f.nodes : 0.0f;
        int low = (int)at;
        if (low > f.nodes - 1)
            low = f.nodes - 1;
        const int high = low + 1 < f.nodes ? low + 1 : low;
        const float upper = high == low ? 0.0f : at - (float)low;
        weights[(size_t)i] = RwMatrixWeights{1.0f - upper, upper, 0.0f, 0.0f};
        indices[(size_t)i] = (RwUInt32)low | ((RwUInt32)high << 8);
    }
    std::vector<RwMatrix> inverse((size_t)f.nodes);
    for (int b = 0; b < f.nodes; b++) {
        const RwV3d back = {0.0f, -f.height * (float)b / (float)f.nodes, 0.0f};
        RwMatrixSetIdentity(&inverse[(size_t)b]);
        RwMatrixTranslate(&inverse[(size_t)b], &back, rwCOMBINEREPLACE);
    }
    return RpSkinCreate(count, f.nodes, weights.data(), indices.data(), inverse.data());
}

// Bone ids: the required ones first, then 1100 upwards.
std::vector<RwInt32> BoneIds(int nodes)
{
    std::vector<RwInt32> ids(kDemoFigureBoneIds, kDemoFigureBoneIds + 11);
    for (int i = 11; i < nodes; i++)
        ids.push_back(1100 + i);
    return ids;
}

// The figure's bytes; the clump itself is handed to *keep (the caller destroys it).
Bytes FigureBytes(const Figure &f, RpClump **keep)
{
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RwFrame *bone = RwFrameCreate();
    if (clump == nullptr || root == nullptr || bone == nullptr)
        return {};
    RpClumpSetFrame(clump, root);
    RwFrameAddChild(root, bone);
    std::vector<RwInt32> ids = BoneIds(f.nodes);
    std::vector<RwUInt32> flags((size_t)f.nodes, rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX);
    flags[0] = 0;
    flags[(size_t)f.nodes - 1] = rpHANIMPOPPARENTMATRIX;
    RpHAnimFrameSetID(bone, ids[0]);
    for (int i = 1; i < f.nodes; i++) {
        RwFrame *child = RwFrameCreate();
        RwV3d at = {0.0f, f.height * (float)i / (float)f.nodes, 0.0f};
        RwFrameTranslate(child, &at, rwCOMBINEREPLACE);
        RpHAnimFrameSetID(child, ids[(size_t)i]);
        RwFrameAddChild(bone, child);
    }
    RpHAnimHierarchy *h = RpHAnimHierarchyCreate(f.nodes, flags.data(), ids.data(), 0,
                                                 (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimFrameSetHierarchy(bone, h);
    RpHAnimHierarchyAttach(h);
    RpGeometry *g = FigureGeometry(f);
    if (g != nullptr) {
        RpSkin *skin = FigureSkin(f, g);
        if (skin == nullptr || RpSkinGeometrySetSkin(g, skin) == nullptr) {
            if (skin != nullptr)
                RpSkinDestroy(skin);
            RpGeometryDestroy(g);
            g = nullptr;
        }
    }
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    Bytes bytes;
    if (g != nullptr && atomic != nullptr && frame != nullptr) {
        RpAtomicSetGeometry(atomic, g, 0);
        RwFrameAddChild(root, frame);
        RpAtomicSetFrame(atomic, frame);
        RpClumpAddAtomic(clump, atomic);
        RwStream *stream = OpenWriter();
        if (stream != nullptr && RpClumpStreamWrite(clump, stream) != nullptr)
            bytes = Drain(stream);
        else if (stream != nullptr)
            Drain(stream);
    }
    RpGeometryDestroy(g);
    *keep = clump;
    return bytes;
}

// Two key frames per bone: the root bobs by 5 cm, the others are still.
// With a height, bone i keeps its place on the figure (i / bones of the
// height above the root) and the ball hand and racket grip reach forward;
// lift raises the grip and the racket bone (an overhead swing).
Bytes AnimationBytes(int bones, float duration, float height = 0.0f, float lift = 0.0f)
{
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, bones * 2, 0, duration);
    if (anim == nullptr)
        return {};
    auto *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    for (int i = 0; i < bones * 2; i++) {
        RpHAnimStdKeyFrame &k = frames[i];
        bool second = i >= bones;
        k.prevFrame = second ? &frames[i - bones] : nullptr;
        k.time = second ? duration : 0.0f;
        k.q = RtQuat{{0.0f, 0.0f, 0.0f}, 1.0f};
        k.t = RwV3d{0.0f, (i % bones == 0 && second) ? 0.05f : 0.0f, 0.0f};
        if (height > 0.0f && i % bones != 0) {
            k.t.y = height * (float)(i % bones) / (float)bones;
            if (second && (i % bones == kDemoBallHandNode || i % bones == kDemoGripNode))
                k.t.z = kDemoReach;
            if (i % bones == kDemoGripNode || i % bones == kDemoGripNode + 1)
                k.t.y += lift;
        }
    }
    RwStream *stream = OpenWriter();
    Bytes bytes;
    if (stream != nullptr) {
        if (RtAnimAnimationStreamWrite(anim, stream))
            bytes = Drain(stream);
        else
            Drain(stream);
    }
    RtAnimAnimationDestroy(anim);
    return bytes;
}

CClumpData *Registry(const std::vector<const char *> &figures, const std::map<std::string, RpClump *> &models)
{
    auto *entries = new CClumpData[figures.size()];
    for (size_t i = 0; i < figures.size(); i++) {
        snprintf(entries[i].m_Name, sizeof(entries[i].m_Name), "%s", figures[i]);
        snprintf(entries[i].m_File, sizeof(entries[i].m_File), "%s.dff", figures[i]);
        auto model = models.find(figures[i]);
        entries[i].m_pClump = model != models.end() && model->second != nullptr ? RpClumpClone(model->second) : nullptr;
        const Figure *figure = nullptr;
        for (const Figure &f : kFigures)
            if (strcmp(f.name, figures[i]) == 0)
                figure = &f;
        if (figure != nullptr && figure->kit) {
            static const int codes[9] = {2, 1, 4, 3, 5, 6, 9, 8, 13}; // the kit parts' codes in material order
            entries[i].m_nTextureSlots = 9;
            memcpy(entries[i].m_TextureSlots, codes, sizeof(codes));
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

void Append(CCharFile &file, const CSequenceData &record)
{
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

// A 24-bit BMP of one colour with a darker border.
Bytes KitPicture(RwRGBA colour)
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
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            b.push_back((uint8_t)(edge ? colour.blue / 2 : colour.blue));
            b.push_back((uint8_t)(edge ? colour.green / 2 : colour.green));
            b.push_back((uint8_t)(edge ? colour.red / 2 : colour.red));
        }
    return b;
}

// The files of a kit's dictionaries as the roster names them: chars\kit<k>.txd and,
// for low detail, chars\kit<k>l.txd.
std::vector<std::string> KitDictionaryNames(int kit)
{
    const std::string base = "chars\\kit" + std::to_string(kit + 1);
    return {base + ".txd", base + "l.txd"};
}

// Where the racket centre stands in a player animation's pose at fraction u
// of the sequence, relative to the character: the grip (node 7) reaching
// forward from its place, the racket bone (node 8) at its place, both on the
// root as it rises 5 cm, and the centre 0.46 m from the grip toward the
// racket bone, as the character finds it.
RwV3d DemoRacketCentre(float u)
{
    const float step = kDemoPlayerHeight / (float)CHARFILE_PLAYER_NODES;
    const RwV3d grip = {0.0f, 0.05f * u + step * (float)kDemoGripNode, kDemoReach * u};
    const RwV3d racket = {0.0f, 0.05f * u + step * (float)(kDemoGripNode + 1), 0.0f};
    RwV3d axis = {racket.x - grip.x, racket.y - grip.y, racket.z - grip.z};
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float centre = 0.46f;
    return RwV3d{grip.x + axis.x / length * centre, grip.y + axis.y / length * centre,
                 grip.z + axis.z / length * centre};
}

RwRGBA KitColour(int kit, int part)
{
    // Distinct colours: the kit picks the hue family, the part the shade.
    static const RwRGBA bases[kKits] = {{220, 40, 40, 255}, {40, 90, 220, 255}, {40, 170, 60, 255}, {230, 200, 40, 255}};
    RwRGBA c = bases[kit];
    int shade = 40 + 20 * part;
    c.red = (RwUInt8)((c.red + shade) % 256);
    c.green = (RwUInt8)((c.green + shade / 2) % 256);
    c.blue = (RwUInt8)((c.blue + shade / 3) % 256);
    return c;
}

} // namespace

RwRGBA DemoPlayerKitColour(int p, int part)
{
    return KitColour(((p % kKits) + kKits) % kKits, part < 0 || part > 8 ? 0 : part);
}

namespace {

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
        snprintf(line, sizeof(line), "  COUNTRY \"COUNTRY%d\"\n  HOMETOWN \"Town %d\"\n  YEAR %d\n", p / 2 + 1, p + 1,
                 1970 + p % 12);
        text += line;
        snprintf(line, sizeof(line), "  HEIGHT %d %d\n  SPEED %.2f\n  SERVESPEED %d\n", 5 + (p % 3 == 0), (p * 5) % 12,
                 0.95 + 0.01 * (p % 10), 110 + (p * 7) % 21);
        text += line;
        snprintf(line, sizeof(line), "  POWER %.2f\n  STAMINA %.2f\n", 0.95 + 0.01 * (p % 7), 0.96 + 0.01 * (p % 5));
        text += line;
        snprintf(line, sizeof(line), "  SURFACE %s\n  STRENGTH %s\n", surfaces[p % 4], strengths[p % 4]);
        text += line;
        snprintf(line, sizeof(line), "  MODELLOW \"%s\"\n  MODELMED \"%s\"\n  MODELHIGH \"%s\"\n  TEXDICT \"kit%d\"\n",
                 model, model, model, kit + 1);
        text += line;
        for (const char *part : kKitParts) {
            snprintf(line, sizeof(line), "  %s \"%s%d\"\n", part, part, kit + 1);
            text += line;
        }
        snprintf(line, sizeof(line), "  DMHEAD \"%s\"\n  DMHEADLOW \"%s\"\n", kDemoHeadModel, kDemoHeadModelLow);
        text += line;
        text += "ENDPLAYER\n";
    }
    return text;
}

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
            s.m_Shot.m_ContactOffset = RwV3d{0.2f, 2.6f, 0.3f};
            s.m_bHoldsBall = 1;
            s.m_BallWindows[0] = CBallWindow{1, 0.2f, 0.4f, {0.0f, -2.0f, 0.0f}};
            s.m_BallWindows[1] = CBallWindow{1, 0.8f, 1.0f, {0.0f, 5.0f, 0.1f}};
        }
        files["chars\\" + AnimationName(animation)] =
            AnimationBytes(CHARFILE_PLAYER_NODES, m.duration, kDemoPlayerHeight);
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
};
const RunningShot kRunningShots[] = {{"208 - top fore mid run"}, {"238 - top back mid run"}};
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
};
const LiftedShot kLiftedShots[] = {
    {"forehand mid reach", 0.4f}, {"forehand high reach", 0.8f}, {"251 - Smash", 2.0f},
    {"251 - smash high", 2.0f},   {"268 - serve bounce 2", 2.0f},
};

void AddLiftedShots(std::map<std::string, Bytes> &files, CCharFile &players, int &animation)
{
    const CSequenceData forehand = *players.GetSequence(2); // a copy: appending moves the records
    for (const LiftedShot &m : kLiftedShots) {
        CSequenceData s = Sequence(m.name, forehand.m_Duration, animation);
        s.m_type = AT_SHOT;
        s.m_Shot = forehand.m_Shot;
        s.m_Shot.m_ContactOffset = DemoRacketCentre(forehand.m_Shot.m_ContactTime / forehand.m_Duration);
        s.m_Shot.m_ContactOffset.y += m.lift;
        files["chars\\" + AnimationName(animation)] =
            AnimationBytes(CHARFILE_PLAYER_NODES, forehand.m_Duration, kDemoPlayerHeight, m.lift);
        Append(players, s);
        animation++;
    }
}

// The source of a table shot's clone: by the height its name asks for.
const LiftedShot *CloneReach(const std::string &name)
{
    if (name.find("high") != std::string::npos)
        return &kLiftedShots[1];
    if (name.find("mid") != std::string::npos)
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
        s.m_Shot.m_ContactOffset = DemoRacketCentre(kRunningShotContact / kRunningShotDuration);
        s.m_Shot.m_RacketAngleNormal = 10.0f;
        s.m_Shot.m_RacketAngleDrop = 35.0f;
        s.m_Shot.m_RacketAngleSlice = 20.0f;
        const float step = kDemoRunLength / 3.0f;
        files[SplineName(animation)] = DemoSplineChunk(m.name, {0, 0, 0, 0, 0, step, 0, 0, 2 * step, 0, 0, 3 * step});
        files["chars\\" + AnimationName(animation)] =
            AnimationBytes(CHARFILE_PLAYER_NODES, kRunningShotDuration, kDemoPlayerHeight);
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
                AnimationBytes(CHARFILE_OFFICIAL_NODES, duration, FigureHeight(o.figures[0]));
            Append(file, s);
            animation++;
        }
        files[o.file] = WriteCharFile(file);
    }

    CCharFile players;
    players.SetClumpRegistry(2, Registry({"plbodyA", "plbodyB"}, models));
    players.AddCharacter("plbodyA");
    players.AddCharacter("plbodyB");
    int approach = -1;
    for (const Move &m : kMoves) {
        CSequenceData s = Sequence(m.name, m.duration, animation);
        const std::string move = m.name;
        if (move == "run") {
            s.m_bMoves = 1;
            s.m_Stride = 1.5f;
            s.m_EndBehaviour = 1; // a cycle: it plays on at its end
        } else if (move == "forehand") {
            s.m_type = AT_SHOT;
            s.m_Shot.m_ContactTime = 0.4f;
            s.m_Shot.m_ContactOffset = RwV3d{0.7f, 1.0f, 0.4f};
            s.m_Shot.m_RacketAngleNormal = 10.0f;
            s.m_Shot.m_RacketAngleDrop = 35.0f;
            s.m_Shot.m_RacketAngleSlice = 20.0f;
        } else if (move == "serve") {
            s.m_type = AT_SHOT;
            s.m_Shot.m_ContactTime = 1.6f;
            s.m_Shot.m_ContactOffset = RwV3d{0.2f, 2.6f, 0.3f};
            s.m_bHoldsBall = 1;
            s.m_BallWindows[0] = CBallWindow{1, 0.5f, 0.7f, {0.0f, 4.5f, 0.1f}};
            s.m_BallWindows[1] = CBallWindow{1, 0.7f, 0.9f, {0.0f, 5.0f, 0.1f}};
        } else if (move == "sidestep") {
            s.m_type = AT_HEADING_MOVE;
            s.m_bMoves = 1;
            s.m_Stride = 0.6f;
        } else if (move == "approach") {
            s.m_bMoves = 1;
            s.m_bSpline = 1;
            approach = animation;
        } else if (move == "blink") {
            s.m_bHeadAnim = 1;
        }
        files["chars\\" + AnimationName(animation)] =
            AnimationBytes(m.bones, m.duration, m.bones == CHARFILE_PLAYER_NODES ? kDemoPlayerHeight : 0.0f);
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
    // Every animation name of the player sequence table, as a clone of the
    // starter set's forehand or its mid or high reach (shots) or idle, so
    // that every sequence maps. The runs, steps and walks move the player:
    // they are clones of the run.
    std::set<std::string> moving;
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        if (IsDemoMovingSequence(row.m_Seq))
            moving.insert(row.m_Anim);
    for (const auto &[name, shot] : DemoPlayerAnimationNames())
        if (players.FindSequence(name.c_str()) < 0) {
            const LiftedShot *reach = shot ? CloneReach(name) : nullptr;
            int source = reach != nullptr ? players.FindSequence(reach->name) : shot ? 2 : moving.count(name) ? 1 : 0;
            CSequenceData s = *players.GetSequence(source);
            snprintf(s.m_Name, sizeof(s.m_Name), "%s", name.c_str());
            s.m_bClone = 1;
            if (shot && s.m_Duration > 0.0f) {
                s.m_Shot.m_ContactOffset = DemoRacketCentre(s.m_Shot.m_ContactTime / s.m_Duration);
                s.m_Shot.m_ContactOffset.y += reach != nullptr ? reach->lift : 0.0f;
            }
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
                files[name] = KitPicture(KitColour(kit, part));
            }
    // The roster's TEXDICT dictionaries, full and low detail, holding the same textures.
    for (int kit = 0; kit < kKits; kit++) {
        std::vector<CDemoKitTexture> textures;
        for (int part = 0; part < 9; part++)
            textures.push_back({std::string(kKitParts[part]) + std::to_string(kit + 1), KitColour(kit, part)});
        for (const std::string &name : KitDictionaryNames(kit))
            files[name] = DemoKitDictionary(textures);
    }
    for (auto &[name, clump] : models)
        if (clump != nullptr)
            RpClumpDestroy(clump);
    files["CHARS\\" + std::string(kDemoHeadModel) + ".DFF"] = DemoHeadModelBytes(false);
    files["CHARS\\" + std::string(kDemoHeadModelLow) + ".DFF"] = DemoHeadModelBytes(true);
    files["CHARS\\" + std::string(kDemoHeadModel) + ".ANM"] = DemoHeadAnimationBytes();
    files["TEXTURES\\" + std::string(kDemoHeadTexture) + ".bmp"] = KitPicture(RwRGBA{224, 172, 140, 255});
    std::string roster = Roster();
    files["SCRIPTS\\PLAYERSPC.INF"] = Bytes(roster.begin(), roster.end());
    return files;
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoOfficialPictures()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
    for (const OfficialCloth &c : kOfficialCloths)
        pictures.emplace_back(std::string(c.texture) + ".bmp", KitPicture(c.colour));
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
    names.push_back("Newmoves.chr");
    for (int kit = 0; kit < kKits; kit++)
        for (const char *part : kKitParts)
            for (const char *detail : {"PLOW", "PHIGH"})
                names.push_back(std::string("TEXTURES\\") + detail + "\\" + part + std::to_string(kit + 1) + ".bmp");
    for (int kit = 0; kit < kKits; kit++)
        for (const std::string &name : KitDictionaryNames(kit))
            names.push_back(name);
    names.push_back("SCRIPTS\\PLAYERSPC.INF");
    names.push_back("CHARS\\" + std::string(kDemoHeadModel) + ".DFF");
    names.push_back("CHARS\\" + std::string(kDemoHeadModelLow) + ".DFF");
    names.push_back("CHARS\\" + std::string(kDemoHeadModel) + ".ANM");
    names.push_back("TEXTURES\\" + std::string(kDemoHeadTexture) + ".bmp");
    return names;
}

const std::vector<uint8_t> &DemoCharacterFile(const std::string &name)
{
    static const std::map<std::string, Bytes> files = MakeAll();
    static const Bytes none;
    auto it = files.find(name);
    return it != files.end() ? it->second : none;
}
