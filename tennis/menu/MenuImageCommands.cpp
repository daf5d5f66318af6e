// The object commands that load menu pictures and texture dictionaries. The
// pictures go into the root's image list, where every object finds them.
#include "MenuComponent.h"

#include "MenuArgs.h"
#include "MenuImage.h"
#include "MenuKeywords.h"
#include "MenuScriptHandler.h"
#include "rwcore.h"

namespace {

// A picture of the file in the slot, part 0 to 2, appended to the root. A
// plain picture going to the handler's own list, into the dictionary of one
// of its slots (the current one, which need not be the picture's slot's), is
// read when first used or when the handler reads its waiting pictures (before
// it draws, updates or changes a slot's dictionary).
CMenuImage *AddLoadedImage(CMenuComponent *root, CMenuScriptHandler *handler, int slot, const char *file, int part)
{
    CMenuImage *image = new CMenuImage(handler);
    if (image == nullptr)
        return nullptr;
    image->SetPart(part);
    const bool later =
        handler != nullptr && root == handler && part == 0 && handler->HoldsTexDictionary(RwTexDictionaryGetCurrent());
    image->Load(file, later);
    if (later)
        handler->NotePendingImage();
    image->SetSlot(slot);
    if (image->GetName() == nullptr) {
        delete image;
        return nullptr;
    }
    root->AddImage(image);
    return image;
}

}  // namespace

void CMenuComponent::ImageCommand(int token, const char *text, int &position)
{
    CMenuScriptHandler *handler = GetHandler();
    int slot = 0;
    if (token != TOKEN_LOADIPUIMAGE)
        slot = MenuTruncate(ReadArgNumber(text, position));
    if (token == TOKEN_LOADTEXDICTIONARY || token == TOKEN_DESTROYTEXDICTIONARY) {
        if (handler == nullptr)
            return;
        if (token == TOKEN_LOADTEXDICTIONARY)
            handler->LoadTexDictionarySlot(slot, true);
        else
            handler->DestroyTexDictionarySlot(slot);
        return;
    }
    char file[MENU_NAME_SIZE];
    char mask[MENU_NAME_SIZE] = "";
    ReadArgWord(text, position, file, sizeof file);
    if (token == TOKEN_LOADIMAGEWITHMASK)
        ReadArgWord(text, position, mask, sizeof mask);
    if (handler != nullptr)
        handler->UseTexDictionary(slot, false);
    CMenuComponent *root = GetRoot();
    if (token == TOKEN_LOADIMAGEWITHMASK) {
        CMenuImage *image = new CMenuImage(handler);
        if (image == nullptr)
            return;
        image->LoadWithMask(file, mask);
        if (image->GetName() == nullptr) {
            delete image;
            return;
        }
        root->AddImage(image);
        return;
    }
    if (token == TOKEN_LOADCOMPRESSEDIMAGE) {
        AddLoadedImage(root, handler, slot, file, 1);
        AddLoadedImage(root, handler, slot, file, 2);
        return;
    }
    CMenuImage *image = AddLoadedImage(root, handler, slot, file, 0);
    if (image != nullptr && token == TOKEN_LOADIMAGEBILINEAR)
        image->SetBilinear();
}
