// The digital scoreboard: its binding to SC_DIGI and its redraw in the
// scoreboard camera's 256 x 128 raster.
#include "ScoreboardTexture.h"

#include <cstdio>
#include <cstring>

#include "Court.h"
#include "ScoreboardHost.h"
#include "trace.h"

namespace {

// Draws the scoreboard picture on demand, not every frame. Bind puts the host's raster behind the
// arena texture once; after that MarkDirty only sets a flag, and the next Redraw clears it and
// paints names, points and games in one pass between the host's begin and end calls. All text
// positions are fixed pixel coordinates in that raster, so they must change together with its
// size.
constexpr int kNameFont = 9, kPointFont = 10, kNameWidth = 180;

void Yellow(IScoreboardHost *host, int font, float x, float y, const char *text)
{
    host->PrintText(font, x, y, text, 255, 255, 0, 255, false);
}

void DrawNames(IScoreboardHost *host)
{
    // These pointers are still used after later GetPlayerName calls, so the host must keep the
    // names of all four players valid at once.
    const char *a = host->GetPlayerName(0, 0, kNameFont, kNameWidth);
    const char *b = host->GetPlayerName(1, 0, kNameFont, kNameWidth);
    if (host->IsSingles()) {
        if (!a || !b)
            return;
        Yellow(host, kNameFont, 6, 10, a);
        Yellow(host, kNameFont, 32, 55, "VS");
        Yellow(host, kNameFont, 6, 98, b);
        return;
    }
    const char *a2 = host->GetPlayerName(0, 1, kNameFont, kNameWidth);
    const char *b2 = host->GetPlayerName(1, 1, kNameFont, kNameWidth);
    // A missing name drops the whole names block, "VS" included; the points and games are still
    // drawn by Redraw.
    if (!a || !a2 || !b || !b2)
        return;
    Yellow(host, kNameFont, 6, 10, a);
    Yellow(host, kNameFont, 18, 28, a2);
    Yellow(host, kNameFont, 32, 55, "VS");
    Yellow(host, kNameFont, 6, 80, b);
    Yellow(host, kNameFont, 18, 98, b2);
}

}  // namespace

void CScoreboardTexture::Bind(CCourt *court)
{
    IScoreboardHost *host = GetScoreboardHost();
    if (!court)
        return;
    // Must come before the raster is replaced below, or the arena's own raster could not be given
    // back.
    court->SaveReplacedTexture("SC_DIGI");
    RwTexDictionary *dictionary = court->GetTexDictionary();
    RwTexture *texture = dictionary ? RwTexDictionaryFindNamedTexture(dictionary, "SC_DIGI") : nullptr;
    RwRaster *raster = host ? host->GetScoreboardRaster() : nullptr;
    if (texture && raster)
        RwTextureSetRaster(texture, raster);
}

void CScoreboardTexture::MarkDirty()
{
    IScoreboardHost *host = GetScoreboardHost();
    DebugPrint("Updating Game Score %f\n", host ? host->GetGameTime() : 0.0);
    m_bDirty = true;
}

void CScoreboardTexture::Redraw()
{
    if (!m_bDirty)
        return;
    // Cleared before drawing, so a mark made during the drawing survives for the next call.
    m_bDirty = false;
    IScoreboardHost *host = GetScoreboardHost();
    if (!host)
        return;
    host->BeginScoreboardUpdate();
    host->BeginText(0, 0, 255, 127);
    DrawNames(host);
    const bool over = host->GetMatchOverState() != 0;
    if (!over) {
        for (int team = 0; team < 2; team++) {
            const char *points = host->GetPoints(team);
            if (!points)
                continue;
            // Starts a single character 15 pixels further right, so that "0" lines up under the
            // last digit of "40".
            const float x = std::strlen(points) == 1 ? 213.0f : 198.0f;
            host->PrintText(kPointFont, x, team == 0 ? 3.0f : 87.0f, points, 255, 255, 255, 255, false);
        }
    }
    const int s = host->GetCurrentSet();
    // Once the match is over no games are drawn for set s itself, only for those before it.
    const int last = over ? s - 1 : s;
    for (int i = 0; i <= last; i++) {
        // Set s sits at x = 234 and earlier sets step left by 24: with s = 2 the columns are at
        // 186, 210 and 234, and the last stays empty when the match is over.
        const float x = (float)(234 - 24 * s + 24 * i);
        char text[16];
        std::snprintf(text, sizeof text, "%d", host->GetGames(0, i));
        Yellow(host, kNameFont, x, 45, text);
        std::snprintf(text, sizeof text, "%d", host->GetGames(1, i));
        Yellow(host, kNameFont, x, 66, text);
    }
    host->EndText();
    host->EndScoreboardUpdate();
}
