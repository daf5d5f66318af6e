// Fuzz target for the COMPONENT recipe parser: any bytes are parsed as the
// body of a COMPONENT block, then the recipe runs once for an object in each
// combination of the selected, highlighted and enabled flags against a
// test overlay (answering, not recording), so every command's evaluation and call runs too.
#include "MenuComponent.h"
#include "MenuImage.h"
#include "MenuMemory.h"
#include "MenuRenderComponent.h"
#include "RecordingMenuOverlay.h"
#include "trace.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Quiet(const char *) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    gc_TraceSettings.m_Verbosity = 16;
    const std::string text((const char *)data, size);
    CMenuRenderComponent recipe(nullptr);
    int position = 0;
    recipe.ParseComponent(text.c_str(), position);
    if (position < 0 || (size_t)position > text.size())
        __builtin_trap();

    CMenuComponent object(14);
    object.SetType(1);
    object.SetName("DUMMY");
    object.SetText("Text");
    object.SetImage("FLAG");
    object.SetPosition(12.5f, 30.0f, 0.0f);
    object.SetWidth(64.0f);
    object.SetHeight(16.0f);
    object.SetColor(10, 20, 30, 40);
    CMenuImage *image = new CMenuImage();
    if (image != nullptr) {
        image->SetName("FLAGc");
        object.AddImage(image);
    }
    RecordingMenuOverlay overlay;
    overlay.m_Record = false; // the calls are not checked: answering them is enough
    for (int flags = 0; flags < 8; ++flags) {
        object.SetSelected((flags & 1) != 0);
        object.SetHighlighted((flags & 2) != 0);
        object.SetEnabled((flags & 4) != 0);
        recipe.RunComponent(&object, &overlay);
    }
    return 0;
}
