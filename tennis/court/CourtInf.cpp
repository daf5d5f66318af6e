// COURT.INF: the keyword table, the reading loop and one handler per keyword.
// Every table the file fills is fixed; a line that would overrun one, a name
// that does not fit its buffer, and a whole number that is not a finite
// value in range are logged with "INF ERROR" and refused, so any file loads
// without touching memory outside the court.
#include "Court.h"

#include "CourtScoreboards.h"
#include "Crowd.h"
#include "Flag.h"
#include "trace.h"
#include <initializer_list>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The values are dispatch codes with gaps between them. Only ROTATEDFFX to MOVEDFFZ must stay
// consecutive and in this order, because ExecuteInfCommand computes their render ops from the
// distance to ciROTATEDFFX.
enum ECourtInfCode {
    ciREPLAYCAMERAHEIGHT = 0, ciCOURTLENGTH = 1, ciCOURTWIDTH = 2, ciLOADSIZE = 3, ciBSPDIRECTORY = 4,
    ciDFFDIRECTORY = 5, ciSPLINEDIRECTORY = 6, ciTEXDIRECTORY = 7, ciBACKDROP = 8, ciDUSTTEXTURE = 9,
    ciLENSFLARE = 10, ciLIGHTGLOW = 11, ciARENASIZE = 12, ciCROWDDFF = 13, ciUMPIRE = 14, ciLINEJUDGES = 15,
    ciBALLBOYS = 16, ciLINEJUDGEMODEL = 18, ciLINEJUDGEMODEL2 = 19, ciBALLBOYMODEL = 20, ciSCOREBOARD = 21,
    ciWIMBLEBOARD = 22, ciSERVESPEED = 23, ciSCUFFMARKS = 24, ciSTARTCAMERA = 25, ciFLAG = 26,
    ciCAMERASPLINE = 33, ciAMBIENT = 34, ciDIRECT = 35, ciSPOT = 36, ciTEXDICTIONARY = 37,
    ciTEXTUREWITHMASK = 38, ciTEXTURE = 39, ciBSP = 40, ciDFF = 41, ciHANIM = 42, ciCOURTCENTRE = 43,
    ciMETRIC = 44, ciDOOR = 45, ciBALLCOLOR = 46, ciBALLSCALE = 47, ciINVERTCAMERA = 48, ciSTATE = 49,
    ciSNAPSHOTFORDOFBLUR = 50, ciRENDERDOFBLUR = 51, ciRENDERDFF = 52, ciRENDERBSP = 53, ciRENDERSCUFFS = 54,
    ciRENDERSHADOWS = 55, ciRENDERTARGETS = 56, ciRENDERFLOOR = 57, ciRENDERCROWD = 58, ciRENDERFLAGS = 59,
    ciRENDERSCORE = 60, ciRENDERPLAYERS = 61, ciRENDEROFFICIALS = 62, ciANIMATECOURTCLOUDS = 63,
    ciROTATEDFFX = 64, ciROTATEDFFY = 65, ciROTATEDFFZ = 66, ciMOVEDFFX = 67, ciMOVEDFFY = 68, ciMOVEDFFZ = 69,
    ciSCALEDFF = 70, ciROTATEDFF = 71, ciROTATEDFFXYZ = 72, ciCLONEDFF = 73, ciDEFAULTSPLIT1 = 101,
    ciDEFAULTSPLIT2 = 102, ciDEFAULTSPLIT3 = 103, ciDEFAULTSPLIT4 = 104, ciDEFAULTCINE = 105,
    ciCOURTSURFACE = 108, ciADJUSTLINEJUDGE = 109, ciCAMFLASH = 110, ciPLAYERCHAIRSOFFSET = 111,
    ciPLAYERCHAIRSXOFFSET = 112, ciPLAYERCHAIRSYOFFSET = 113, ciCOLCYL = 114, ciDCOLCYL = 115,
};

// The row with -1 ends the table and must stay last, as KeywordText stops on it. A keyword listed
// here without a case in ExecuteInfCommand, such as HANIM or STARTCAMERA, is logged as unhandled
// and its line skipped.
const CScriptKeyword s_CourtKeywords[] = {
    {ciCOLCYL, "COLCYL"}, {ciDCOLCYL, "DCOLCYL"}, {ciREPLAYCAMERAHEIGHT, "REPLAYCAMERAHEIGHT"},
    {ciCOURTLENGTH, "COURTLENGTH"}, {ciCOURTWIDTH, "COURTWIDTH"}, {ciLOADSIZE, "LOADSIZE"},
    {ciBSPDIRECTORY, "BSPDIRECTORY"}, {ciDFFDIRECTORY, "DFFDIRECTORY"}, {ciSPLINEDIRECTORY, "SPLINEDIRECTORY"},
    {ciTEXDIRECTORY, "TEXDIRECTORY"}, {ciBACKDROP, "BACKDROP"}, {ciLENSFLARE, "LENSFLARE"},
    {ciLIGHTGLOW, "LIGHTGLOW"}, {ciARENASIZE, "ARENASIZE"}, {ciDUSTTEXTURE, "DUSTTEXTURE"},
    {ciUMPIRE, "UMPIRE"}, {ciLINEJUDGES, "LINEJUDGES"}, {ciBALLBOYS, "BALLBOYS"},
    {ciLINEJUDGEMODEL, "LINEJUDGEMODEL"}, {ciLINEJUDGEMODEL2, "LINEJUDGEMODEL2"},
    {ciBALLBOYMODEL, "BALLBOYMODEL"}, {ciSCOREBOARD, "SCOREBOARD"}, {ciWIMBLEBOARD, "WIMBLEBOARD"},
    {ciSERVESPEED, "SERVESPEED"}, {ciSCUFFMARKS, "SCUFFMARKS"}, {ciSTARTCAMERA, "STARTCAMERA"},
    {ciFLAG, "FLAG"}, {ciAMBIENT, "AMBIENT"}, {ciDIRECT, "DIRECT"}, {ciSPOT, "SPOT"},
    {ciTEXDICTIONARY, "TEXDICTIONARY"}, {ciTEXTUREWITHMASK, "TEXTUREWITHMASK"}, {ciTEXTURE, "TEXTURE"},
    {ciBSP, "BSP"}, {ciDFF, "DFF"}, {ciCLONEDFF, "CLONEDFF"}, {ciHANIM, "HANIM"}, {ciCROWDDFF, "CROWDDFF"},
    {ciBALLCOLOR, "BALLCOLOR"}, {ciBALLSCALE, "BALLSCALE"}, {ciCAMERASPLINE, "CAMERASPLINE"},
    {ciCOURTCENTRE, "COURTCENTRE"}, {ciMETRIC, "METRIC"}, {ciDOOR, "DOOR"}, {ciINVERTCAMERA, "INVERTCAMERA"},
    {ciSTATE, "STATE"}, {ciSNAPSHOTFORDOFBLUR, "SNAPSHOTFORDOFBLUR"}, {ciRENDERDOFBLUR, "RENDERDOFBLUR"},
    {ciRENDERDFF, "RENDERDFF"}, {ciRENDERFLOOR, "RENDERFLOOR"}, {ciRENDERCROWD, "RENDERCROWD"},
    {ciRENDERFLAGS, "RENDERFLAGS"}, {ciRENDERSCORE, "RENDERSCORE"}, {ciRENDERBSP, "RENDERBSP"},
    {ciRENDERSCUFFS, "RENDERSCUFFS"}, {ciRENDERSHADOWS, "RENDERSHADOWS"}, {ciRENDERTARGETS, "RENDERTARGETS"},
    {ciRENDERPLAYERS, "RENDERPLAYERS"}, {ciRENDEROFFICIALS, "RENDEROFFICIALS"}, {ciROTATEDFFX, "ROTATEDFFX"},
    {ciROTATEDFFY, "ROTATEDFFY"}, {ciROTATEDFFZ, "ROTATEDFFZ"}, {ciMOVEDFFX, "MOVEDFFX"},
    {ciMOVEDFFY, "MOVEDFFY"}, {ciMOVEDFFZ, "MOVEDFFZ"}, {ciSCALEDFF, "SCALEDFF"}, {ciROTATEDFF, "ROTATEDFF"},
    {ciROTATEDFFXYZ, "ROTATEDFFXYZ"}, {ciANIMATECOURTCLOUDS, "ANIMATECOURTCLOUDS"},
    {ciDEFAULTSPLIT1, "DEFAULTSPLIT1"}, {ciDEFAULTSPLIT2, "DEFAULTSPLIT2"}, {ciDEFAULTSPLIT3, "DEFAULTSPLIT3"},
    {ciDEFAULTSPLIT4, "DEFAULTSPLIT4"}, {ciDEFAULTCINE, "DEFAULTCINE"}, {ciCAMFLASH, "CAMFLASH"},
    {ciADJUSTLINEJUDGE, "ADJUSTLINEJUDGE"}, {ciCOURTSURFACE, "COURTSURFACE"},
    {ciPLAYERCHAIRSOFFSET, "PLAYERCHAIRSOFFSET"}, {ciPLAYERCHAIRSXOFFSET, "PLAYERCHAIRSXOFFSET"},
    {ciPLAYERCHAIRSYOFFSET, "PLAYERCHAIRSYOFFSET"}, {-1, ""},
};
// Adding a keyword means raising this count too.
static_assert(sizeof(s_CourtKeywords) / sizeof(s_CourtKeywords[0]) == 81, "80 keywords and the end row");

// The code of a word is stored as the argument of render op 3, so renumbering a row changes what
// the code that runs the render list receives.
const CScriptKeyword s_StateWords[] = {
    {0, "ZTESTOFF"}, {1, "ZWRITEOFF"}, {2, "ZTESTON"}, {3, "ZWRITEON"}, {4, "FLAT"}, {5, "GOURAUD"},
    {6, "VERTEXALPHAON"}, {7, "VERTEXALPHAOFF"}, {8, "DITHERON"}, {9, "DITHEROFF"}, {10, "LIGHTSON"},
    {11, "LIGHTSOFF"}, {12, "NORMALALPHA"}, {13, "ADDALPHA"}, {14, "CULLON"}, {15, "CULLOFF"}, {-1, ""},
};
static_assert(sizeof(s_StateWords) / sizeof(s_StateWords[0]) == 17, "16 words and the end row");

// The reverse of the reader's lookup, for log messages of handlers shared by several keywords. An
// unlisted code gives "?", never null.
const char *KeywordText(int code)
{
    for (const CScriptKeyword *k = s_CourtKeywords; k->m_Id != -1; k++)
        if (k->m_Id == code)
            return k->m_Text;
    return "?";
}

// Truncates toward zero a value known to be finite and inside int16's range.
int16_t ToCentimetres(float metres)
{
    // 12.345 metres becomes 1234. Values past the range are held at its ends, so 400 metres is
    // stored as 32767, while NaN and infinity become 0. The limits come first because converting a
    // float that does not fit is undefined.
    float cm = metres * 100.0f;
    if (!std::isfinite(cm) || cm > 32767.0f || cm < -32768.0f) {
        Trace(-1, TRACE_COURT, "INF ERROR: CAMFLASH %f OUT OF RANGE\n", (double)metres);
        cm = !std::isfinite(cm) ? 0.0f : (cm > 0.0f ? 32767.0f : -32768.0f);
    }
    return (int16_t)cm;
}

} // namespace

// The number is passed on unchecked; use ReadWhole where the result becomes a count, an index or a
// colour channel.
float CCourt::ReadValue() { return m_Reader.ReadNumber(); }

// Reads a number and drops its fraction, so 3.9 gives 3 and -3.9 gives -3. A refused number counts
// as 0, but it has still been consumed, so the reader stays in step with the line.
int CCourt::ReadWhole(const char *keyword)
{
    float value = m_Reader.ReadNumber();
    // int's range is [-2^31, 2^31); 2147483648.0f is the first float past it.
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f) {
        Trace(-1, TRACE_COURT, "INF ERROR: %s NUMBER OUT OF RANGE\n", keyword);
        return 0;
    }
    return (int)value;
}

// Reads a word and formats it into out; refuses (and leaves out alone) a
// result that would not fit, as a truncated name or directory would name
// something else.
bool CCourt::ReadName(char *out, int size, const char *keyword, const char *format, const char *a, const char *b)
{
    // The format receives a, the word and b in that order. For DFFDIRECTORY in doubles, the word X
    // becomes ARENAS\X.DBL.
    char word[SCRIPT_TOKEN_SIZE];
    m_Reader.ReadToken(word, sizeof word);
    char built[256];
    int length = std::snprintf(built, sizeof built, format, a, word, b);
    // snprintf returns the full length even when it had to cut the text, so this catches both a
    // short out and a cut result. It relies on size being no more than the 256 bytes of built, as
    // the copy below takes length + 1 bytes from there.
    if (length < 0 || length >= size) {
        Trace(-1, TRACE_COURT, "INF ERROR: %s NAME %s TOO LONG\n", keyword, word);
        return false;
    }
    std::memcpy(out, built, (size_t)length + 1);
    return true;
}

// Drops the rest of the current line, so that unread arguments are not taken for keywords. A null
// message skips silently.
void CCourt::SkipLine(const char *message)
{
    if (message)
        Trace(-1, TRACE_COURT, "%s", message);
    m_Reader.SkipLine();
}

// Returns false only when the file cannot be opened or the directory's length is unusable. Lines
// refused during the loop are logged and the result is still true.
bool CCourt::ReadCourtInf(const char *directory, bool singles)
{
    char path[300];
    // The directory must end in its separator, since the file name is joined on directly.
    std::snprintf(path, sizeof path, "%sCOURT.INF", directory);
    if (!m_Reader.Open(path))
        return false;
    size_t length = std::strlen(directory);
    // One more character than usual is allowed because the trailing separator is dropped: a
    // directory of exactly COURT_DIRECTORY_SIZE characters leaves one fewer plus the terminator,
    // which just fills the buffer. An empty one is refused because length - 1 would wrap around.
    if (length == 0 || length > (size_t)COURT_DIRECTORY_SIZE) {
        Trace(-1, TRACE_COURT, "INF ERROR: DIRECTORY %s TOO LONG\n", directory);
        m_Reader.Close();
        return false;
    }
    // All four directories start as the court's own; the directory keywords replace them one at a
    // time.
    for (char *member : {m_DFFDirectory, m_BSPDirectory, m_SplineDirectory, m_TexDirectory}) {
        std::memcpy(member, directory, length - 1);
        member[length - 1] = '\0';
    }
    while (m_Reader.GetPosition() < m_Reader.GetSize()) {
        int code = m_Reader.ReadKeyword(s_CourtKeywords);
        if (code == SCRIPT_KEYWORD_END)
            break;
        if (code == SCRIPT_KEYWORD_UNKNOWN)
            continue;
        // Commands run as they are read, so the order of lines matters: a BSP line before lights,
        // and a DFF line before anything that names it.
        ExecuteInfCommand(code, singles);
    }
    m_Reader.Close();
    // Undoes the directory a DFFDIRECTORY line may have set, so model loads after this one start
    // from MODELS.
    if (m_pModels)
        m_pModels->SetDirectory("MODELS");
    return true;
}

// Call this before reading any argument and before AddRenderOp. When there is no room it has
// already logged and skipped the line, so the caller only has to leave.
bool CCourt::HasRenderRoom(int entries, const char *keyword)
{
    // Asking for the whole group at once keeps a keyword that expands to several ops from being
    // added in part.
    if (m_nRenderOps + entries <= COURT_MAX_RENDER_OPS)
        return true;
    Trace(-1, TRACE_COURT, "INF ERROR: %s RENDER LIST FULL\n", keyword);
    m_Reader.SkipLine();
    return false;
}

// Does no bounds check of its own; HasRenderRoom must have agreed first. The argument is narrowed
// to 16 bits, which holds the DFF indices, state words and zeros passed here.
void CCourt::AddRenderOp(int op, int argument, float value)
{
    CourtRenderOp &entry = m_RenderOps[m_nRenderOps++];
    entry.op = op;
    entry.argument = (int16_t)argument;
    entry.value = value;
}

// RENDERDFF and the DFF moves: the DFF's index (-1 when missing) and, for the
// moves, the value that follows it.
void CCourt::AddRenderOpForDff(int op)
{
    char name[SCRIPT_TOKEN_SIZE];
    m_Reader.ReadToken(name, sizeof name);
    // The index is looked up while loading, so the DFF or CLONEDFF line must come earlier in the
    // file. A missing name is still recorded, with -1.
    int index = FindDffIndex(name);
    // Op 4 is RENDERDFF, the one caller whose line has no number after the name.
    float value = op == 4 ? 0.0f : ReadValue();
    AddRenderOp(op, index, value);
}

// Each case must consume its keyword's arguments or skip the line, because the next keyword is
// read from wherever the reader is left.
void CCourt::ExecuteInfCommand(int code, bool singles)
{
    switch (code) {
    case ciCOLCYL:
    case ciDCOLCYL: {
        float v[5];
        for (float &f : v)
            f = ReadValue();
        // COLCYL applies to singles and DCOLCYL to doubles. The five numbers are read in both
        // cases, so a cylinder for the other kind of match is passed over cleanly.
        if ((code == ciCOLCYL) == singles) {
            NewColCylinder();
            AddColCylinder(v[0], v[1], v[2], v[3], v[4]);
        }
        break;
    }
    case ciREPLAYCAMERAHEIGHT: m_ReplayCameraHeight = ReadValue(); break;
    case ciCOURTLENGTH: m_CourtLength = ReadValue(); break;
    case ciCOURTWIDTH: m_CourtWidth = ReadValue(); break;
    case ciLOADSIZE: break;
    case ciBSPDIRECTORY:
        // Unlike the next two directories this one gets no ARENAS prefix, as InfBSP adds it when
        // it builds the path.
        ReadName(m_BSPDirectory, COURT_DIRECTORY_SIZE, "BSPDIRECTORY", "%s%s%s", "", singles ? "" : ".DBL");
        break;
    case ciDFFDIRECTORY:
        // The model loader is switched only if the name fitted; otherwise both it and the member
        // keep the earlier directory.
        if (ReadName(m_DFFDirectory, COURT_DIRECTORY_SIZE, "DFFDIRECTORY", "%s%s%s", "ARENAS\\",
                     singles ? "" : ".DBL") &&
            m_pModels)
            m_pModels->SetDirectory(m_DFFDirectory);
        break;
    case ciSPLINEDIRECTORY:
        ReadName(m_SplineDirectory, COURT_DIRECTORY_SIZE, "SPLINEDIRECTORY", "%s%s%s", "ARENAS\\",
                 singles ? "" : ".DBL");
        break;
    // No prefix and no doubles suffix, so singles and doubles share one texture directory.
    case ciTEXDIRECTORY: ReadName(m_TexDirectory, COURT_DIRECTORY_SIZE, "TEXDIRECTORY", "%s%s%s"); break;
    case ciBACKDROP: {
        unsigned char *c[4] = {&m_Backdrop.red, &m_Backdrop.green, &m_Backdrop.blue, &m_Backdrop.alpha};
        for (unsigned char *channel : c)
            *channel = (unsigned char)ReadWhole("BACKDROP");
        break;
    }
    case ciLENSFLARE: {
        if (m_nLensFlares >= COURT_MAX_LENS_FLARES) {
            SkipLine("INF ERROR: LENSFLARE TABLE FULL\n");
            break;
        }
        // Separate initialisers fix the reading order. Calling ReadValue three times inside the
        // argument list would leave it to the compiler which coordinate is read first.
        float x = ReadValue(), y = ReadValue(), z = ReadValue();
        AddLensFlare(x, y, z);
        break;
    }
    case ciLIGHTGLOW: {
        if (m_nLightGlows >= COURT_MAX_LIGHT_GLOWS) {
            SkipLine("INF ERROR: LIGHTGLOW TABLE FULL\n");
            break;
        }
        float x = ReadValue(), y = ReadValue(), z = ReadValue();
        AddLightGlow(x, y, z, ReadWhole("LIGHTGLOW"));
        break;
    }
    case ciARENASIZE: m_ArenaSize = ReadWhole("ARENASIZE"); break;
    case ciDUSTTEXTURE: InfDustTexture(); break;
    case ciUMPIRE: m_bUmpire = ReadValue() != 0.0f; break;
    case ciLINEJUDGES: {
        // Four judges are made for any count but 0; every later loop uses the count.
        int count = ReadWhole("LINEJUDGES");
        if (count != 0 && count != COURT_NUM_LINE_JUDGES)
            Trace(-1, TRACE_COURT, "INF ERROR: LINEJUDGES %d, 0 OR 4 EXPECTED\n", count);
        m_nLineJudges = count != 0 ? COURT_NUM_LINE_JUDGES : 0;
        break;
    }
    case ciBALLBOYS: {
        int count = ReadWhole("BALLBOYS");
        // The count is held at the nearer limit: 9 gives 6 and -1 gives 0. The 6 in the message is
        // typed out, so it must follow any change to COURT_MAX_BALL_BOYS.
        if (count < 0 || count > COURT_MAX_BALL_BOYS) {
            Trace(-1, TRACE_COURT, "INF ERROR: BALLBOYS %d OUTSIDE 0 TO 6\n", count);
            count = count < 0 ? 0 : COURT_MAX_BALL_BOYS;
        }
        m_nBallBoys = count;
        break;
    }
    case ciLINEJUDGEMODEL: InfLineJudgeModel(false); break;
    case ciLINEJUDGEMODEL2: InfLineJudgeModel(true); break;
    case ciBALLBOYMODEL: {
        char word[SCRIPT_TOKEN_SIZE];
        m_Reader.ReadToken(word, sizeof word);
        // The word in the file is read only to move past it; the model name is the same for every
        // court.
        std::strcpy(m_BallBoyModel, "bb");
        break;
    }
    case ciSCOREBOARD: m_bScoreboard = ReadValue() != 0.0f; break;
    case ciWIMBLEBOARD: InfWimbleboard(); break;
    case ciSERVESPEED: m_bServeSpeed = ReadValue() != 0.0f; break;
    case ciSCUFFMARKS: m_bScuffMarks = ReadValue() != 0.0f; break;
    case ciFLAG: InfFlag(); break;
    case ciAMBIENT: InfAmbient(); break;
    case ciDIRECT: InfLight(false); break;
    case ciSPOT: InfLight(true); break;
    case ciTEXDICTIONARY: SkipLine("INF ERROR: TEXTURE DICTIONARY NOT IMPLEMENTED!!!!!\n"); break;
    case ciTEXTUREWITHMASK: SkipLine("INF ERROR: TEXTUREWITHMASK NOT IMPLEMENTED!!!!!\n"); break;
    case ciTEXTURE: SkipLine("INF ERROR: TEXTURE NOT IMPLEMENTED!!!!!\n"); break;
    case ciBSP: InfBSP(); break;
    case ciDFF: InfDff(singles); break;
    case ciCLONEDFF: InfCloneDff(); break;
    case ciCROWDDFF: InfCrowdDff(); break;
    case ciBALLCOLOR: {
        float r = ReadValue(), g = ReadValue(), b = ReadValue();
        m_BallColour = {r, g, b, 1.0f};
        break;
    }
    // Read and dropped, so that the number is not taken for the next keyword.
    case ciBALLSCALE: ReadValue(); break;
    case ciCOURTCENTRE: {
        float x = ReadValue(), y = ReadValue(), z = ReadValue();
        // Offsets add up over several lines and reach only the models placed afterwards. InfBSP
        // sets the centre back to zero, so this keyword belongs after BSP and before the DFF lines
        // it should shift.
        m_Centre.x += x;
        m_Centre.y += y;
        m_Centre.z += z;
        break;
    }
    case ciMETRIC: m_bMetric = ReadValue() != 0.0f; break;
    case ciDOOR: InfDoor(); break;
    case ciINVERTCAMERA:
    case ciRENDERFLOOR:
    case ciRENDERCROWD:
    case ciSNAPSHOTFORDOFBLUR:
    case ciRENDERDOFBLUR:
    case ciRENDERBSP:
    case ciRENDERSCUFFS:
    case ciRENDERSHADOWS:
    case ciRENDERTARGETS:
    case ciRENDERPLAYERS:
    case ciRENDEROFFICIALS:
    case ciANIMATECOURTCLOUDS: {
        // These keywords take no arguments, so each maps straight to one render op. The code is
        // compared before the room is checked, so a full list is logged and the line skipped just
        // once.
        static const struct { int code, op; } ops[] = {
            {ciINVERTCAMERA, 2}, {ciRENDERFLOOR, 5}, {ciRENDERCROWD, 6}, {ciSNAPSHOTFORDOFBLUR, 0},
            {ciRENDERDOFBLUR, 1}, {ciRENDERBSP, 7}, {ciRENDERSCUFFS, 9}, {ciRENDERSHADOWS, 8},
            {ciRENDERTARGETS, 21}, {ciRENDERPLAYERS, 10}, {ciRENDEROFFICIALS, 11}, {ciANIMATECOURTCLOUDS, 20},
        };
        for (const auto &entry : ops)
            if (entry.code == code && HasRenderRoom(1, KeywordText(code)))
                AddRenderOp(entry.op, 0);
        break;
    }
    case ciSTATE: {
        // The room is checked before the word is read, because a refusal skips the line itself.
        if (!HasRenderRoom(1, "STATE"))
            break;
        int word = m_Reader.ReadKeyword(s_StateWords);
        // An unknown word has had its line skipped by the reader; the end of the text has none.
        AddRenderOp(3, word >= 0 ? word : -1);
        break;
    }
    case ciRENDERFLAGS:
        // One keyword expands to ops 12, 13 and 9, run in that order. RENDERSCORE adds the last
        // two, and op 9 is also what RENDERSCUFFS adds.
        if (HasRenderRoom(3, "RENDERFLAGS")) {
            AddRenderOp(12, 0);
            AddRenderOp(13, 0);
            AddRenderOp(9, 0);
        }
        break;
    case ciRENDERSCORE:
        if (HasRenderRoom(2, "RENDERSCORE")) {
            AddRenderOp(13, 0);
            AddRenderOp(9, 0);
        }
        break;
    case ciRENDERDFF:
        if (HasRenderRoom(1, "RENDERDFF"))
            AddRenderOpForDff(4);
        break;
    case ciROTATEDFFX:
    case ciROTATEDFFY:
    case ciROTATEDFFZ:
    case ciMOVEDFFX:
    case ciMOVEDFFY:
    case ciMOVEDFFZ:
        // The six codes from 64 to 69 become ops 14 to 19; MOVEDFFX, code 67, gives 14 + 3 = 17.
        if (HasRenderRoom(1, KeywordText(code)))
            AddRenderOpForDff(14 + (code - ciROTATEDFFX));
        break;
    case ciSCALEDFF:
    case ciROTATEDFF:
    case ciROTATEDFFXYZ: InfTransformDff(code); break;
    case ciCAMFLASH: InfCameraFlash(); break;
    case ciADJUSTLINEJUDGE: m_LineJudgeAdjust = ReadValue(); break;
    case ciCOURTSURFACE: {
        char word[SCRIPT_TOKEN_SIZE];
        m_Reader.ReadToken(word, sizeof word);
        static const struct { const char *word; int code; } surfaces[] = {
            {"CLAY", csCLAY}, {"CARPET", csCARPET}, {"GRASS", csGRASS}, {"CONCRETE", csHARD}, {"HARD", csHARD},
        };
        // Set first, so that a word not in the table leaves csOTHER rather than the surface of an
        // earlier line.
        m_Surface = csOTHER;
        for (const auto &s : surfaces)
            if (std::strcmp(word, s.word) == 0)
                m_Surface = s.code;
        break;
    }
    case ciPLAYERCHAIRSOFFSET: m_ChairsOffset = ReadValue(); break;
    case ciPLAYERCHAIRSXOFFSET: m_ChairsXOffset = ReadValue(); break;
    case ciPLAYERCHAIRSYOFFSET: m_ChairsYOffset = ReadValue(); break;
    default:
        // Reached by keywords that are in the table but have no case above, among them
        // CAMERASPLINE and DEFAULTCINE.
        Trace(-1, TRACE_COURT, "UNHANDLED INF COMMAND %d\n", code);
        m_Reader.SkipLine();
        break;
    }
}

void CCourt::InfLineJudgeModel(bool second)
{
    char *model = second ? m_LineJudgeModel2 : m_LineJudgeModel;
    char *high = second ? m_LineJudgeHigh2 : m_LineJudgeHigh;
    const char *keyword = second ? "LINEJUDGEMODEL2" : "LINEJUDGEMODEL";
    char word[SCRIPT_TOKEN_SIZE];
    m_Reader.ReadToken(word, sizeof word);
    // The name and its "high" form must both fit.
    if (std::strlen(word) + 4 >= (size_t)COURT_MODEL_NAME_SIZE) {
        Trace(-1, TRACE_COURT, "INF ERROR: %s NAME %s TOO LONG\n", keyword, word);
        return;
    }
    // These copies are unbounded and depend on the length check above, which leaves room for the
    // four letters of "high" and the terminator.
    std::strcpy(model, word);
    std::strcpy(high, word);
    std::strcat(high, "high");
    // The first model's line clears the second, so LINEJUDGEMODEL2 takes effect only when it comes
    // after LINEJUDGEMODEL.
    if (!second) {
        m_LineJudgeModel2[0] = '\0';
        m_LineJudgeHigh2[0] = '\0';
    }
}

void CCourt::InfDustTexture()
{
    char name[SCRIPT_TOKEN_SIZE], mask[SCRIPT_TOKEN_SIZE];
    // Tested before any token is read, so that the skip drops exactly this line.
    if (m_nDustTextures >= COURT_MAX_DUST_TEXTURES) {
        SkipLine("INF ERROR: DUSTTEXTURE TABLE FULL\n");
        return;
    }
    m_Reader.ReadToken(name, sizeof name);
    m_Reader.ReadToken(mask, sizeof mask);
    // The image path is shared state: it points at the court's textures for this one read and is
    // set to "textures" afterwards, whether or not the read worked.
    SetCourtImagePath(m_TexDirectory);
    DebugPrint("Current Tex Dic = %p\n", (void *)RwTexDictionaryGetCurrent());
    if (m_pHost)
        m_pHost->DumpTexDictionary(RwTexDictionaryGetCurrent());
    RwTexture *texture = ReadCourtTexture(name, mask);
    // A texture that fails to load takes no slot, so the entries up to m_nDustTextures are never
    // null.
    if (texture)
        m_pDustTextures[m_nDustTextures++] = texture;
    SetCourtImagePath("textures");
}

void CCourt::InfWimbleboard()
{
    RwV3d p, a, b;
    for (RwV3d *v : {&p, &a, &b}) {
        v->x = ReadValue();
        v->y = ReadValue();
        v->z = ReadValue();
    }
    float size = ReadValue();
    // The scoreboards object is made by the first line that needs it, and later WIMBLEBOARD lines
    // add their boards to the same one.
    if (!m_pScoreboards)
        m_pScoreboards = new CCourtScoreboards;
    if (m_pScoreboards)
        m_pScoreboards->AddBoard(&p, &a, &b, size);
}

void CCourt::InfFlag()
{
    // In order: the position, the wind angle and three sizes.
    float v[7];
    for (float &f : v)
        f = ReadValue();
    // A second FLAG line replaces the first flag rather than leaking it.
    delete[] m_pFlags;
    // Allocated as an array of one, to match the delete[] above.
    m_pFlags = new CFlag[1];
    m_nFlags = m_pFlags ? 1 : 0;
    if (!m_pFlags)
        return;
    m_pFlags[0].SetPosition(v[0], v[1], v[2]);
    m_pFlags[0].SetWindAngle(v[3]);
    m_pFlags[0].SetSize(v[4], v[5], v[6]);
    m_pFlags[0].Create(0);
}

void CCourt::InfCameraFlash()
{
    // The numbers are read before the table is checked, so a flash too many is dropped with its
    // line fully consumed and no message.
    float x = ReadValue(), y = ReadValue(), z = ReadValue();
    if (m_nCameraFlashes >= COURT_MAX_CAMERA_FLASHES)
        return;
    CourtCameraFlash &flash = m_CameraFlashes[m_nCameraFlashes++];
    flash.x = ToCentimetres(x);
    flash.y = ToCentimetres(y);
    flash.z = ToCentimetres(z);
}

void CCourt::InfDoor()
{
    if (m_nDoors >= COURT_MAX_DOORS)
        return;
    // The extra four bytes hold ".DFF"; the token size already counts the terminator.
    char name[SCRIPT_TOKEN_SIZE], file[SCRIPT_TOKEN_SIZE + 4];
    m_Reader.ReadToken(name, sizeof name);
    std::snprintf(file, sizeof file, "%s.DFF", name);
    // The door moves a model that an earlier line loaded; nothing is loaded here.
    RpClump *clump = m_pModels ? m_pModels->Find(file) : nullptr;
    // Both numbers are read before the clump is tested, which keeps the reader in step when the
    // model is missing.
    float closed = ReadValue(), open = ReadValue();
    if (!clump) {
        Trace(-1, TRACE_COURT, "Cannot find clump %s\n", name);
        return;
    }
    m_Doors[m_nDoors++].Init(clump, closed, open);
}

void CCourt::InfTransformDff(int code)
{
    char name[SCRIPT_TOKEN_SIZE];
    m_Reader.ReadToken(name, sizeof name);
    int index = FindDffIndex(name);
    // A non-null clump implies m_pModels is set, since the DFF and CLONEDFF handlers count a slot
    // only after m_pModels has loaded it. That is why the calls below do not test the pointer.
    RpClump *clump = index >= 0 ? m_pDffs[index] : nullptr;
    // ROTATEDFF carries a single angle, about y; the other two keywords carry three numbers.
    if (code == ciROTATEDFF) {
        float degrees = ReadValue();
        if (clump)
            m_pModels->RotateClumpY(clump, degrees, false);
        return;
    }
    float x = ReadValue(), y = ReadValue(), z = ReadValue();
    if (!clump)
        return;
    if (code == ciSCALEDFF) {
        m_pModels->ScaleClump(clump, x, y, z);
    } else {
        // Rotations do not commute, so the order x, y, z is part of what the file's angles mean.
        m_pModels->RotateClumpX(clump, x, false);
        m_pModels->RotateClumpY(clump, y, false);
        m_pModels->RotateClumpZ(clump, z, false);
    }
}

void CCourt::InfBSP()
{
    char word[SCRIPT_TOKEN_SIZE], path[COURT_DIRECTORY_SIZE + 32];
    // The word is read only to move past it: the world's file is always ARENA.BSP in the BSP
    // directory.
    m_Reader.ReadToken(word, sizeof word);
    std::snprintf(path, sizeof path, "ARENAS\\%s\\%s.BSP", m_BSPDirectory, "ARENA");
    // A second BSP line would lose the first world and its lights' tie to it.
    if (m_pWorld) {
        Trace(-1, TRACE_COURT, "INF ERROR: BSP ALREADY LOADED\n");
        return;
    }
    // When the load fails m_pWorld stays null, and the light keywords that follow are refused.
    m_pWorld = LoadBSP(path);
    if (!m_pWorld) {
        Trace(-1, TRACE_COURT, "INF ERROR: Failed to load court %s\n", path);
        return;
    }
    // Done here so that the loader knows the world before the DFF lines that follow.
    if (m_pModels)
        m_pModels->SetWorld(m_pWorld);
    m_Centre = {0.0f, 0.0f, 0.0f};
}

void CCourt::InfDff(bool singles)
{
    if (m_nDffs >= COURT_MAX_DFFS) {
        SkipLine("INF ERROR: DFF TABLE FULL\n");
        return;
    }
    char name[SCRIPT_TOKEN_SIZE], file[SCRIPT_TOKEN_SIZE + 4];
    m_Reader.ReadToken(name, sizeof name);
    std::snprintf(file, sizeof file, "%s.DFF", name);
    // The fourth number is an extra x shift used in doubles only. With x 10 and dx 2, the model
    // stands at 10 in singles and 12 in doubles, before the centre is added.
    float x = ReadValue(), y = ReadValue(), z = ReadValue(), dx = ReadValue();
    SetCourtImagePath(m_DFFDirectory);
    RpClump *clump = m_pModels ? m_pModels->LoadDFF(file, true) : nullptr;
    // The slot is filled before the load is known to have worked, but m_nDffs rises only at the
    // end, so the next DFF line reuses a failed one.
    m_pDffs[m_nDffs] = clump;
    m_bDffVisible[m_nDffs] = true;
    if (std::strcmp(file, "LINES.DFF") == 0)
        m_pCourtLines = clump;
    // Set back ahead of the null test, so that a failed load does not leave the image path on the
    // model directory.
    SetCourtImagePath(m_TexDirectory);
    if (!clump)
        return;
    if (!singles) {
        Trace(0, TRACE_COURT, "Adding Doubles Variable %f\n", (double)dx);
        x += dx;
    }
    m_pModels->SetClumpPosition(clump, x + m_Centre.x, y + m_Centre.y, z + m_Centre.z);
    if (std::strcmp(name, "CLOUDSV") == 0)
        m_pModels->SetClumpPrelight(clump, 0, 0, 0);
    if (std::strcmp(name, "CHECKER") == 0)
        m_pModels->SetClumpPrelightAlpha(clump, 32);
    m_nDffs++;
}

void CCourt::InfCloneDff()
{
    if (m_nDffs >= COURT_MAX_DFFS) {
        SkipLine("INF ERROR: CLONEDFF TABLE FULL\n");
        return;
    }
    char newName[SCRIPT_TOKEN_SIZE], source[SCRIPT_TOKEN_SIZE], file[SCRIPT_TOKEN_SIZE + 4];
    m_Reader.ReadToken(newName, sizeof newName);
    m_Reader.ReadToken(source, sizeof source);
    float x = ReadValue(), y = ReadValue(), z = ReadValue();
    std::snprintf(file, sizeof file, "%s.DFF", source);
    // A clone is a fresh load of the source's file, not a copy of the clump in memory, so moves
    // applied to the source earlier do not carry over.
    RpClump *clump = m_pModels ? m_pModels->LoadDFF(file, true) : nullptr;
    m_pDffs[m_nDffs] = clump;
    m_bDffVisible[m_nDffs] = true;
    if (!clump)
        return;
    std::snprintf(file, sizeof file, "%s.DFF", newName);
    // The new name, with its extension, has the same form that InfDoor looks up, so a door can
    // refer to a clone.
    m_pModels->RenameClump(clump, file);
    m_pModels->SetClumpPosition(clump, x + m_Centre.x, y + m_Centre.y, z + m_Centre.z);
    m_nDffs++;
}

void CCourt::InfCrowdDff()
{
    // Each number goes into its own variable in file order, with the name between the first and
    // the second.
    int slot = ReadWhole("CROWDDFF");
    char name[SCRIPT_TOKEN_SIZE], file[SCRIPT_TOKEN_SIZE + 4];
    m_Reader.ReadToken(name, sizeof name);
    int a = ReadWhole("CROWDDFF"), b = ReadWhole("CROWDDFF");
    int columns = ReadWhole("CROWDDFF"), rows = ReadWhole("CROWDDFF");
    float number = ReadValue();
    std::snprintf(file, sizeof file, "%s.DFF", name);
    SetCourtImagePath(m_DFFDirectory);
    RpClump *clump = m_pModels ? m_pModels->LoadDFF(file, true) : nullptr;
    SetCourtImagePath(m_TexDirectory);
    if (!clump)
        return;
    // Snaps the texture coordinates in steps of a quarter, and must come before the clump is
    // handed to the crowd.
    m_pModels->SnapClumpTexCoords(clump, 0.25f, 0.25f);
    gc_Crowd.AddCrowd(slot, clump, a, b, columns, rows, number);
    // The clump serves only as input to AddCrowd. It takes no slot in m_pDffs and is unloaded at
    // once.
    m_pModels->UnloadClump(clump);
}

void CCourt::InfAmbient()
{
    // Both refusals come before any number is read, so skipping the line is enough to stay in
    // step.
    if (!m_pWorld) {
        SkipLine("INF ERROR: (AMBIENT) NO COURT LOADED\n");
        return;
    }
    if (m_pAmbientLight) {
        SkipLine("INF ERROR: AMBIENT LIGHT ALREADY EXISTS\n");
        return;
    }
    float r = ReadValue(), g = ReadValue(), b = ReadValue(), a = ReadValue();
    m_AmbientColour = {r, g, b, a};
    // If creation fails the member stays null, so a later AMBIENT line may try again.
    m_pAmbientLight = RpLightCreate(rpLIGHTTYPEAMBIENT);
    if (!m_pAmbientLight) {
        Trace(-1, TRACE_COURT, "INF ERROR: FAILED TO CREATE AMBIENT LIGHT\n");
        return;
    }
    RpWorldAddLight(m_pWorld, m_pAmbientLight);
    RpLightSetColor(m_pAmbientLight, &m_AmbientColour);
}

namespace {

// The spot light's frame: at its position, looking at the world's origin.
void AimAtOrigin(RwFrame *frame, const RwV3d &position)
{
    RwMatrix *m = RwFrameGetMatrix(frame);
    const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
    RwV3d at = {-position.x, -position.y, -position.z}, right, up;
    // The position must not lie on the y axis, where the cross product with yAxis has no
    // direction. For (0, 10, -10), at is (0, -0.71, 0.71), right is (1, 0, 0) and up is (0, 0.71,
    // 0.71).
    RwV3dNormalize(&at, &at);
    RwV3dCrossProduct(&right, &yAxis, &at);
    RwV3dNormalize(&right, &right);
    RwV3dCrossProduct(&up, &at, &right);
    RwV3dNormalize(&up, &up);
    m->right = right;
    m->up = up;
    m->at = at;
    m->pos = position;
    // The axes were written straight into the matrix, so the matrix must be told to refresh its
    // flags and the frame to pass the change on to what is attached to it.
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

} // namespace

void CCourt::InfLight(bool spot)
{
    const char *keyword = spot ? "SPOT" : "DIRECT";
    if (!m_pWorld) {
        SkipLine(spot ? "INF ERROR: (SPOT) NO COURT LOADED\n" : "INF ERROR: (DIRECT) NO COURT LOADED\n");
        return;
    }
    if (m_nLights >= COURT_MAX_LIGHTS) {
        Trace(-1, TRACE_COURT, "INF ERROR: %s TABLE FULL\n", keyword);
        m_Reader.SkipLine();
        return;
    }
    // The name, colour and light share one index. They are written to the next free slot, which
    // counts only once m_nLights rises at the very end, so a failure part way leaves it free for
    // the next line.
    char *name = m_LightNames[m_nLights];
    // A refused name has consumed just its own token, so the numbers after it are skipped here.
    if (!ReadName(name, COURT_LIGHT_NAME_SIZE, keyword, "%s%s%s")) {
        m_Reader.SkipLine();
        return;
    }
    RwV3d position = {0.0f, 0.0f, 0.0f};
    if (spot) {
        position.x = ReadValue();
        position.y = ReadValue();
        position.z = ReadValue();
    }
    RwRGBAReal &colour = m_LightColours[m_nLights];
    colour.red = ReadValue();
    colour.green = ReadValue();
    colour.blue = ReadValue();
    colour.alpha = ReadValue();
    // DIRECT: the angles about x, y and z; SPOT: radius and cone angle.
    float v[3] = {0.0f, 0.0f, 0.0f};
    // A spot light has two numbers here and they land in v[1] and v[2]; v[0] stays 0. A
    // directional light fills all three.
    for (int i = spot ? 1 : 0; i < 3; i++)
        v[i] = ReadValue();
    RpLight *light = RpLightCreate(spot ? rpLIGHTTYPESPOT : rpLIGHTTYPEDIRECTIONAL);
    if (!light) {
        Trace(-1, TRACE_COURT, spot ? "INF ERROR: FAILED TO CREATE SPOT LIGHT %s\n"
                                   : "INF ERROR: FAILED TO CREATE DIRECT LIGHT %s\n",
              name);
        name[0] = '\0';
        return;
    }
    RwFrame *frame = RwFrameCreate();
    if (!frame) {
        // The light is not in the table yet, so it has to be destroyed here or it would be lost.
        RpLightDestroy(light);
        name[0] = '\0';
        return;
    }
    if (spot) {
        AimAtOrigin(frame, position);
    } else {
        const RwV3d xAxis = {1.0f, 0.0f, 0.0f}, yAxis = {0.0f, 1.0f, 0.0f}, zAxis = {0.0f, 0.0f, 1.0f};
        // The first rotation replaces whatever the frame held and the others are applied after it,
        // giving the order x, z, y although the file lists x, y, z.
        RwFrameRotate(frame, &xAxis, v[0], rwCOMBINEREPLACE);
        RwFrameRotate(frame, &zAxis, v[2], rwCOMBINEPOSTCONCAT);
        RwFrameRotate(frame, &yAxis, v[1], rwCOMBINEPOSTCONCAT);
    }
    RpLightSetFrame(light, frame);
    RpLightSetColor(light, &colour);
    if (spot) {
        RpLightSetRadius(light, v[1]);
        RpLightSetConeAngle(light, v[2]);
        Trace(0, TRACE_COURT, "SPOT %s, %f %f %f, %f %f %f %f, %f, %f\n", name, (double)position.x,
              (double)position.y, (double)position.z, (double)colour.red, (double)colour.green,
              (double)colour.blue, (double)colour.alpha, (double)v[1], (double)v[2]);
    } else {
        RpWorldAddLight(m_pWorld, light);
    }
    m_pLights[m_nLights++] = light;
}
