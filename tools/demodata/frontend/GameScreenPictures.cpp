// The set-up screens' pictures in "frontend\": a portrait of each roster
// player ("player1" to "player32", by the screens' picture numbers) drawn
// from the colours of the player's kit, skin and hair, the television static
// ("static") and the court chooser's satellite pictures ("mapaus" and the
// others).
#include "FrontendDemo.h"

#include "CharsDemo.h"
#include "ScriptsDemo.h"

namespace {

RwRGBA Half(RwRGBA c)
{
    return {(RwUInt8)(c.red / 2), (RwUInt8)(c.green / 2), (RwUInt8)(c.blue / 2), 255};
}

}  // namespace

CDemoImage DemoPortrait(int p)
{
    const RwRGBA shirt = DemoPlayerKitColour(p, 0);
    const RwRGBA back = Half(DemoPlayerKitColour(p, 1));
    // The skin of the player's arms, hands and face on court.
    const RwRGBA skin = DemoPlayerKitColour(p, 4);
    CDemoImage image(64, 64, back);
    image.Rect(10, 44, 44, 20, shirt);
    image.Rect(26, 36, 12, 10, skin);
    // Bare-headed, as on court: the head's hair over the crown and the sides
    // (rows 12 to 15 above the face), the face in the skin below it.
    image.Disc(32.0f, 24.0f, 12.0f, DemoPlayerHairColour(p));
    image.Disc(32.0f, 27.0f, 11.0f, skin);
    // The player's number, 1 to 32, in the top right corner clear of the
    // head and the picture's edge (digits of 7 x 14, 2 apart, the last at x 55).
    const RwRGBA white = {255, 255, 255, 255};
    const int number = p + 1;
    if (number >= 10)
        image.Digit(number / 10, 46, 3, 7, 14, white, 2);
    image.Digit(number % 10, 55, 3, 7, 14, white, 2);
    return image;
}

namespace {

// Grey noise from a fixed generator.
CDemoImage Static()
{
    CDemoImage image(64, 64);
    unsigned int state = 12345;
    for (RwRGBA &pixel : image.m_Pixels) {
        state = state * 1103515245u + 12345u;
        const RwUInt8 v = (RwUInt8)(state >> 16);
        pixel = {v, v, v, 255};
    }
    return image;
}

// Fields of a country's tint with a court in the middle.
CDemoImage Satellite(int n)
{
    const RwRGBA land = {(RwUInt8)(60 + 12 * n), (RwUInt8)(110 + 5 * n), (RwUInt8)(50 + 7 * n), 255};
    CDemoImage image(256, 256, land);
    for (int i = 0; i < 8; i++)
        image.Rect(i * 32, 0, 2, 256, Half(land));
    for (int i = 0; i < 8; i++)
        image.Rect(0, i * 32, 256, 2, Half(land));
    image.Rect(96, 104, 64, 48, {190, 120, 70, 255});
    image.Rect(98, 106, 60, 44, {60, 130, 200, 255});
    image.Rect(127, 106, 2, 44, {250, 250, 250, 255});
    return image;
}

} // namespace

std::vector<CDemoPicture> DemoGameScreenPictures()
{
    std::vector<CDemoPicture> pictures;
    for (int p = 0; p < kDemoRosterPlayers; p++)
        pictures.push_back({"player" + std::to_string(DemoPictureNumber(p)) + ".png", DemoPortrait(p)});
    pictures.push_back({"static.png", Static()});
    const char *const maps[] = {"mapaus", "mapbra", "mapcan", "mapcro", "mapcze", "mapfra",
                                "mapken", "mapmex", "mapmor", "mapswe", "mapusa"};
    int n = 0;
    for (const char *map : maps)
        pictures.push_back({std::string(map) + ".png", Satellite(n++)});
    return pictures;
}
