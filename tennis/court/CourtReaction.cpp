// The crowd's reaction after a good point (clapping, texture flipbooks and
// camera flashes popping in the stands), the arena's clock boards, and the
// small crowd operations around them: crowd sections, seat offsets, the
// camera-flash recorder and the crowd test with its fiddle offset.
#include "Court.h"

#include "GameRand.h"
#include "Onscreen.h"
#include "Pad.h"
#include "trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// RenderWare takes render state values as pointers, so integers and enums are cast on the way in.
void SetState(RwRenderState state, uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void *>(value)); }

// Static, so it is shared by all courts and outlives an arena change. AdjustFiddleOffset is what
// moves it.
RwV3d s_FiddleOffset = {0.0f, 0.0f, 0.0f};

} // namespace

const RwV3d &CCourt::GetFiddleOffset() { return s_FiddleOffset; }

// Returns the reaction to its idle state and forgets the overlay textures and flipbooks. Only the
// pointers are cleared; no texture is destroyed here.
void CCourt::ResetReaction()
{
    m_ReactionFrames = 0;
    m_QuietenPoint = 0;
    m_ReactionMode = crNONE;
    for (RwTexture *&texture : m_pOverlayTextures)
        texture = nullptr;
    m_nOverlayTextures = 0;
    for (CourtFlipbook &book : m_Flipbooks)
        book = CourtFlipbook{};
    m_nFlipbooks = 0;
}

void CCourt::StartCrowdReaction(int frames)
{
    if (m_Passes.crowdClap)
        m_Passes.crowdClap(*this);
    m_ReactionMode = crREACTING;
    m_ReactionFrames = frames;
    // The frame count at which the crowd is told to quieten: 20 for a long reaction, half the
    // length for a short one, so 10 frames give 5.
    m_QuietenPoint = frames <= 20 ? frames / 2 : 20;
    for (int i = m_nFlipbooks - 1; i >= 0; i--) {
        CourtFlipbook &book = m_Flipbooks[i];
        // Speed is the reload value of the timer, so smaller means faster. A book starts slowly at
        // 12 to 17 and heads for a target of 4 to 6.
        book.timer = book.speed = (int16_t)(GameRand() % 6 + 12);
        book.targetSpeed = (int16_t)(GameRand() % 3 + 4);
        book.frame = 0;
        book.step = 1;
    }
}

void CCourt::ShortenCrowdReaction()
{
    // Does nothing once the reaction has passed its quieten point. With 100 frames left and the
    // point at 20 the count drops to 19, so a second call returns here.
    if (m_QuietenPoint >= m_ReactionFrames)
        return;
    m_ReactionFrames = m_QuietenPoint - 1;
    for (int i = 0; i < m_nFlipbooks; i++)
        m_Flipbooks[i].targetSpeed = (int16_t)(GameRand() % 20 + 16);
}

// Advances the reaction by one frame. The frame count and the flipbooks end separately: the count
// holds at zero until the last book has run out, and only then does the mode go back to none.
void CCourt::UpdateCrowdReaction()
{
    if (m_ReactionMode != crREACTING)
        return;
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    m_ReactionFrames -= 1;
    if (m_ReactionFrames <= 0) {
        m_ReactionFrames = 0;
        if (m_Passes.crowdFidget)
            m_Passes.crowdFidget(*this);
    } else if (m_ReactionFrames == m_QuietenPoint) {
        host->QuietenCrowd();
    }

    bool running = false;
    for (int i = m_nFlipbooks - 1; i >= 0; i--) {
        CourtFlipbook &book = m_Flipbooks[i];
        // The books slow down one after another.
        if (m_ReactionFrames == 12 + 3 * i)
            book.targetSpeed = (int16_t)(GameRand() % 8 + 16);
        // Two per update, so a speed of 12 shows a picture for six updates.
        book.timer = (int16_t)(book.timer - 2);
        if (book.timer > 0) {
            running = true;
            continue;
        }
        // Reached once the timer has run out, so the last picture gets its full time before the
        // resting one is put back. The book no longer counts as running.
        if (m_ReactionFrames == 0) {
            if (book.target && book.rest)
                RwTextureSetRaster(book.target, RwTextureGetRaster(book.rest));
            continue;
        }
        // Speed moves towards its target in random steps, by 1 or 2 when slowing down and by 1 to
        // 4 when speeding up, and is clamped so that it can't overshoot.
        if (book.speed < book.targetSpeed)
            book.speed = (int16_t)std::min<int>(book.speed + GameRand() % 2 + 1, book.targetSpeed);
        else if (book.speed > book.targetSpeed)
            book.speed = (int16_t)std::max<int>(book.speed - (GameRand() % 4 + 1), book.targetSpeed);
        book.timer = book.speed;
        // At the target speed the timer varies by -1, 0 or 1, which keeps books of equal speed
        // from staying in step.
        if (book.speed == book.targetSpeed)
            book.timer = (int16_t)(book.timer + GameRand() % 3 - 1);
        RwTexture *frame = book.frames[book.frame];
        if (book.target && frame)
            RwTextureSetRaster(book.target, RwTextureGetRaster(frame));
        // The three pictures run back and forth: 0, 1, 2, 1, 0. The index is used before it moves,
        // and turning at both ends keeps it within the array.
        book.frame = (int16_t)(book.frame + book.step);
        if (book.frame <= 0)
            book.step = 1;
        else if (book.frame >= 2)
            book.step = -1;
        running = true;
    }
    if (m_ReactionFrames == 0 && !running) {
        m_ReactionMode = crNONE;
        if (m_Passes.crowdFidget)
            m_Passes.crowdFidget(*this);
    }
}

void CCourt::RenderCameraFlashes()
{
    if (m_nCameraFlashes <= 0)
        return;
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    int chosen[COURT_MAX_CAMERA_FLASHES];
    int count = 0;
    // The debug view draws all the recorded flashes at once. Otherwise a reaction must be running,
    // and on about one call in 13 two are drawn at random, possibly the same one twice.
    if (host->CameraFlashDebug()) {
        for (int i = 0; i < m_nCameraFlashes; i++)
            chosen[count++] = i;
    } else {
        if (m_ReactionMode != crREACTING || GameRand() % 13 != 0)
            return;
        chosen[count++] = GameRand() % m_nCameraFlashes;
        chosen[count++] = GameRand() % m_nCameraFlashes;
    }
    RwV3d at = {0.0f, 0.0f, 1.0f};
    if (m_pView)
        m_pView->GetAt(&at);
    // One set of corner offsets serves all the quads, turned about the vertical towards the view.
    // Looking along +z gives p = 0.6 and r = 0, an upright square 1.2 on a side.
    const float p = at.z * 0.6f, q = 0.6f, r = at.x * 0.6f;
    RwIm3DVertex vertices[COURT_MAX_CAMERA_FLASHES * 4];
    RwImVertexIndex indices[COURT_MAX_CAMERA_FLASHES * 6];
    const float offsets[4][3] = {{-p, q, r}, {p, q, -r}, {p, -q, -r}, {-p, -q, r}};
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int n = 0; n < count; n++) {
        const CourtCameraFlash &f = m_CameraFlashes[chosen[n]];
        // Centimetres, and not offset by the court centre.
        const float x = (float)f.x / 100.0f, y = (float)f.y / 100.0f, z = (float)f.z / 100.0f;
        for (int c = 0; c < 4; c++) {
            RwIm3DVertex &v = vertices[n * 4 + c];
            RwIm3DVertexSetPos(&v, x + offsets[c][0], y + offsets[c][1], z + offsets[c][2]);
            RwIm3DVertexSetNormal(&v, 0.0f, 1.0f, 0.0f);
            RwIm3DVertexSetRGBA(&v, 240, 240, 230, 128);
            RwIm3DVertexSetU(&v, uvs[c][0]);
            RwIm3DVertexSetV(&v, uvs[c][1]);
        }
        const RwImVertexIndex quad[6] = {0, 1, 2, 0, 2, 3};
        // Two triangles per quad, shifted by four vertices each time: quad 1 uses 4, 5, 6 and 4,
        // 6, 7.
        for (int k = 0; k < 6; k++)
            indices[n * 6 + k] = (RwImVertexIndex)(n * 4 + quad[k]);
    }
    RwRaster *raster = m_pCameraFlashTexture ? RwTextureGetRaster(m_pCameraFlashTexture) : nullptr;
    SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(raster));
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    // Additive blending, so the quads brighten what is behind them. Depth writing is off so that
    // they don't hide one another.
    SetState(rwRENDERSTATESRCBLEND, rwBLENDONE);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDONE);
    SetState(rwRENDERSTATEZWRITEENABLE, 0);
    // Rendering and the end call belong to a successful transform only.
    if (RwIm3DTransform(vertices, (RwUInt32)(count * 4), nullptr, rwIM3D_HASUV)) {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, count * 6);
        RwIm3DEnd();
    }
    // Blending and depth writing go back to the usual alpha setup; the texture raster and vertex
    // alpha stay as set above.
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
}

void CCourt::UpdateClock()
{
    if (!m_bScoreboard || !m_pTexDictionary)
        return;
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    if (host->IsCommentaryBusy() || host->IsStreamLoading() || host->IsReplaying() || host->IsSplitScreen())
        return;
    int hours = 0, minutes = 0;
    if (!host->GetLocalTime(&hours, &minutes))
        return;
    // One digit per board: 9:05 gives 0, 9, 0, 5.
    const int digits[4] = {hours / 10, hours % 10, minutes / 10, minutes % 10};
    // A board is looked for by name until found; the dictionary keeps what it
    // holds until the arena goes, and the load and unload forget the boards.
    const char *boards[4] = {"OT_1", "OT_2", "OT_3", "OT_4"};
    for (int i = 0; i < 4; i++) {
        if (!m_pClockBoards[i])
            m_pClockBoards[i] = RwTexDictionaryFindNamedTexture(m_pTexDictionary, boards[i]);
        RwTexture *board = m_pClockBoards[i];
        // A digit that was not read leaves its board as it is.
        RwTexture *digit = digits[i] >= 0 && digits[i] <= 9 ? m_pSpeedDigits[digits[i]] : nullptr;
        // Swaps the raster inside the board's texture, so materials that use the texture show the
        // digit without being changed themselves.
        if (board && digit)
            RwTextureSetRaster(board, RwTextureGetRaster(digit));
    }
}

bool CCourt::AddOverlayTexture(const char *name, const char *mask)
{
    if (m_nOverlayTextures >= COURT_MAX_OVERLAY_TEXTURES || !name)
        return false;
    SetCourtImagePath(m_TexDirectory);
    RwTexture *texture = ReadCourtTexture(name, mask);
    // The path is put back before the result is checked, so a failed read doesn't leave it on the
    // arena's directory.
    SetCourtImagePath("textures");
    if (!texture)
        return false;
    RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    m_pOverlayTextures[m_nOverlayTextures++] = texture;
    return true;
}

// Textures that aren't found leave null entries, and the book still counts as added; the update
// skips the nulls. False means only that there is no room. The third argument is ignored.
bool CCourt::AddFlipbook(const char *target, const char *rest, const char *, const char *frame0,
                         const char *frame1, const char *frame2)
{
    if (m_nFlipbooks >= COURT_MAX_FLIPBOOKS)
        return false;
    auto find = [this](const char *name) {
        return name && m_pTexDictionary ? RwTexDictionaryFindNamedTexture(m_pTexDictionary, name) : nullptr;
    };
    CourtFlipbook &book = m_Flipbooks[m_nFlipbooks++];
    book = CourtFlipbook{};
    book.target = find(target);
    book.rest = find(rest);
    book.frames[0] = find(frame0);
    book.frames[1] = find(frame1);
    book.frames[2] = find(frame2);
    return true;
}

void CCourt::LoadCrowds()
{
    // Made current before the loads, so that textures named by the models are looked up in the
    // arena's dictionary.
    SetCurrentTexDictionary();
    if (!m_pModels)
        return;
    m_pModels->SetDirectory(m_DFFDirectory);
    const char *files[3] = {"CROBOT.DFF", "CROTOP.DFF", "CROSIDES.DFF"};
    for (int slot = 0; slot < 3; slot++) {
        RpClump *clump = m_pModels->LoadDFF(files[slot], false);
        // A missing file leaves its slot without a section; the others keep their slot numbers.
        if (!clump)
            continue;
        m_pModels->SnapClumpTexCoords(clump, 0.25f, 0.25f);
        if (m_Passes.addCrowdSection)
            m_Passes.addCrowdSection(*this, slot, clump);
        m_pModels->UnloadClump(clump);
    }
}

// Offset of one of eight seats, two rows of four, from the middle of their group. An index outside
// 0 to 7 leaves the output untouched.
void GetSeatOffset(int index, float angle, RwV3d *out)
{
    if (!out || index < 0 || index > 7)
        return;
    const float rowZ[4] = {-1.1f, -0.37f, 0.37f, 1.1f};
    RwV3d seat = index < 4 ? RwV3d{0.73f, -0.28f, rowZ[index]} : RwV3d{-0.57f, 0.22f, rowZ[index - 4]};
    // Turned about the vertical: heading 0 along +z, 90 along +x.
    const float radians = angle * 3.14159265f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    // Seat 0 is (0.73, -0.28, -1.1). At 90 degrees it becomes (-1.1, -0.28, -0.73); the height
    // never turns.
    out->x = seat.x * c + seat.z * s;
    out->y = seat.y;
    out->z = seat.z * c - seat.x * s;
}

// Stores the current camera position, relative to the court centre, as the next flash. It does
// nothing when the list is full or there is no view.
void CCourt::RecordCameraFlash()
{
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    if (!host->IsGameOnscreen() || m_nCameraFlashes >= COURT_MAX_CAMERA_FLASHES || !m_pView)
        return;
    RwFrame *frame = m_pView->GetViewFrame(0);
    if (!frame)
        return;
    const RwV3d &pos = RwFrameGetLTM(frame)->pos;
    auto centimetres = [](float metres) {
        float cm = std::trunc(metres * 100.0f);
        // Whole centimetres in 16 bits: 1.239 becomes 123, and positions beyond about 327 metres
        // are held at the limit. NaN becomes 0, as converting it to an integer is undefined.
        return (int16_t)(cm != cm ? 0.0f : std::fmax(-32768.0f, std::fmin(32767.0f, cm)));
    };
    CourtCameraFlash &f = m_CameraFlashes[m_nCameraFlashes++];
    f.x = centimetres(pos.x - m_Centre.x);
    f.y = centimetres(pos.y - m_Centre.y);
    f.z = centimetres(pos.z - m_Centre.z);
}

void CCourt::DumpCameraFlashes()
{
    for (int i = 0; i < m_nCameraFlashes; i++) {
        const CourtCameraFlash &f = m_CameraFlashes[i];
        Trace(0, TRACE_COURT, "CAMFLASH\t\t%f, %f, %f\n", (double)f.x / 100.0, (double)f.y / 100.0,
              (double)f.z / 100.0);
    }
}

void CCourt::SetCrowdTest(bool on)
{
    if (on) {
        // A selection of 0 gives -1, the value AdjustFiddleOffset reads as switched off.
        m_FiddleStep = m_FiddleSelection - 1;
        StartCrowdReaction(180000);
        return;
    }
    m_FiddleStep = -1;
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    host->QuietenCrowd();
    // The mode stays on reacting, so the next update finds the count used up and winds the
    // flipbooks down in the normal way.
    m_ReactionFrames = 0;
}

void CCourt::AdjustFiddleOffset(CPad *pad)
{
    if (m_FiddleStep == -1 || !pad)
        return;
    RwV3d &o = s_FiddleOffset;
    // One axis moves per call, by 0.01, and the first button found pressed wins. With none pressed
    // nothing is printed.
    if (pad->LeftPressed(false))
        o.x -= 0.01f;
    else if (pad->RightPressed(false))
        o.x += 0.01f;
    else if (pad->UpPressed(false))
        o.y += 0.01f;
    else if (pad->DownPressed(false))
        o.y -= 0.01f;
    else if (pad->Extra1Pressed(false))
        o.z -= 0.01f;
    else if (pad->Extra2Pressed(false))
        o.z += 0.01f;
    else
        return;
    DebugPrint("Court Fiddle Offset = %f, %f, %f\n", (double)o.x, (double)o.y, (double)o.z);
}
