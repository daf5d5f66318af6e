// The glyph tables of the overlay's fonts, built once on first use.
//
// Grid fonts put character k of their list (the space counts as k = 0 where
// the font has one) in cell k of rows that start one pixel in from the
// atlas's top left corner. Proportional fonts are packed left to right, one
// pixel apart, a row's glyphs as wide as the face's advance at its size and
// rows two pixels (and their extra rows) apart, so that no texture
// coordinate of one glyph takes in another.
#include "FontLayouts.h"

#include <cstring>

namespace {

struct SGlyphAdvance {
    int code, width;
};

// DejaVuSans-Bold.ttf at 13 pixels: 214 glyphs. The name editor's six action
// keys (147, 148, 149, 171, 182, 187) are the generator's own symbols, 12
// wide, instead of the face's signs.
const SGlyphAdvance kVeranda13b[] = {
    {33, 6}, {34, 7}, {35, 11}, {36, 9}, {37, 13}, {38, 11}, {39, 4}, {40, 6}, {41, 6}, {42, 7}, {43, 11},
    {44, 5}, {45, 5}, {46, 5}, {47, 5}, {48, 9}, {49, 9}, {50, 9}, {51, 9}, {52, 9}, {53, 9}, {54, 9}, {55, 9},
    {56, 9}, {57, 9}, {58, 5}, {59, 5}, {60, 11}, {61, 11}, {62, 11}, {63, 8}, {64, 13}, {65, 10}, {66, 10},
    {67, 10}, {68, 11}, {69, 9}, {70, 9}, {71, 11}, {72, 11}, {73, 5}, {74, 5}, {75, 10}, {76, 8}, {77, 13},
    {78, 11}, {79, 11}, {80, 10}, {81, 11}, {82, 10}, {83, 9}, {84, 9}, {85, 11}, {86, 10}, {87, 14}, {88, 10},
    {89, 9}, {90, 9}, {91, 6}, {92, 5}, {93, 6}, {94, 11}, {95, 7}, {96, 7}, {97, 9}, {98, 9}, {99, 8},
    {100, 9}, {101, 9}, {102, 6}, {103, 9}, {104, 9}, {105, 4}, {106, 4}, {107, 9}, {108, 4}, {109, 14},
    {110, 9}, {111, 9}, {112, 9}, {113, 9}, {114, 6}, {115, 8}, {116, 6}, {117, 9}, {118, 8}, {119, 12},
    {120, 8}, {121, 8}, {122, 8}, {123, 9}, {124, 5}, {125, 9}, {126, 11}, {128, 9}, {130, 5}, {131, 6},
    {132, 9}, {133, 13}, {134, 7}, {135, 7}, {136, 7}, {137, 19}, {138, 9}, {139, 5}, {140, 15}, {142, 9},
    {145, 5}, {146, 5}, {147, 12}, {148, 12}, {149, 12}, {150, 7}, {151, 13}, {153, 13}, {154, 8}, {155, 5},
    {156, 14}, {158, 8}, {159, 9}, {161, 6}, {162, 9}, {163, 9}, {164, 8}, {165, 9}, {166, 5}, {167, 7},
    {168, 7}, {169, 13}, {170, 7}, {171, 12}, {172, 11}, {174, 13}, {175, 7}, {176, 7}, {177, 11}, {178, 6},
    {179, 6}, {180, 7}, {181, 10}, {182, 12}, {183, 5}, {184, 7}, {185, 6}, {186, 7}, {187, 12}, {188, 13},
    {189, 13}, {190, 13}, {191, 8}, {192, 10}, {193, 10}, {194, 10}, {195, 10}, {196, 10}, {197, 10},
    {198, 14}, {199, 10}, {200, 9}, {201, 9}, {202, 9}, {203, 9}, {204, 5}, {205, 5}, {206, 5}, {207, 5},
    {208, 11}, {209, 11}, {210, 11}, {211, 11}, {212, 11}, {213, 11}, {214, 11}, {215, 11}, {216, 11},
    {217, 11}, {218, 11}, {219, 11}, {220, 11}, {221, 9}, {222, 10}, {223, 9}, {224, 9}, {225, 9}, {226, 9},
    {227, 9}, {228, 9}, {229, 9}, {230, 14}, {231, 8}, {232, 9}, {233, 9}, {234, 9}, {235, 9}, {236, 4},
    {237, 4}, {238, 4}, {239, 4}, {240, 9}, {241, 9}, {242, 9}, {243, 9}, {244, 9}, {245, 9}, {246, 9},
    {247, 11}, {248, 9}, {249, 9}, {250, 9}, {251, 9}, {252, 9}, {253, 8}, {254, 9}, {255, 8},
};

// DejaVuSans-Bold.ttf at 12 pixels: 217 glyphs.
const SGlyphAdvance kArial12b[] = {
    {33, 5}, {34, 6}, {35, 10}, {36, 8}, {37, 12}, {38, 10}, {39, 4}, {40, 5}, {41, 5}, {42, 6}, {43, 10},
    {44, 5}, {45, 5}, {46, 5}, {47, 4}, {48, 8}, {49, 8}, {50, 8}, {51, 8}, {52, 8}, {53, 8}, {54, 8}, {55, 8},
    {56, 8}, {57, 8}, {58, 5}, {59, 5}, {60, 10}, {61, 10}, {62, 10}, {63, 7}, {64, 12}, {65, 9}, {66, 9},
    {67, 9}, {68, 10}, {69, 8}, {70, 8}, {71, 10}, {72, 10}, {73, 4}, {74, 4}, {75, 9}, {76, 8}, {77, 12},
    {78, 10}, {79, 10}, {80, 9}, {81, 10}, {82, 9}, {83, 9}, {84, 8}, {85, 10}, {86, 9}, {87, 13}, {88, 9},
    {89, 9}, {90, 9}, {91, 5}, {92, 4}, {93, 5}, {94, 10}, {95, 6}, {96, 6}, {97, 8}, {98, 9}, {99, 7},
    {100, 9}, {101, 8}, {102, 5}, {103, 9}, {104, 9}, {105, 4}, {106, 4}, {107, 8}, {108, 4}, {109, 13},
    {110, 9}, {111, 8}, {112, 9}, {113, 9}, {114, 6}, {115, 7}, {116, 6}, {117, 9}, {118, 8}, {119, 11},
    {120, 8}, {121, 8}, {122, 7}, {123, 9}, {124, 4}, {125, 9}, {126, 10}, {128, 8}, {130, 5}, {131, 5},
    {132, 8}, {133, 12}, {134, 6}, {135, 6}, {136, 6}, {137, 17}, {138, 9}, {139, 5}, {140, 14}, {142, 9},
    {145, 5}, {146, 5}, {147, 8}, {148, 8}, {149, 8}, {150, 6}, {151, 12}, {152, 6}, {153, 12}, {154, 7},
    {155, 5}, {156, 13}, {158, 7}, {159, 9}, {160, 4}, {161, 5}, {162, 8}, {163, 8}, {164, 8}, {165, 8},
    {166, 4}, {167, 6}, {168, 6}, {169, 12}, {170, 7}, {171, 8}, {172, 10}, {173, 5}, {174, 12}, {175, 6},
    {176, 6}, {177, 10}, {178, 5}, {179, 5}, {180, 6}, {181, 9}, {182, 8}, {183, 5}, {184, 6}, {185, 5},
    {186, 7}, {187, 8}, {188, 12}, {189, 12}, {190, 12}, {191, 7}, {192, 9}, {193, 9}, {194, 9}, {195, 9},
    {196, 9}, {197, 9}, {198, 13}, {199, 9}, {200, 8}, {201, 8}, {202, 8}, {203, 8}, {204, 4}, {205, 4},
    {206, 4}, {207, 4}, {208, 10}, {209, 10}, {210, 10}, {211, 10}, {212, 10}, {213, 10}, {214, 10}, {215, 10},
    {216, 10}, {217, 10}, {218, 10}, {219, 10}, {220, 10}, {221, 9}, {222, 9}, {223, 9}, {224, 8}, {225, 8},
    {226, 8}, {227, 8}, {228, 8}, {229, 8}, {230, 13}, {231, 7}, {232, 8}, {233, 8}, {234, 8}, {235, 8},
    {236, 4}, {237, 4}, {238, 4}, {239, 4}, {240, 8}, {241, 9}, {242, 8}, {243, 8}, {244, 8}, {245, 8},
    {246, 8}, {247, 10}, {248, 8}, {249, 9}, {250, 9}, {251, 9}, {252, 9}, {253, 8}, {254, 9}, {255, 8},
};

// DejaVuSans-Bold.ttf at 22 pixels: 168 glyphs.
const SGlyphAdvance kTahoma22b[] = {
    {33, 10}, {35, 18}, {36, 15}, {38, 19}, {39, 7}, {40, 10}, {41, 10}, {42, 12}, {43, 18}, {44, 8}, {45, 9},
    {46, 8}, {47, 8}, {48, 15}, {49, 15}, {50, 15}, {51, 15}, {52, 15}, {53, 15}, {54, 15}, {55, 15}, {56, 15},
    {57, 15}, {58, 9}, {59, 9}, {60, 18}, {61, 18}, {62, 18}, {63, 13}, {64, 22}, {65, 17}, {66, 17}, {67, 16},
    {68, 18}, {69, 15}, {70, 15}, {71, 18}, {72, 18}, {73, 8}, {74, 8}, {75, 17}, {76, 14}, {77, 22}, {78, 18},
    {79, 19}, {80, 16}, {81, 19}, {82, 17}, {83, 16}, {84, 15}, {85, 18}, {86, 17}, {87, 24}, {88, 17},
    {89, 16}, {90, 16}, {91, 10}, {92, 8}, {93, 10}, {94, 18}, {95, 11}, {96, 11}, {97, 15}, {98, 16},
    {99, 13}, {100, 16}, {101, 15}, {102, 10}, {103, 16}, {104, 16}, {105, 8}, {106, 8}, {107, 15}, {108, 8},
    {109, 23}, {110, 16}, {111, 15}, {112, 16}, {113, 16}, {114, 11}, {115, 13}, {116, 11}, {117, 16},
    {118, 14}, {119, 20}, {120, 14}, {121, 14}, {122, 13}, {138, 16}, {140, 26}, {142, 16}, {154, 13},
    {156, 24}, {158, 13}, {159, 16}, {161, 10}, {163, 15}, {169, 22}, {171, 14}, {174, 22}, {176, 11},
    {180, 11}, {187, 14}, {191, 13}, {192, 17}, {193, 17}, {194, 17}, {195, 17}, {196, 17}, {197, 17},
    {198, 24}, {199, 16}, {200, 15}, {201, 15}, {202, 15}, {203, 15}, {204, 8}, {205, 8}, {206, 8}, {207, 8},
    {208, 18}, {209, 18}, {210, 19}, {211, 19}, {212, 19}, {213, 19}, {214, 19}, {215, 18}, {216, 19},
    {217, 18}, {218, 18}, {219, 18}, {220, 18}, {221, 16}, {222, 16}, {223, 16}, {224, 15}, {225, 15},
    {226, 15}, {227, 15}, {228, 15}, {229, 15}, {230, 23}, {231, 13}, {232, 15}, {233, 15}, {234, 15},
    {235, 15}, {236, 8}, {237, 8}, {238, 8}, {239, 8}, {240, 15}, {241, 16}, {242, 15}, {243, 15}, {244, 15},
    {245, 15}, {246, 15}, {247, 18}, {248, 15}, {249, 16}, {250, 16}, {251, 16}, {252, 16}, {253, 14},
    {254, 16}, {255, 14},
};

// DejaVuSans.ttf at 34 pixels: 19 glyphs.
const SGlyphAdvance kTahoma34[] = {
    {40, 13}, {41, 13}, {43, 28}, {45, 12}, {46, 11}, {47, 11}, {48, 22}, {49, 22}, {50, 22}, {51, 22},
    {52, 22}, {53, 22}, {54, 22}, {55, 22}, {56, 22}, {57, 22}, {58, 11}, {59, 11}, {65, 23},
};

// DejaVuSans-Bold.ttf at 13 pixels: the scoreboards' 38 shapes; small
// letters are drawn with the capitals' cells.
const SGlyphAdvance kScoreSmall[] = {
    {39, 4}, {43, 11}, {48, 9}, {49, 9}, {50, 9}, {51, 9}, {52, 9}, {53, 9}, {54, 9}, {55, 9}, {56, 9},
    {57, 9}, {65, 10}, {66, 10}, {67, 10}, {68, 11}, {69, 9}, {70, 9}, {71, 11}, {72, 11}, {73, 5}, {74, 5},
    {75, 10}, {76, 8}, {77, 13}, {78, 11}, {79, 11}, {80, 10}, {81, 11}, {82, 10}, {83, 9}, {84, 9}, {85, 11},
    {86, 10}, {87, 14}, {88, 10}, {89, 9}, {90, 9},
};

// Accented letters and signs of the OCR font, after codes 33 to 126.
const int kOcrExtras[] = {163, 169, 192, 193, 194, 196, 199, 200, 201, 202, 203, 205,
                          209, 211, 212, 214, 218, 220, 223, 224, 225, 231, 232, 233};

SFontGlyphRect Rect(int code, int x, int y, int w, int h, int offset = 0, int extraRows = 0, int drawnAs = 0)
{
    return {code, x, y, w, h, offset, extraRows, drawnAs != 0 ? drawnAs : code};
}

// Cell k of a grid: columns 'pitch' apart, rows 'rowPitch' apart, one pixel in.
void AddGridCell(SFontGlyphLayout &layout, int code, int k, int perRow, int pitch, int rowPitch, int w, int h)
{
    layout.glyphs.push_back(Rect(code, 1 + pitch * (k % perRow), 1 + rowPitch * (k / perRow), w, h));
}

// Packs the advances into rows of the given width from (1, y).
template <size_t N>
void Pack(SFontGlyphLayout &layout, const SGlyphAdvance (&advances)[N], int rowWidth, int y, int h, int offset,
          int extraRows)
{
    int x = 1;
    for (const SGlyphAdvance &glyph : advances) {
        if (x + glyph.width + 1 > rowWidth) {
            x = 1;
            y += h + extraRows + 2;
        }
        layout.glyphs.push_back(Rect(glyph.code, x, y, glyph.width, h, offset, extraRows));
        x += glyph.width + 1;
    }
}

// Small letters drawn with the capitals' cells.
void AddSmallLetters(SFontGlyphLayout &layout)
{
    const size_t count = layout.glyphs.size();
    for (size_t i = 0; i < count; i++) {
        SFontGlyphRect glyph = layout.glyphs[i];
        if (glyph.code >= 'A' && glyph.code <= 'Z') {
            glyph.code += 'a' - 'A';
            layout.glyphs.push_back(glyph);
        }
    }
}

std::vector<SFontGlyphLayout> BuildLayouts()
{
    std::vector<SFontGlyphLayout> layouts;

    // The score panel's games columns are written in it: the bold face (the
    // regular one's thin strokes are hard to read over the panel at 640 x
    // 448). A larger size would push the underscore below the 16-pixel cell.
    SFontGlyphLayout ocr{"ocrb14", "ocrb14", "DejaVuSansMono-Bold.ttf", 14, {}};
    for (int code = 33; code <= 126; code++)
        AddGridCell(ocr, code, code - 32, 19, 13, 17, 11, 16);
    int k = 95;
    for (int code : kOcrExtras)
        AddGridCell(ocr, code, k++, 19, 13, 17, 11, 16);
    layouts.push_back(ocr);

    SFontGlyphLayout tahoma34{"tahmoa34", "tahmoa34", "DejaVuSans.ttf", 34, {}};
    Pack(tahoma34, kTahoma34, 256, 1, 54, 0, 0);
    layouts.push_back(tahoma34);

    SFontGlyphLayout veranda{"veranda13b", "veranda13b", "DejaVuSans-Bold.ttf", 13, {}};
    Pack(veranda, kVeranda13b, 256, 1, 20, 0, 0);
    layouts.push_back(veranda);

    // Digits, then A to N and O to Z in rows of 16 x 22 cells; "0" is the "O".
    SFontGlyphLayout digital{"scrfntm", "scrfntm", "DejaVuSansMono.ttf", 20, {}};
    for (int d = 1; d <= 9; d++)
        digital.glyphs.push_back(Rect('0' + d, 16 * (d - 1), 93, 16, 22));
    for (int i = 0; i < 14; i++)
        digital.glyphs.push_back(Rect('A' + i, 16 * i, 117, 16, 22));
    for (int i = 0; i < 12; i++)
        digital.glyphs.push_back(Rect('O' + i, 16 * i, 141, 16, 22));
    AddSmallLetters(digital);
    digital.glyphs.push_back(Rect('0', 0, 141, 16, 22, 0, 0, 'O'));
    digital.glyphs.push_back(Rect(201, 192, 141, 16, 22));
    digital.glyphs.push_back(Rect(233, 192, 141, 16, 22, 0, 0, 201));
    layouts.push_back(digital);

    SFontGlyphLayout arial{"arial12b", "arial12b", "DejaVuSans-Bold.ttf", 12, {}};
    Pack(arial, kArial12b, 256, 1, 18, -3, 0);
    layouts.push_back(arial);

    SFontGlyphLayout courier{"courier", "courier", "DejaVuSansMono.ttf", 14, {}};
    for (int code = 33; code <= 126; code++)
        AddGridCell(courier, code, code - 32, 20, 12, 17, 10, 16);
    layouts.push_back(courier);

    SFontGlyphLayout scoreSmall{"SC_FONT1", "SC_FONT1", "DejaVuSans-Bold.ttf", 13, {}};
    Pack(scoreSmall, kScoreSmall, 256, 1, 15, 0, 1);
    AddSmallLetters(scoreSmall);
    layouts.push_back(scoreSmall);

    // The large scoreboard digits in 24 x 36 cells below the small font.
    SFontGlyphLayout scoreLarge{"SC_FONT1 large", "SC_FONT1", "DejaVuSans-Bold.ttf", 32, {}};
    for (int d = 0; d <= 9; d++)
        scoreLarge.glyphs.push_back(Rect('0' + d, 33 + 28 * d, 53, 24, 36, 0, 1));
    scoreLarge.glyphs.push_back(Rect('A', 5, 53, 24, 36, 0, 1));
    layouts.push_back(scoreLarge);

    SFontGlyphLayout tahoma22{"tahoma22b", "tahoma22b", "DejaVuSans-Bold.ttf", 22, {}};
    Pack(tahoma22, kTahoma22b, 512, 1, 35, 0, 0);
    layouts.push_back(tahoma22);

    // One picture at the origin, shown as "I".
    SFontGlyphLayout changeEnds{"changeends", "changeends", nullptr, 0, {}};
    changeEnds.glyphs.push_back(Rect('I', 0, 0, 116, 98));
    layouts.push_back(changeEnds);
    return layouts;
}

bool SameName(const char *a, const char *b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

} // namespace

const std::vector<SFontAtlasInfo> &FontAtlases()
{
    static const std::vector<SFontAtlasInfo> atlases = {
        {"ocrb14", 256, 128, 4, false},    {"tahmoa34", 256, 128, 8, false}, {"veranda13b", 256, 256, 8, false},
        {"scrfntm", 256, 256, 4, false},   {"arial12b", 256, 256, 8, false}, {"courier", 256, 128, 4, false},
        {"SC_FONT1", 512, 128, 8, true},   {"tahoma22b", 512, 256, 8, false}, {"changeends", 128, 128, 8, false},
    };
    return atlases;
}

const SFontAtlasInfo *FindFontAtlas(const char *name)
{
    for (const SFontAtlasInfo &atlas : FontAtlases())
        if (SameName(atlas.name, name))
            return &atlas;
    return nullptr;
}

const std::vector<SFontGlyphLayout> &FontGlyphLayouts()
{
    static const std::vector<SFontGlyphLayout> layouts = BuildLayouts();
    return layouts;
}

const SFontGlyphLayout *FindFontGlyphLayout(const char *name)
{
    for (const SFontGlyphLayout &layout : FontGlyphLayouts())
        if (SameName(layout.name, name))
            return &layout;
    return nullptr;
}
