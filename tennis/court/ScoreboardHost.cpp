// The scoreboards' host: the installed one, and the camera and overlay parts
// answered by the game's camera and overlay.
#include "ScoreboardHost.h"

#include "Camera.h"
#include "Onscreen.h"

namespace {
// Keeps the installed scoreboard host and supplies the default camera and overlay answers, which
// pass straight to gc_Camera and gc_Onscreen. The match questions have no default, so a host must
// derive from IScoreboardHost to answer them and may override the rest. The pointer is null until
// SetScoreboardHost is called and is not owned, so clear it before the host is destroyed.
IScoreboardHost *s_Host = nullptr;
}

void SetScoreboardHost(IScoreboardHost *host) { s_Host = host; }
IScoreboardHost *GetScoreboardHost() { return s_Host; }

RwV3d IScoreboardHost::GetCameraAt()
{
    RwV3d at;
    gc_Camera.GetAt(&at);
    return at;
}
bool IScoreboardHost::IsFirstDefaultGameCamera() { return gc_Camera.IsDefaultGameCamera(1); }
RwRaster *IScoreboardHost::GetScoreboardRaster() { return gc_Camera.GetScoreboardRaster(); }
void IScoreboardHost::BeginScoreboardUpdate() { gc_Camera.BeginScoreboardUpdate(); }
void IScoreboardHost::EndScoreboardUpdate() { gc_Camera.EndScoreboardUpdate(); }

void IScoreboardHost::BeginText(float x1, float y1, float x2, float y2)
{
    // The clip rectangle is set after Begin, and each BeginText needs its EndText.
    gc_Onscreen.Begin();
    gc_Onscreen.SetClipRect(x1, y1, x2, y2);
}
void IScoreboardHost::EndText() { gc_Onscreen.End(); }
void IScoreboardHost::PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool centred)
{
    gc_Onscreen.PrintText(font, x, y, text, r, g, b, a, centred);
}
void IScoreboardHost::Add3DText(float x, float y, float z, float size, const char *text, bool centred)
{
    gc_Onscreen.Add3DText(x, y, z, size, text, centred);
}
void IScoreboardHost::Render3DText(RwMatrix *matrix) { gc_Onscreen.Render3DText(matrix); }
