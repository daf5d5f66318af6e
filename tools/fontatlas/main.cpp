// fontatlas <font folder> <output folder>: writes every overlay font atlas as
// "<name>.png" into the output folder, drawn with the DejaVu faces of the
// font folder (Debian's fonts-dejavu-core: /usr/share/fonts/truetype/dejavu).
#include "FontAtlas.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontatlas <font folder> <output folder>\n");
        return 2;
    }
    for (const SFontAtlasInfo &atlas : FontAtlases()) {
        CFontAtlasPicture picture;
        std::string error;
        if (!DrawFontAtlas(argv[1], atlas, &picture, &error) || !WriteFontAtlas(argv[2], picture, &error)) {
            std::fprintf(stderr, "fontatlas: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
