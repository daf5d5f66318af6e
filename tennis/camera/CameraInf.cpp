// CAMERA.INF: the court's camera definitions, camera splines and start
// camera, read keyword by keyword with the INF reader, and the 32 spline slots.
//
// The file is outside data read at every court start. Keywords out of place
// are traced and ignored; a definition left without END (by the next CAMERA or
// the end of the file) is traced and dropped, as is a word argument that is
// missing or is a number; a definition without a FOV line gets the views'
// initial field of view. Counts read from the file are converted without
// overflow, inline splines keep at most 38 points, and nothing is read past
// the text or stored past the spline slots.
#include "Camera.h"

#include "GameRand.h"
#include "rpspline.h"
#include "trace.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One row of the keyword table: the code that the parser switches on and the exact spelling in the
// file.
struct CInfKeyword {
    int m_Code;
    char m_Name[64];
};

// The codes must equal those of ECameraInfKeyword, because the parser compares FindKeyword's
// result with that enum. Codes 40 and 41 are not used, so a row's place in the table is not its
// code from ONENTER on.
const CInfKeyword s_Keywords[] = {
    {0, "SPLINEDIRECTORY"}, {1, "SPLINE"}, {2, "STARTCAMERA"}, {3, "CAMERA"}, {4, "NAME"}, {5, "TYPE"},
    {6, "MODE"}, {7, "POSITION"}, {8, "DESTPOSITION"}, {9, "DESTVECTOR"}, {10, "TRANSITION"}, {11, "FOV"},
    {12, "CLIP"}, {13, "CLIPBSP"}, {14, "CLIPBSPFS"}, {15, "SWITCH"}, {16, "ENDGAME"}, {17, "PREVIOUS"},
    {18, "NEXT"}, {19, "END"}, {20, "FIXED"}, {21, "FIXEDOBJECT"}, {22, "OBJECTFIXED"}, {23, "OBJECT"},
    {24, "OBJECTSPLINE"}, {25, "FIXEDSPLINE"}, {26, "SPLINEFIXED"}, {27, "SPLINEOBJECT"}, {28, "DUALSPLINE"},
    {29, "DEFAULT1"}, {30, "DEFAULT2"}, {31, "DEFAULT3"}, {32, "DEFAULT4"}, {33, "DEFAULTPRAC"},
    {34, "CINEMATICWINNER"}, {35, "DEFAULTSPLIT1"}, {36, "DEFAULTSPLIT2"}, {37, "DEFAULTSPLIT3"},
    {38, "DEFAULTSPLIT4"}, {39, "DEFAULTCINE"}, {42, "ONENTER"}, {43, "ONEXIT"}, {44, "ONRENDER"},
    {45, "ONPROCESS"}, {46, "SHOWDFF"}, {47, "HIDEDFF"}, {48, "ROTATEDFFX"}, {49, "ROTATEDFFY"},
    {50, "ROTATEDFFZ"}, {51, "MOVEDFFX"}, {52, "MOVEDFFY"}, {53, "MOVEDFFZ"}, {54, "SHOWPLAYERCAPTIONS"},
    {55, "HIDEPLAYERCAPTIONS"}, {56, "SHOWPLAYERS"}, {57, "HIDEPLAYERS"}, {58, "SHOWOVERLAYS"},
    {59, "HIDEOVERLAYS"}, {60, "STARTMENUPAGE"}, {61, "ENDMENUPAGE"}, {62, "SHOWREPLAYICON"},
    {63, "HIDEREPLAYICON"}, {64, "SKIPTOGAME"}, {65, "NUMCINECAMERAS"}, {66, "ENABLELINEJUDGES"},
    {67, "DISABLELINEJUDGES"}, {68, "ENABLEBALLBOY"}, {69, "DISABLEBALLBOY"}, {70, "ENABLEDFF"},
    {71, "DISABLEDFF"}, {72, "SPLINEBEGIN"}, {73, "SPLINEPOINT"}, {74, "SPLINEEND"}, {75, "SPLINERESAMPLE"},
    {76, "YANGLELIMIT"}, {77, "DESTXYZ"}, {78, "DESTAT"}, {-1, ""},
};
static_assert(sizeof(s_Keywords) / sizeof(s_Keywords[0]) == 78, "77 keywords and the closing entry");

// Position and destination kinds of the camera-type keywords 20 to 39, and their
// messages outside a block.
struct CCameraType {
    // Both kinds are ECameraKind values. A 2 is only a placeholder for an object, which POSITION
    // or DESTPOSITION later replaces with the one it names.
    int m_Position;
    int m_Destination;
    const char *m_Message;
};
// Indexed by code minus 20, so the rows must stay in keyword order with one for each code from 20
// to 39. OBJECTSPLINE, code 24, takes row 4: position kind 2, destination kind 1.
const CCameraType s_Types[] = {
    {0, 0, "NOT IN CAMERA BLOCK 2\n"},     {0, 2, "NOT IN CAMERA BLOCK 3\n"},
    {2, 0, "NOT IN CAMERA BLOCK 4\n"},     {2, 2, "NOT IN CAMERA BLOCK 6\n"},
    {2, 1, "NOT IN CAMERA BLOCK 5\n"},     {0, 1, "NOT IN CAMERA BLOCK 7\n"},
    {1, 0, "NOT IN CAMERA BLOCK 8\n"},     {1, 2, "NOT IN CAMERA BLOCK 9\n"},
    {1, 1, "NOT IN CAMERA BLOCK 10\n"},    {20, 20, "NOT IN CAMERA BLOCK 11\n"},
    {21, 21, "NOT IN CAMERA BLOCK 12\n"},  {22, 22, "NOT IN CAMERA BLOCK 13\n"},
    {23, 23, "NOT IN CAMERA BLOCK 13b\n"}, {24, 24, "NOT IN CAMERA BLOCK 13a\n"},
    {31, 16, "NOT IN CAMERA BLOCK 3\n"},   {25, 10, "NOT IN CAMERA BLOCK 12a\n"},
    {26, 11, "NOT IN CAMERA BLOCK 12b\n"}, {27, 16, "NOT IN CAMERA BLOCK 12c\n"},
    {28, 17, "NOT IN CAMERA BLOCK 12d\n"}, {0, 29, "NOT IN CAMERA BLOCK 12e\n"},
};

// Objects POSITION and DESTPOSITION name after an OBJECT-type keyword.
struct CTargetWord {
    const char *m_Word;
    // The ECameraKind value that replaces CAMKIND_OBJECT in the definition.
    int m_Kind;
};
const CTargetWord s_Targets[] = {
    {"BALL", 3}, {"ACTIVEPLAYER", 4}, {"SERVINGPLAYER", 5}, {"WINNINGPLAYER", 6}, {"LOOSINGPLAYER", 7},
    {"TEAMTOP", 8}, {"TEAMBOTTOM", 9}, {"PLAYER1", 10}, {"PLAYER2", 11}, {"PLAYER3", 12}, {"PLAYER4", 13},
    {"UMPIRE", 14}, {"UMPIRECHAIR", 15}, {"TEAM1", 16}, {"TEAM2", 17}, {"WINNINGTEAM", 18}, {"LOSINGTEAM", 19},
};

// Compares whole tokens, case included. The result -1 makes LoadCameraInf skip the rest of the
// line.
int FindKeyword(const char *token)
{
    for (const CInfKeyword &keyword : s_Keywords) {
        if (keyword.m_Code >= 0 && std::strcmp(keyword.m_Name, token) == 0)
            return keyword.m_Code;
    }
    return -1;
}

// The result -1 means an unknown word, and ReadPosition then leaves the kind at CAMKIND_OBJECT.
int FindTarget(const char *word)
{
    for (const CTargetWord &target : s_Targets) {
        if (std::strcmp(target.m_Word, word) == 0)
            return target.m_Kind;
    }
    return -1;
}

// A word's integer value: leading digits as atoi reads them, limited to int; 0 for none.
int IntegerValue(const char *word)
{
    long value = std::strtol(word, nullptr, 10);
    // Where long is wider than int, a plain cast could turn a large count into an unrelated one;
    // here 3000000000 becomes 2147483647.
    return value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : (int)value);
}

bool IsNumber(const char *token)
{
    // strtod would also take words such as INF and NAN.
    const char first = token[0];
    if (!(first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9')))
        return false;
    char *end = nullptr;
    std::strtod(token, &end);
    // The whole token has to be used up: 12.5 is a number, but 3RDCAM stops at the R and so counts
    // as a word. A lone minus sign uses up nothing and is a word too.
    return end != token && *end == '\0';
}

// Copies at most size - 1 characters (keys are cut, not refused).
void CopyText(char *out, size_t size, const char *text)
{
    size_t i = 0;
    // The bound leaves room for the terminator, so size must be at least 1. With size 4, CENTRE is
    // stored as CEN.
    for (; i + 1 < size && text[i] != '\0'; i++)
        out[i] = text[i];
    out[i] = '\0';
}

} // namespace

// What the reader has open while it reads the file.
struct CCamera::InfState {
    // Set from CAMERA to its END. The definition is already linked into the camera's list, which
    // owns it, so this is a borrowed pointer.
    CCameraDef *m_Def = nullptr;            // the open definition
    // Belongs to m_Def and dies with it, so it has to be cleared whenever m_Def is dropped.
    CCameraEventList *m_Events = nullptr;   // the open event list
    // The name given by SPLINEBEGIN, which becomes the slot's key at SPLINEEND.
    char m_SplineName[SCRIPT_TOKEN_SIZE] = {};
    RwV3d m_Points[CAMERA_SPLINE_POINTS] = {};
    int m_PointCount = 0;
    bool m_PointsDropped = false;           // traced once per spline
    // Set by SPLINERESAMPLE at any place between SPLINEBEGIN and SPLINEEND; the work itself is
    // done at SPLINEEND.
    bool m_Resample = false;
};

// --- Splines ---

int CCamera::LoadSpline(const char *path)
{
    // Checking for a free slot before reading means that a refused spline is never allocated.
    if (m_SplineCount >= CAMERA_SPLINE_SLOTS) {
        Trace(0, TRACE_CAMERA, "No free camera spline slots\n");
        return -1;
    }
    RpSpline *spline = RpSplineRead(path);
    if (spline == nullptr) {
        Trace(-1, TRACE_CAMERA, "Failed to load spline %s\n", path);
        return -1;
    }
    const char *name = path;
    for (const char *c = path; *c != '\0'; c++) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    char key[CAMERA_SPLINE_KEY_SIZE] = {};
    // The key is the file name without directory, cut to 8 characters and then at its last dot.
    // CAMERA1.SPL is cut to "CAMERA1." and ends as CAMERA1; COURTCAM1.SPL becomes COURTCAM, and
    // that is the word POSITION has to use.
    std::strncpy(key, name, 8);
    char *dot = std::strrchr(key, '.');
    if (dot != nullptr)
        *dot = '\0';
    // The count grows only after a successful read, so slots 0 to m_SplineCount - 1 are filled
    // without gaps. The searches and DestroySplines rely on that.
    const int slot = m_SplineCount++;
    m_Splines[slot] = spline;
    CopyText(m_SplineKeys[slot], sizeof(m_SplineKeys[slot]), key);
    return slot;
}

RpSpline *CCamera::FindSpline(const char *key) const
{
    if (key == nullptr)
        return nullptr;
    // The lowest slot wins when two splines share a key. An unknown key gives null, which
    // ReadPosition stores as it is.
    for (int slot = 0; slot < m_SplineCount; slot++) {
        if (std::strcmp(m_SplineKeys[slot], key) == 0)
            return m_Splines[slot];
    }
    return nullptr;
}

const char *CCamera::GetSplineKey(int slot) const
{
    // The pointer leads into the slot itself, so its text is emptied by DestroySplines.
    return slot >= 0 && slot < m_SplineCount ? m_SplineKeys[slot] : nullptr;
}

void CCamera::DestroySplines()
{
    for (int slot = 0; slot < m_SplineCount; slot++) {
        // The slots own their splines, both those read from files and those built inline, so this
        // is where they are released.
        RpSplineDestroy(m_Splines[slot]);
        m_Splines[slot] = nullptr;
        m_SplineKeys[slot][0] = '\0';
    }
    m_SplineCount = 0;
    // Definitions must not keep pointers into released slots.
    for (CCameraDef *def = m_FirstDef; def != nullptr; def = def->m_Next) {
        // The kinds are left as they were, so a definition can still be of kind CAMKIND_SPLINE
        // while its pointer is null.
        def->m_PositionSpline = nullptr;
        def->m_DestSpline = nullptr;
    }
}

void CCamera::ReadInlineSpline(InfState &state, int code)
{
    switch (code) {
    case INF_SPLINEBEGIN:
        // Everything from the previous inline spline is reset here, as the state lives for the
        // whole file.
        state.m_PointCount = 0;
        state.m_PointsDropped = false;
        state.m_Resample = false;
        m_Reader.ReadToken(state.m_SplineName);
        // Only a message at this stage: the points that follow are still read so that the reader
        // stays in step, and SPLINEEND does the refusing.
        if (m_SplineCount >= CAMERA_SPLINE_SLOTS)
            Trace(0, TRACE_CAMERA, "No free camera spline slots\n");
        return;
    case INF_SPLINEPOINT: {
        RwV3d point;
        // The three numbers are read before the limit is tested. A dropped point must still be
        // consumed, or its numbers would be taken for keywords.
        point.x = m_Reader.ReadNumber();
        point.y = m_Reader.ReadNumber();
        point.z = m_Reader.ReadNumber();
        if (state.m_PointCount < CAMERA_SPLINE_POINTS) {
            state.m_Points[state.m_PointCount++] = point;
        } else if (!state.m_PointsDropped) {
            Trace(0, TRACE_CAMERA, "CAMERA.INF: spline %s has more than %d points; the rest are dropped\n",
                  state.m_SplineName, CAMERA_SPLINE_POINTS);
            state.m_PointsDropped = true;
        }
        return;
    }
    case INF_SPLINERESAMPLE:
        state.m_Resample = true;
        return;
    default:
        break;
    }
    // SPLINEEND
    if (m_SplineCount >= CAMERA_SPLINE_SLOTS) {
        Trace(0, TRACE_CAMERA, "No free camera spline slots\n");
        return;
    }
    const int count = state.m_PointCount;
    // A cubic B-spline needs four control points, so fewer are treated like a failed creation. The
    // minimum also keeps count - 1 above zero in the resampling below.
    RpSpline *spline = count >= 4 ? RpSplineCreate(count, rpSPLINETYPEOPENLOOPBSPLINE, state.m_Points) : nullptr;
    if (spline == nullptr) {
        Trace(0, TRACE_CAMERA, "Failed to create spline %s\n", state.m_SplineName);
        return;
    }
    if (state.m_Resample) {
        // The new points are collected first and stored afterwards. Changing a control point at
        // once would bend the curve that the remaining points are still to be taken from.
        RwV3d resampled[CAMERA_SPLINE_POINTS];
        for (int i = 0; i < count; i++) {
            RwMatrix matrix;
            resampled[i] = state.m_Points[i];
            // Point i is taken at the fraction i / (count - 1) of the path: five points lie at 0,
            // 0.25, 0.5, 0.75 and 1. When the lookup returns a negative value the original point
            // is kept.
            if (RpSplineFindMatrix(spline, rpSPLINEPATHSMOOTH, (float)i / (float)(count - 1), nullptr, &matrix) >= 0.0f)
                resampled[i] = matrix.pos;
        }
        for (int i = 0; i < count; i++)
            RpSplineSetControlPoint(spline, i, &resampled[i]);
    }
    const int slot = m_SplineCount++;
    m_Splines[slot] = spline;
    CopyText(m_SplineKeys[slot], sizeof(m_SplineKeys[slot]), state.m_SplineName);
}

// --- Definitions ---

CCameraDef *CCamera::NewCameraDef()
{
    // The court centre is copied into the definition now, so the court has to be in place before
    // CAMERA.INF is read.
    CCameraDef *def = new CCameraDef(m_Court->GetCentre());
    if (def == nullptr)
        return nullptr;
    // The definition joins the end of the list at once, before its keywords are read, so the list
    // follows file order. One that never reaches its END has to be unlinked again by
    // DropDefinition.
    def->m_Prev = m_LastDef;
    if (m_LastDef != nullptr)
        m_LastDef->m_Next = def;
    else
        m_FirstDef = def;
    m_LastDef = def;
    return def;
}

void CCamera::DestroyCameraDefs()
{
    while (m_FirstDef != nullptr) {
        CCameraDef *next = m_FirstDef->m_Next;
        delete m_FirstDef;
        m_FirstDef = next;
    }
    m_LastDef = nullptr;
    // The views, the saved camera and the stack hold bare pointers into the list just deleted, so
    // all of them are emptied along with it.
    for (CCameraDef *&current : m_CurrentDefs)
        current = nullptr;
    m_SavedDef = nullptr;
    for (CCameraDef *&slot : m_Stack)
        slot = nullptr;
    m_StackDepth = 0;
    // The list is already empty here, so this only releases the splines and frees their slots.
    DestroySplines();
}

CCameraDef *CCamera::FindCameraDef(const char *name) const
{
    if (name == nullptr)
        return nullptr;
    for (CCameraDef *def = m_FirstDef; def != nullptr; def = def->m_Next) {
        // Unnamed definitions are passed over, and the first in file order wins when a name occurs
        // twice. A name that is not found is traced, so this is not a silent test for existence.
        if (def->m_Name != nullptr && std::strcmp(def->m_Name, name) == 0)
            return def;
    }
    Trace(0, TRACE_CAMERA, "Camera not found %s ", name);
    return nullptr;
}

int CCamera::GetCurrentCameraMode() const
{
    const CCameraDef *def = m_CurrentDefs[m_CurrentView];
    // The value -1 stands for a view without a definition; it is no ECameraMode value.
    return def != nullptr ? def->m_Mode : -1;
}

bool CCamera::HasClipBsp() const
{
    const CCameraDef *def = m_CurrentDefs[m_CurrentView];
    return def != nullptr && def->m_ClipBsp;
}

float CCamera::GetClipBspPlane(bool *flipped) const
{
    const CCameraDef *def = m_CurrentDefs[m_CurrentView];
    *flipped = false;
    if (def == nullptr)
        return 0.0f;
    RwV3d position;
    GetPosition(&position);
    // The plane is mirrored to the side of the court the camera is on. With a value of 5 and the
    // centre at z 0, a camera at z -12 gets -5 and flipped set; at z 12, or exactly at the centre,
    // it gets 5.
    if (position.z < m_Court->GetCentre().z) {
        *flipped = true;
        return -def->m_ClipBspValue;
    }
    return def->m_ClipBspValue;
}

bool CCamera::HasClipBspFs() const
{
    const CCameraDef *def = m_CurrentDefs[m_CurrentView];
    return def != nullptr && def->m_ClipBspFs;
}

void CCamera::GetClipBspFs(float *a, float *b, float *c, float *d) const
{
    const CCameraDef *def = m_CurrentDefs[m_CurrentView];
    // Without a definition the four outputs are not written, so ask HasClipBspFs first.
    if (def != nullptr)
        def->GetClipBspFs(a, b, c, d);
}

void CCamera::DropDefinition(CCameraDef *def, const char *why)
{
    Trace(0, TRACE_CAMERA, "CAMERA.INF: camera %s %s; it is dropped\n",
          def->m_Name != nullptr ? def->m_Name : "(no name)", why);
    // Neighbours are relinked before the delete; at either end of the list m_FirstDef or m_LastDef
    // moves instead. The event lists go with the definition, so the caller must not use its m_Def
    // or m_Events afterwards.
    if (def->m_Prev != nullptr)
        def->m_Prev->m_Next = def->m_Next;
    else
        m_FirstDef = def->m_Next;
    if (def->m_Next != nullptr)
        def->m_Next->m_Prev = def->m_Prev;
    else
        m_LastDef = def->m_Prev;
    delete def;
}

void CCamera::CloseDefinition(InfState &state)
{
    CCameraDef *def = state.m_Def;
    // Only the reader lets go of the definition; it stays in the camera's list, now complete.
    state.m_Def = nullptr;
    if (def->m_HasFOV)
        return;
    // Without a FOV line the view window would be zero.
    Trace(0, TRACE_CAMERA, "CAMERA.INF: camera %s has no FOV; it gets %g\n",
          def->m_Name != nullptr ? def->m_Name : "(no name)", (double)CAMERA_INITIAL_FOV);
    // Equal start and end over one update give a rate of 0, so the angle stays constant. The last
    // argument also sets m_CurrentFOV right away.
    def->SetFOV(CAMERA_INITIAL_FOV, CAMERA_INITIAL_FOV, 1.0f, true);
}

// The next token as a word argument of keyword; false (traced) when the file
// ends or the token is a number.
bool CCamera::ReadWord(const char *keyword, char *out)
{
    // The token is consumed even when it is refused, so a number in the wrong place is not read
    // again as a keyword.
    m_Reader.ReadToken(out);
    if (out[0] == '\0') {
        Trace(0, TRACE_CAMERA, "CAMERA.INF: %s without its word at the end of the file\n", keyword);
        return false;
    }
    if (IsNumber(out)) {
        Trace(0, TRACE_CAMERA, "CAMERA.INF: %s expects a word, not the number %s\n", keyword, out);
        return false;
    }
    return true;
}

// --- The file ---

bool CCamera::LoadCameraInf(const char *path)
{
    // Done before the file is opened, so the views have no definition even when opening fails. The
    // old list and its splines are kept in that case, since DestroyCameraDefs runs only after a
    // successful open.
    for (CCameraDef *&current : m_CurrentDefs)
        current = nullptr;
    if (path == nullptr || !m_Reader.Open(path))
        return false;
    DestroyCameraDefs();
    size_t length = std::strlen(path);
    // Eleven characters are the separator and CAMERA.INF: ARENAS\X\CAMERA.INF has 19 and leaves
    // the 8 of ARENAS\X. A path of 11 characters or fewer leaves an empty directory.
    size_t keep = length > 11 ? length - 11 : 0;
    if (keep >= sizeof(m_SplineDirectory))
        keep = sizeof(m_SplineDirectory) - 1;
    std::memcpy(m_SplineDirectory, path, keep);
    m_SplineDirectory[keep] = '\0';

    InfState state;
    char token[SCRIPT_TOKEN_SIZE];
    while (m_Reader.GetPosition() < m_Reader.GetSize()) {
        const int before = m_Reader.GetPosition();
        m_Reader.ReadToken(token);
        if (token[0] == '\0') {
            // An empty token ends the loop only when the reader has not moved; otherwise reading
            // goes on. Without this test a reader standing still before the end would loop
            // forever.
            if (m_Reader.GetPosition() <= before)
                break;
            continue;
        }
        const int code = FindKeyword(token);
        if (code < 0)
            m_Reader.SkipLine();
        else
            ParseKeyword(state, code);
    }
    // An m_Events still set shows that the file stopped before the END of an event list, which
    // decides the wording of the trace.
    if (state.m_Def != nullptr)
        DropDefinition(state.m_Def, state.m_Events != nullptr ? "ends inside an event list" : "has no END");
    m_Reader.Close();
    return true;
}

void CCamera::ParseKeyword(InfState &state, int code)
{
    char word[SCRIPT_TOKEN_SIZE];
    char path[CAMERA_SPLINE_DIR_SIZE + SCRIPT_TOKEN_SIZE + 8];
    switch (code) {
    case INF_SPLINEDIRECTORY:
        m_Reader.ReadToken(word);
        // Replaces the directory taken from the file's own path, for the SPLINE lines that follow.
        // After SPLINEDIRECTORY CLAY, the line SPLINE CAM1 loads ARENAS\CLAY\CAM1.SPL.
        std::snprintf(m_SplineDirectory, sizeof(m_SplineDirectory), "ARENAS%s%s", "\\", word);
        return;
    case INF_SPLINE:
        m_Reader.ReadToken(word);
        std::snprintf(path, sizeof(path), "%s%s%s.SPL", m_SplineDirectory, "\\", word);
        LoadSpline(path);
        return;
    case INF_STARTCAMERA:
        if (ReadWord("STARTCAMERA", word))
            m_Court->SetStartCamera(word);
        return;
    case INF_NUMCINECAMERAS:
        // The value is not used, but it has to be read so that the next token is a keyword again.
        m_Reader.ReadNumber();
        return;
    case INF_TYPE:
        Trace(0, TRACE_CAMERA, "UNHANDLED INF COMMAND %d\n", code);
        m_Reader.SkipLine();
        return;
    case INF_CAMERA:
        // The unfinished definition is dropped before the new one is made. Its event list is
        // deleted with it, which is why m_Events is cleared below.
        if (state.m_Def != nullptr)
            DropDefinition(state.m_Def, "has no END before the next CAMERA");
        state.m_Def = NewCameraDef();
        state.m_Events = nullptr;
        return;
    case INF_END:
        // END closes the innermost block: first an open event list, then the definition. A camera
        // with one ONENTER list therefore needs two ENDs; a stray END outside both does nothing.
        if (state.m_Events != nullptr)
            state.m_Events = nullptr;
        else if (state.m_Def != nullptr)
            CloseDefinition(state);
        return;
    case INF_ONENTER:
    case INF_ONEXIT:
    case INF_ONRENDER:
    case INF_ONPROCESS: {
        // Translates keyword order into list order, as the two differ: ONEXIT is 43, so index 1
        // gives CAMEVENTS_EXIT, which is 3. Entries must follow the codes 42 to 45.
        static const int lists[] = {CAMEVENTS_ENTER, CAMEVENTS_EXIT, CAMEVENTS_RENDER, CAMEVENTS_PROCESS};
        if (state.m_Def != nullptr)
            state.m_Events = state.m_Def->UseEvents(lists[code - INF_ONENTER]);
        return;
    }
    case INF_SPLINEBEGIN:
    case INF_SPLINEPOINT:
    case INF_SPLINEEND:
    case INF_SPLINERESAMPLE:
        ReadInlineSpline(state, code);
        return;
    default:
        break;
    }
    if (code >= INF_FIRSTTYPE && code <= INF_LASTTYPE) {
        const CCameraType &type = s_Types[code - INF_FIRSTTYPE];
        if (state.m_Def == nullptr) {
            Trace(0, TRACE_CAMERA, "%s", type.m_Message);
            return;
        }
        // The type must come before POSITION and DESTPOSITION, since ReadPosition decides by these
        // kinds what to read.
        state.m_Def->m_PositionKind = type.m_Position;
        state.m_Def->m_DestKind = type.m_Destination;
        return;
    }
    if (code >= INF_FIRSTEVENT && code != INF_NUMCINECAMERAS && code <= INF_DISABLEDFF) {
        ReadEventArguments(state, code);
        return;
    }
    ReadBlockKeyword(state, code);
}

void CCamera::ReadEventArguments(InfState &state, int code)
{
    // Starts empty, so that an event without a word is stored with a null text by
    // CCameraEventList::Add.
    char text[SCRIPT_TOKEN_SIZE] = {};
    float number = 0.0f;
    switch (code) {
    case INF_ROTATEDFFX: case INF_ROTATEDFFY: case INF_ROTATEDFFZ:
    case INF_MOVEDFFX: case INF_MOVEDFFY: case INF_MOVEDFFZ:
        m_Reader.ReadToken(text);
        number = m_Reader.ReadNumber();
        break;
    case INF_SHOWDFF: case INF_HIDEDFF: case INF_STARTMENUPAGE: case INF_ENABLELINEJUDGES:
    case INF_DISABLELINEJUDGES: case INF_ENABLEBALLBOY: case INF_DISABLEBALLBOY: case INF_ENABLEDFF:
    case INF_DISABLEDFF:
        m_Reader.ReadToken(text);
        break;
    default:
        break;
    }
    // The arguments have been read by now in either case; outside an event list the event is
    // simply forgotten and the reader stays in step.
    if (state.m_Events != nullptr)
        state.m_Events->Add(code, text, number);
}

void CCamera::ReadPosition(InfState &state, bool destination)
{
    CCameraDef *def = state.m_Def;
    const int kind = destination ? def->m_DestKind : def->m_PositionKind;
    // The two ranges differ: kinds 24 to 28 take coordinates for the position but read nothing for
    // the destination. Kinds handled by no branch leave their arguments to the main loop, which
    // skips the line at the first unknown token.
    const bool numbers = destination ? (kind == 0 || (kind >= 20 && kind <= 23)) : (kind == 0 || (kind >= 20 && kind <= 29));
    if (numbers) {
        float x = m_Reader.ReadNumber();
        float y = m_Reader.ReadNumber();
        float z = m_Reader.ReadNumber();
        if (destination)
            def->SetDestPosition(x, y, z);
        else
            def->SetPosition(x, y, z);
    } else if (kind == CAMKIND_SPLINE) {
        char key[SCRIPT_TOKEN_SIZE];
        m_Reader.ReadToken(key);
        float duration = m_Reader.ReadNumber();
        if (destination)
            def->SetDestSpline(FindSpline(key), duration);
        else
            def->SetPositionSpline(FindSpline(key), duration);
    } else if (kind == CAMKIND_OBJECT) {
        char word[SCRIPT_TOKEN_SIZE];
        if (!ReadWord(destination ? "DESTPOSITION" : "POSITION", word))
            return;
        int target = FindTarget(word);
        if (target < 0)
            return;
        if (destination)
            def->m_DestKind = target;
        else
            def->m_PositionKind = target;
    } else if (destination && kind == CAMKIND_CINEMATIC) {
        // No argument is read. Remainders 0, 1 and 2 give the kinds 16, 17 and 18: team 1, team 2
        // or the winning team. The pick is made once, at load, and holds until the file is read
        // again.
        def->m_DestKind = CAMKIND_TEAM1 + GameRand() % 3;
    }
}

void CCamera::ReadBlockKeyword(InfState &state, int code)
{
    CCameraDef *def = state.m_Def;
    char word[SCRIPT_TOKEN_SIZE];
    char name[SCRIPT_TOKEN_SIZE];
    // Keywords whose arguments are read only inside a block.
    if (def == nullptr) {
        // These return without reading their arguments, which the main loop then skips as unknown
        // tokens. The early return also guarantees a definition to the cases below that use def
        // unchecked; the other keywords read first and test def afterwards.
        switch (code) {
        case INF_POSITION: Trace(0, TRACE_CAMERA, "NOT IN CAMERA BLOCK 16\n"); return;
        case INF_DESTPOSITION: Trace(0, TRACE_CAMERA, "NOT IN CAMERA BLOCK 17\n"); return;
        case INF_DESTVECTOR: case INF_DESTXYZ: case INF_DESTAT: case INF_YANGLELIMIT: return;
        default: break;
        }
    }
    switch (code) {
    case INF_NAME: {
        // The word is read before def is tested, so that outside a block it is not mistaken for a
        // keyword.
        bool ok = ReadWord("NAME", word);
        if (def == nullptr)
            Trace(0, TRACE_CAMERA, "NOT IN CAMERA BLOCK 1\n");
        else if (ok)
            def->SetName(word);
        return;
    }
    case INF_MODE:
        // A word that matches none of the modes leaves the mode as it was, CAMERA_MODE_PLAYER in a
        // new definition.
        m_Reader.ReadToken(word);
        if (def == nullptr) {
            Trace(0, TRACE_CAMERA, "NOT IN CAMERA BLOCK 1\n");
        } else if (std::strcmp(word, "PLAYER") == 0) {
            def->m_Mode = CAMERA_MODE_PLAYER;
        } else if (std::strcmp(word, "REPLAY") == 0 || std::strcmp(word, "INTRO") == 0) {
            def->m_Mode = CAMERA_MODE_REPLAY;
        } else if (std::strcmp(word, "POINTOVER") == 0) {
            def->m_Mode = CAMERA_MODE_POINTOVER;
        } else if (std::strcmp(word, "SPLITCAM1") == 0) {
            def->m_Mode = CAMERA_MODE_SPLITCAM1;
        }
        return;
    case INF_POSITION:
        ReadPosition(state, false);
        return;
    case INF_DESTPOSITION:
        ReadPosition(state, true);
        return;
    default:
        break;
    }
    float v[4] = {};
    switch (code) {
    case INF_DESTVECTOR:
    case INF_DESTXYZ:
    case INF_DESTAT:
        // DESTVECTOR has three numbers; DESTXYZ and DESTAT have a fourth, the glide time in
        // updates.
        for (int i = 0; i < (code == INF_DESTVECTOR ? 3 : 4); i++)
            v[i] = m_Reader.ReadNumber();
        if (code == INF_DESTVECTOR)
            def->SetDestVector(v[0], v[1], v[2]);
        else if (code == INF_DESTXYZ)
            def->SetDestXYZ(v[0], v[1], v[2], v[3]);
        else
            def->SetDestAt(v[0], v[1], v[2], v[3]);
        return;
    case INF_YANGLELIMIT:
        v[0] = m_Reader.ReadNumber();
        v[1] = m_Reader.ReadNumber();
        // The file gives the upper limit first and the lower second, while the setter takes them
        // the other way round.
        def->SetYAngleLimit(v[1], v[0]);
        return;
    case INF_TRANSITION:
        // The word is read only to get past it; the kind stored is 1 whatever it says.
        m_Reader.ReadToken(word);
        v[0] = m_Reader.ReadNumber();
        if (def == nullptr)
            Trace(0, TRACE_CAMERA, "NOT IN CAMERA BLOCK\n");
        else
            def->SetTransition(1, v[0]);
        return;
    case INF_FOV:
    case INF_CLIP:
        // FOV has start, end and time in updates; CLIP has only the near and far distances. The
        // angle is not applied yet: m_CurrentFOV follows at Reset.
        for (int i = 0; i < (code == INF_FOV ? 3 : 2); i++)
            v[i] = m_Reader.ReadNumber();
        if (def == nullptr)
            Trace(0, TRACE_CAMERA, "NOT IN CAMERA BLOCK\n");
        else if (code == INF_FOV)
            def->SetFOV(v[0], v[1], v[2], false);
        else
            def->SetClip(v[0], v[1]);
        return;
    case INF_CLIPBSP:
        v[0] = m_Reader.ReadNumber();
        if (def != nullptr)
            def->SetClipBsp(v[0]);
        return;
    case INF_CLIPBSPFS:
        for (float &value : v)
            value = m_Reader.ReadNumber();
        if (def != nullptr)
            def->SetClipBspFs(v[0], v[1], v[2], v[3]);
        return;
    case INF_SWITCH: {
        m_Reader.ReadToken(word);
        bool named = ReadWord("SWITCH", name);
        if (def == nullptr || !named)
            return;
        // The two spline words become the negative codes that m_SwitchCount uses for the end of a
        // spline; other words are read as a frame count, so 90 means 90 frames.
        int count = std::strcmp(word, "POSSPLINEEND") == 0   ? -1
                    : std::strcmp(word, "DESTSPLINEEND") == 0 ? -2
                                                              : IntegerValue(word);
        def->SetSwitch(count, name);
        return;
    }
    case INF_ENDGAME:
        m_Reader.ReadToken(word);
        if (def != nullptr)
            def->SetEndGame(IntegerValue(word));
        return;
    case INF_PREVIOUS:
    case INF_NEXT: {
        bool ok = ReadWord(code == INF_NEXT ? "NEXT" : "PREVIOUS", name);
        if (def == nullptr || !ok)
            return;
        // Only the name is stored, cut to 31 characters, so the camera it refers to may come later
        // in the file.
        if (code == INF_NEXT)
            def->SetNextCamera(name);
        else
            def->SetPreviousCamera(name);
        return;
    }
    default:
        return;
    }
}
