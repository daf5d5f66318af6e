// The frontend's demo pictures, dictionaries, trophy and splines. The
// pictures are drawn here (the countries' flags in CountryFlags.cpp) from
// rectangles, discs and polygons; nothing is copied from anywhere.
#include "FrontendDemo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CameraDemo.h"
#include "CountryFlags.h"

namespace {

constexpr RwRGBA kClear = {0, 0, 0, 0};
constexpr RwRGBA kWhite = {255, 255, 255, 255};

// A frame of the given thickness round the picture's edge.
void Frame(CDemoImage &image, int thickness, RwRGBA colour)
{
    image.Rect(0, 0, image.m_Width, thickness, colour);
    image.Rect(0, image.m_Height - thickness, image.m_Width, thickness, colour);
    image.Rect(0, 0, thickness, image.m_Height, colour);
    image.Rect(image.m_Width - thickness, 0, thickness, image.m_Height, colour);
}

// Block letters of a 3 x 5 grid, for the lettering texture: the word "TENNIS".
// Three columns leave no room for an N's diagonal, and one drawn as a bar
// across two rows reads as an H; it is the small n's arch instead.
void Letters(CDemoImage &image, const char *word, int x, int y, int cell, RwRGBA colour)
{
    struct Glyph {
        char c;
        const char *rows[5];
    };
    static const Glyph kGlyphs[] = {
        {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'E', {"###", "#..", "##.", "#..", "###"}},
        {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}}, {'I', {"###", ".#.", ".#.", ".#.", "###"}},
        {'S', {"###", "#..", "###", "..#", "###"}},
    };
    for (const char *p = word; *p; ++p, x += 4 * cell)
        for (const Glyph &g : kGlyphs)
            if (g.c == *p)
                for (int row = 0; row < 5; ++row)
                    for (int column = 0; column < 3; ++column)
                        if (g.rows[row][column] == '#')
                            image.Rect(x + column * cell, y + row * cell, cell, cell, colour);
}

// The title card, 256 x 128: "TENNIS" in white block letters on blue inside
// a gold frame, centred with the same margin left and right of the word.
CDemoImage TitleCard()
{
    constexpr int kCell = 9, kLetters = 6;
    CDemoImage card(256, 128, {16, 40, 90, 255});
    Frame(card, 4, {230, 200, 60, 255});
    const int width = (4 * kLetters - 1) * kCell, height = 5 * kCell;
    Letters(card, "TENNIS", (card.m_Width - width) / 2, (card.m_Height - height) / 2, kCell, {250, 250, 250, 255});
    return card;
}

CDemoImage Button(RwRGBA face, RwRGBA edge)
{
    CDemoImage image(64, 32, face);
    Frame(image, 2, edge);
    return image;
}

// 5 columns of 4 flags of 50 x 52: the cup's sixteen countries' flags by
// court number (the waving flags show the country chosen), then four of
// three plain bands.
CDemoImage FlagsAtlas()
{
    CDemoImage atlas(256, 256, {40, 40, 40, 255});
    for (int country = 0; country < 16; ++country) {
        CDemoImage flag = DemoCountryFlag(country);
        const int column = country / 4, row = country % 4;
        for (int y = 0; y < 52; ++y)
            for (int x = 0; x < 50; ++x)
                atlas.At(column * 50 + x, row * 52 + y) = flag.At(x * flag.m_Width / 50, y * flag.m_Height / 52);
    }
    static const RwRGBA kBands[][3] = {
        {{200, 30, 40, 255}, {250, 250, 250, 255}, {30, 60, 160, 255}},
        {{30, 120, 60, 255}, {250, 250, 250, 255}, {220, 40, 40, 255}},
        {{250, 200, 30, 255}, {30, 30, 30, 255}, {200, 30, 40, 255}},
        {{30, 60, 160, 255}, {250, 200, 30, 255}, {30, 60, 160, 255}},
    };
    for (int flag = 16; flag < 20; ++flag) {
        const int column = flag / 4, row = flag % 4;
        const RwRGBA *bands = kBands[(flag + column) % 4];
        for (int band = 0; band < 3; ++band)
            atlas.Rect(column * 50, row * 52 + band * 17, 50, 17 + (band == 2), bands[band]);
    }
    return atlas;
}

CDemoImage Grid()
{
    CDemoImage image(128, 128, kClear);
    for (int i = 0; i < 128; i += 16) {
        image.Rect(i, 0, 1, 128, kWhite);
        image.Rect(0, i, 128, 1, kWhite);
    }
    return image;
}

// Continents as discs on a dark sea.
CDemoImage WorldMap()
{
    CDemoImage image(256, 128, {20, 30, 60, 255});
    const struct {
        float x, y, r;
    } kLand[] = {{50, 40, 22}, {70, 85, 16}, {130, 35, 18}, {140, 75, 20}, {200, 45, 26}, {215, 95, 12}};
    for (const auto &land : kLand)
        image.Disc(land.x, land.y, land.r, {90, 140, 80, 255});
    return image;
}

// The clubhouse's pointer: a triangle pointing up, its surroundings
// transparent; its mask is made from alpha.
CDemoImage Cursor()
{
    CDemoImage image(32, 32, kClear);
    image.Polygon({16.0f, 6.0f, 28.0f, 26.0f, 4.0f, 26.0f}, kWhite);
    return image;
}

void Put32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(value >> (8 * i)));
}

// Patches a chunk size written as 0 at offset.
void PatchSize(std::vector<uint8_t> &out, size_t header)
{
    const uint32_t size = (uint32_t)(out.size() - header - 12);
    for (int i = 0; i < 4; ++i)
        out[header + 4 + i] = (uint8_t)(size >> (8 * i));
}

size_t BeginChunk(std::vector<uint8_t> &out, uint32_t type)
{
    const size_t at = out.size();
    Put32(out, type);
    Put32(out, 0);
    Put32(out, 0x1400FFFF);  // library version 0x35000, build 0xFFFF
    return at;
}

constexpr uint32_t kChunkStruct = 0x01;
constexpr uint32_t kChunkExtension = 0x03;
constexpr uint32_t kChunkTextureNative = 0x15;
constexpr uint32_t kChunkTexDictionary = 0x16;
constexpr uint32_t kPlatformD3D8 = 8;
constexpr uint32_t kFormat8888 = 0x0500;
constexpr uint32_t kFilterLinearWrap = 0x02 | 0x1 << 8 | 0x1 << 12;
constexpr uint8_t kRasterTypeTexture = 4;

}  // namespace

std::vector<CDemoPicture> DemoFrontendTextures(bool title)
{
    if (title) {
        return {{"titlecard", TitleCard()}};
    }
    CDemoImage lettering(128, 32, kClear);
    Letters(lettering, "TENNIS", 4, 4, 4, kWhite);
    CDemoImage panel(64, 64, {20, 30, 50, 200});
    Frame(panel, 3, {200, 200, 220, 255});
    // The title page's card, read with this dictionary while the title shows
    // (slot 0 is free until the frontend is built after it): one picture kept
    // as two square textures, its left half under its own name and its right
    // half under the name and "c", which the page loads as one compressed image.
    CDemoImage card = TitleCard();
    CDemoImage left(128, 128), right(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            left.At(x, y) = card.At(x, y);
            right.At(x, y) = card.At(x + 128, y);
        }
    return {
        {"lettering", lettering},
        {"button", Button({40, 70, 140, 255}, {200, 210, 240, 255})},
        {"buttonhi", Button({200, 120, 30, 255}, {255, 240, 200, 255})},
        {"panel", panel},
        {"flags", FlagsAtlas()},
        {"titlecard", left},
        {"titlecardc", right},
    };
}

std::vector<uint8_t> DemoTexDictionaryFile(const std::vector<CDemoPicture> &textures)
{
    std::vector<uint8_t> out;
    const size_t dictionary = BeginChunk(out, kChunkTexDictionary);
    const size_t count = BeginChunk(out, kChunkStruct);
    Put32(out, (uint32_t)textures.size());
    PatchSize(out, count);
    for (const CDemoPicture &texture : textures) {
        const CDemoImage &image = texture.m_Image;
        const size_t native = BeginChunk(out, kChunkTextureNative);
        const size_t body = BeginChunk(out, kChunkStruct);
        Put32(out, kPlatformD3D8);
        Put32(out, kFilterLinearWrap);
        char name[32] = {};
        std::strncpy(name, texture.m_File.c_str(), sizeof name - 1);
        out.insert(out.end(), name, name + 32);
        out.insert(out.end(), 32, 0);  // no mask
        bool alpha = false;
        for (const RwRGBA &pixel : image.m_Pixels)
            alpha = alpha || pixel.alpha != 255;
        Put32(out, kFormat8888);
        Put32(out, alpha ? 1 : 0);
        out.push_back((uint8_t)image.m_Width);
        out.push_back((uint8_t)(image.m_Width >> 8));
        out.push_back((uint8_t)image.m_Height);
        out.push_back((uint8_t)(image.m_Height >> 8));
        out.push_back(32);  // depth
        out.push_back(1);   // levels
        out.push_back(kRasterTypeTexture);
        out.push_back(0);   // not compressed
        Put32(out, (uint32_t)(image.m_Width * image.m_Height * 4));
        for (const RwRGBA &pixel : image.m_Pixels) {
            out.push_back(pixel.blue);
            out.push_back(pixel.green);
            out.push_back(pixel.red);
            out.push_back(pixel.alpha);
        }
        PatchSize(out, body);
        PatchSize(out, BeginChunk(out, kChunkExtension));
        PatchSize(out, native);
    }
    PatchSize(out, BeginChunk(out, kChunkExtension));
    PatchSize(out, dictionary);
    return out;
}

namespace {

// A court surface seen from above, 128 x 96: its colour, a little grain, the
// lines and the net across the middle. Across, the lines are to scale (the
// doubles court 102 pixels between the side lines' middles); along, the court
// is squeezed into 78 rows between the baselines' middles (rows 9 and 87, the
// middle at 48), and the service lines keep their place 6.40 of the 11.885
// metres from the middle to each baseline: 21 rows either side of it.
CDemoImage SurfaceSwatch(int surface)
{
    const RwRGBA colours[4] = {{60, 140, 60, 255}, {190, 100, 60, 255}, {60, 100, 170, 255}, {110, 60, 120, 255}};
    CDemoImage swatch(128, 96, colours[surface]);
    CDemoNoise noise(1234u + (uint32_t)surface);
    for (RwRGBA &pixel : swatch.m_Pixels) {
        const int grain = noise.Below(17) - 8;
        pixel.red = (RwUInt8)std::clamp(pixel.red + grain, 0, 255);
        pixel.green = (RwUInt8)std::clamp(pixel.green + grain, 0, 255);
        pixel.blue = (RwUInt8)std::clamp(pixel.blue + grain, 0, 255);
    }
    const RwRGBA line = {240, 240, 240, 255};
    swatch.Rect(12, 8, 104, 2, line);
    swatch.Rect(12, 86, 104, 2, line);
    swatch.Rect(12, 8, 2, 80, line);
    swatch.Rect(114, 8, 2, 80, line);
    swatch.Rect(24, 8, 2, 80, line);
    swatch.Rect(102, 8, 2, 80, line);
    swatch.Rect(24, 26, 80, 2, line);  // the service lines
    swatch.Rect(24, 68, 80, 2, line);
    swatch.Rect(63, 26, 2, 44, line);  // the centre service line joins them under the net
    swatch.Rect(63, 10, 2, 2, line);   // the baselines' short centre marks
    swatch.Rect(63, 84, 2, 2, line);
    swatch.Rect(8, 46, 112, 3, {30, 30, 30, 255});
    return swatch;
}

std::vector<CDemoPicture> DemoCountryAndSurfacePictures()
{
    std::vector<CDemoPicture> pictures;
    for (int c = 0; c < 16; c++)
        pictures.push_back({"flag" + std::to_string(c + 1) + ".png", DemoCountryFlag(c)});
    const char *const surfaces[4] = {"surfgrass", "surfclay", "surfhard", "surfcarpet"};
    for (int s = 0; s < 4; s++)
        pictures.push_back({std::string(surfaces[s]) + ".png", SurfaceSwatch(s)});
    return pictures;
}

} // namespace

std::vector<CDemoPicture> DemoFrontendPictures()
{
    CDemoImage cursor = Cursor();
    std::vector<CDemoPicture> pictures = {
        {"grid.png", Grid()},
        {"worldmap.png", WorldMap()},
        {"cursor.bmp", cursor},
        {"cursorm.bmp", cursor.MaskFromAlpha()},
        // The waving flags' cloth: the menus' flag objects find it among the menu textures.
        {"flags.png", FlagsAtlas()},
        // The pole the flag objects read as they are made (the menus draw the cloth only).
        {"flagpole.bmp", CDemoImage(16, 64, {200, 200, 210, 255})},
        // The menus' miscellany sheet, loaded by the scripts under its PC name; start-up renames it "misc".
        {"miscpc.png", Button({90, 90, 100, 255}, {220, 220, 230, 255})},
    };
    // The cup chooser's flags ("flag1" to "flag16", by country) and the court choice's surfaces.
    for (CDemoPicture &picture : DemoCountryAndSurfacePictures())
        pictures.push_back(std::move(picture));
    return pictures;
}

std::vector<CDemoMesh> DemoMenuTrophy()
{
    constexpr float kScale = 8.0f;     // the menu world's units are larger than metres
    constexpr float kStand = 0.6f;     // the stand's height
    CDemoMesh cup = DemoTrophyMesh();
    for (CDemoVertex &v : cup.m_Vertices)
        v.m_Pos = {v.m_Pos.x * kScale, v.m_Pos.y * kScale, v.m_Pos.z * kScale};
    cup.Translate({0.0f, kStand, 0.0f});

    CDemoMesh stand;
    const uint16_t wood = stand.Material("", {90, 55, 30, 255});
    const RwRGBA lit = {255, 255, 255, 255};
    const float w = 0.7f, y0 = 0.0f, y1 = kStand;
    const RwV3d c[8] = {{-w, y0, -w}, {w, y0, -w}, {w, y0, w}, {-w, y0, w},
                        {-w, y1, -w}, {w, y1, -w}, {w, y1, w}, {-w, y1, w}};
    stand.Quad(c[3], c[2], c[6], c[7], wood, lit);  // front (+z)
    stand.Quad(c[1], c[0], c[4], c[5], wood, lit);  // back
    stand.Quad(c[2], c[1], c[5], c[6], wood, lit);  // right
    stand.Quad(c[0], c[3], c[7], c[4], wood, lit);  // left
    stand.Quad(c[7], c[6], c[5], c[4], wood, lit);  // top
    return {stand, cup};
}

std::vector<std::pair<std::string, std::vector<CDemoMesh>>> DemoMenuModels()
{
    const RwRGBA white = {240, 240, 240, 255};
    const RwRGBA lit = {255, 255, 255, 255};
    // Flat strips on the ground (y 0), a quad of x0..x1 by z0..z1 facing up.
    auto strip = [&lit](CDemoMesh &mesh, uint16_t m, float x0, float x1, float z0, float z1) {
        mesh.Quad({x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, {x0, 0, z0}, m, lit);
    };
    CDemoMesh lines;
    const uint16_t paint = lines.Material("", white);
    const float w = 4.1f, l = 11.9f, t = 0.05f;
    strip(lines, paint, -w, w, -l, -l + t);
    strip(lines, paint, -w, w, l - t, l);
    strip(lines, paint, -w, -w + t, -l, l);
    strip(lines, paint, w - t, w, -l, l);
    strip(lines, paint, -t / 2, t / 2, -6.4f, 6.4f);
    CDemoMesh net;
    const uint16_t mesh = net.Material("", {30, 30, 30, 255});
    net.Quad({-5.0f, 0, 0}, {5.0f, 0, 0}, {5.0f, 0.9f, 0}, {-5.0f, 0.9f, 0}, mesh, lit);
    net.Quad({5.0f, 0, 0}, {-5.0f, 0, 0}, {-5.0f, 0.9f, 0}, {5.0f, 0.9f, 0}, mesh, lit);
    CDemoMesh map;
    const uint16_t sea = map.Material("", {40, 80, 150, 255});
    const uint16_t land = map.Material("", {70, 150, 70, 255});
    map.Quad({-8, -4, 0}, {8, -4, 0}, {8, 4, 0}, {-8, 4, 0}, sea, lit);
    // The land and the marks lie on the map's face towards the menu camera (-z).
    map.Quad({-6, -1, -0.05f}, {-2, -1, -0.05f}, {-2, 3, -0.05f}, {-6, 3, -0.05f}, land, lit);
    map.Quad({1, -3, -0.05f}, {6, -3, -0.05f}, {6, 2, -0.05f}, {1, 2, -0.05f}, land, lit);
    // Each cup country as a bright square where the chooser brings the map:
    // the map moves to the country's position, so its mark lies at the
    // negated position, on the camera's axis.
    static const float kCountryAt[16][2] = {{-5.1f, 2.6f}, {2.7f, 2.1f}, {3.6f, -0.12f}, {-0.2f, -0.2f},
                                            {-0.25f, -0.4f}, {0.4f, -0.2f}, {0.0f, -0.6f}, {0.5f, -0.6f},
                                            {-0.1f, -0.1f}, {-1.1f, 1.6f}, {4.6f, 0.8f}, {0.9f, 0.7f},
                                            {-0.35f, -0.3f}, {0.6f, 0.1f}, {-0.2f, -1.2f}, {4.6f, -0.1f}};
    const uint16_t mark = map.Material("", {240, 60, 50, 255});
    for (const auto &at : kCountryAt) {
        const float x = -at[0], y = -at[1], r = 0.12f;
        map.Quad({x - r, y - r, -0.1f}, {x + r, y - r, -0.1f}, {x + r, y + r, -0.1f}, {x - r, y + r, -0.1f}, mark, lit);
    }
    return {{"MLINES.DFF", {lines}}, {"MNET.DFF", {net}}, {"WORLDMAP.DFF", {map}}};
}

namespace {

// A court standing in the court view page's empty right half: the menu world
// draws after the page, so it keeps clear of the page's texts and pictures
// (seen from where that page puts the first menu camera, (0, 0, 10) looking
// at the origin, it spans about x 390 to 550 and y 205 to 320 of the 640 x 448
// overlay). It is tilted 30 degrees up from the floor, away from the camera,
// so that it is seen from above; its lines lie a hair in front of its surface.
// It has no light of its own (black prelight): the menu scene's lights shade
// it, which at the main menu's settings give about the surface's own colour.
CDemoMesh MenuCourtWorld(RwRGBA surface)
{
    CDemoMesh mesh;
    const RwRGBA lit = {0, 0, 0, 255};
    const uint16_t ground = mesh.Material("", surface);
    const uint16_t runOff = mesh.Material("", {(RwUInt8)(surface.red * 3 / 4), (RwUInt8)(surface.green * 3 / 4),
                                               (RwUInt8)(surface.blue * 3 / 4), 255});
    const uint16_t line = mesh.Material("", {240, 240, 240, 255});
    const uint16_t net = mesh.Material("", {25, 25, 25, 255});
    const float angle = 30.0f * 3.14159265f / 180.0f;
    const RwV3d centre = {4.0f, -0.8f, 0.0f};
    const RwV3d along = {0.0f, std::sin(angle), -std::cos(angle)};   // away from the camera
    const RwV3d facing = {0.0f, std::cos(angle), std::sin(angle)};   // the surface's front
    // The point u across and v along the court, lifted h towards its front.
    auto at = [&](float u, float v, float h) {
        return RwV3d{centre.x + u, centre.y + v * along.y + h * facing.y, centre.z + v * along.z + h * facing.z};
    };
    auto flat = [&](uint16_t m, float u0, float u1, float v0, float v1, float h) {
        mesh.Quad(at(u0, v0, h), at(u1, v0, h), at(u1, v1, h), at(u0, v1, h), m, lit);
    };
    // The doubles court is 10.97 by 23.77 metres: here 2.8 by 6.0 units.
    const float w = 1.4f, l = 3.0f, singles = w * 8.23f / 10.97f, service = l * 6.40f / 11.885f, t = 0.03f;
    // The lines across the court are seen foreshortened: at t either side the far
    // service line and baseline cover under a pixel's height on the page and
    // fall between its rows, so they are twice as wide, over 1.3 pixels each.
    const float across = 2.0f * t, mark = 0.12f;
    flat(runOff, -w - 0.35f, w + 0.35f, -l - 0.6f, l + 0.6f, 0.0f);
    flat(ground, -w, w, -l, l, 0.005f);
    const float h = 0.01f;
    for (float v : {-l, l})
        flat(line, -w, w, v - across, v + across, h);  // the baselines
    for (float u : {-w, w, -singles, singles})
        flat(line, u - t, u + t, -l, l, h);  // the side lines
    for (float v : {-service, service})
        flat(line, -singles, singles, v - across, v + across, h);  // the service lines
    flat(line, -t, t, -service, service, h);  // the centre service line, across the net
    flat(line, -t, t, -l, -l + mark, h);      // the baselines' short centre marks
    flat(line, -t, t, l - mark, l, h);
    // The net: a dark band standing up across the middle, seen from either side.
    const float top = 0.25f, post = w + 0.1f;
    mesh.Quad(at(-post, 0.0f, h), at(post, 0.0f, h), at(post, 0.0f, top), at(-post, 0.0f, top), net, lit);
    mesh.Quad(at(-post, 0.0f, top), at(post, 0.0f, top), at(post, 0.0f, h), at(-post, 0.0f, h), net, lit);
    return mesh;
}

}  // namespace

std::vector<std::pair<std::string, CDemoMesh>> DemoMenuWorlds()
{
    // The surfaces' colours are those of the court choice's swatches.
    std::vector<std::pair<std::string, CDemoMesh>> worlds = {
        {"MCOURTG.BSP", MenuCourtWorld({60, 140, 60, 255})},
        {"MCOURTC.BSP", MenuCourtWorld({190, 100, 60, 255})},
        {"MCOURTH.BSP", MenuCourtWorld({60, 100, 170, 255})},
        {"MCOURTP.BSP", MenuCourtWorld({110, 60, 120, 255})},
    };
    // A world holds at least one triangle: the stage's single small tile lies
    // far out of every menu camera's reach (beyond its far plane at 200).
    CDemoMesh stage;
    const uint16_t floor = stage.Material("", {60, 60, 60, 255});
    const float y = -400.0f, z = 400.0f;
    stage.Quad({-1, y, z + 1}, {1, y, z + 1}, {1, y, z - 1}, {-1, y, z - 1}, floor, {255, 255, 255, 255});
    worlds.push_back({"MSTAGE.BSP", stage});
    return worlds;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoMenuSplines()
{
    // The court screen's first view (the near right place's camera preset,
    // which keeps a tenth of the drift away from its position and takes 15 %
    // of the drift's aim) leaves the camera about (2, 16.5, 26) over the
    // near baseline, looking at (-3.5, -2, -4): with the page's field of view
    // the court lies between the player list and the picture. Around those
    // centres MMENUP loops 9 either way (the camera drifts by under a metre)
    // and MMENUA 3 (the aim by under half a metre).
    const float p[3] = {128.5f, 0.0f, 61.75f}, a[3] = {-91.33f, -41.67f, 273.67f};
    const float loopAt[7][3] = {{-9, 0, 0}, {-6, 6, 6}, {6, 6, 6}, {9, 0, 0}, {6, -6, -6}, {-6, -6, -6}, {-9, 0, 0}};
    const float sweepAt[5][3] = {{-3, 0, 0}, {0, 3, 3}, {3, 0, 0}, {0, -3, -3}, {-3, 0, 0}};
    std::vector<float> loop, sweep;
    for (const auto &at : loopAt)
        for (int i = 0; i < 3; i++)
            loop.push_back(p[i] + at[i]);
    for (const auto &at : sweepAt)
        for (int i = 0; i < 3; i++)
            sweep.push_back(a[i] + at[i]);
    // The clubhouse's trophy sways on a small loop in front of the menu camera.
    const float trophyAt[5][3] = {{-0.6f, -0.5f, -2}, {0, -0.2f, -1.6f}, {0.6f, -0.5f, -2}, {0, -0.8f, -2.4f},
                                  {-0.6f, -0.5f, -2}};
    std::vector<float> trophy;
    for (const auto &at : trophyAt)
        trophy.insert(trophy.end(), at, at + 3);
    return {{"FRONTEND\\SPLINES\\MMENUP.SPL", DemoSplineChunk("MMENUP", loop)},
            {"FRONTEND\\SPLINES\\MMENUA.SPL", DemoSplineChunk("MMENUA", sweep)},
            {"FRONTEND\\SPLINES\\TROPHY.SPL", DemoSplineChunk("TROPHY", trophy)}};
}
