// Fuzz target for the game screens' CALL numbers and pad input: a page of the
// name editor, the pause panel, the tennis court screen, the satellite view,
// the pad settings and a menu player, built from a fixture script over a
// roster of 32; then the input is read as steps of four bytes (component,
// CALL number low and high byte, pad mask). Each step makes the CALL, feeds
// the mask to the page as one frame of keys (also to the component's own
// handlers), and updates and draws the page on an overlay that answers every call without recording it.
#include "FakeGameScreenHost.h"
#include "FakeMenuInput.h"
#include "FakeMenuServices.h"
#include "MemoryScriptSource.h"
#include "MenuContainer.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "RecordingMenuOverlay.h"
#include "trace.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Quiet(const char *) {}

// A character that does nothing, so the menu player builds and runs.
class NullCharacter : public IMenuPlayerCharacter {
public:
    void SetCastsShadows(bool) override {}
    void SetComputerControlled(bool) override {}
    void SetPad(int) override {}
    void SetPositionOffset(const float[3]) override {}
    void HoldRacket() override {}
    void SetPlayerInfo(const CPlayerInfo *) override {}
    void Init(int, int) override {}
    void SetControllerNumber(int) override {}
    void SetStartPosition(float, float, float) override {}
    void SetCurrentRotation(float) override {}
    void SetTargetRotation(float) override {}
    void SetCourtEndAngle(float) override {}
    void SetTargetSpeed(float) override {}
    bool OnEndOfSequence(int) override { return true; }
    void Play(int) override {}
    void Process(float) override {}
    void Render() override {}
    void RenderOverlay() override {}
    void DestroyModels() override {}
};

std::string Fixture()
{
    std::string script = "INT GAMEMODE\nINT ALTEREDSETTINGS\nINT COURTID\nINT ARCADEROUND\nINT COURTSELECTED\n"
                         "INT CONTROLCONFIG\nINT CONTROLVIBRATE\nSDEFINE CSURFACE22 \"Hard\"\nSDEFINE PAD1 \"Pad\"\n";
    for (int p = 1; p <= 32; ++p)
        script += "SDEFINEFL PLAYERNAME" + std::to_string(p) + " 12 x\n";
    script += "MENU GAME\n OBJECT CUSTOMNAMEEDITOR EDITOR\n  POSWH 100 50 300 200\n END\n"
              " OBJECT CUSTOMPAUSEHANDLER PAUSE\n END\n OBJECT TENNISCOURT COURT\n END\n"
              " OBJECT SATELLITEPIC SAT\n  POSWH 0 0 400 300\n END\n OBJECT CUSTOMSETTINGSSETUP PADS\n END\n"
              " OBJECT QORPLAYER 2P\n END\n OBJECT MENULIST PLAYERSUBMENU\n";
    for (int i = 0; i < 40; ++i)
        script += "  MENULISTADDITEM PLAYERNAME" + std::to_string(i % 32 + 1) + "\n";
    script += " END\n";
    for (const char *name : {"PLAYERPICY", "PLAYERSELECTED", "STATNAME", "STATCOUNTRY", "STATHEIGHT", "STATDOB",
                             "STATSPEED", "STATSTRENGTH", "STATSURFACE", "LINES", "NET", "CAPTION1P", "MISSING1P",
                             "PADNAME1", "CONTINUE", "WORLDMAP", "CROSSHAIR", "VIEWTYPETEXT", "COURTINFOTEXT",
                             "CONTNAME"})
        script += std::string(" OBJECT TEXT ") + name + "\n END\n";
    script += "END\nMENU NEXTPAGE\nEND\nDIALOG CONFIRMGAMEQUIT\nEND\n";
    return script;
}

const char *const kComponents[] = {"EDITOR", "PAUSE", "COURT", "SAT", "PADS", "2P"};

void Keys(CMenuComponent *object, int mask)
{
    if (mask & 0x01) object->OnLeft();
    if (mask & 0x02) object->OnRight();
    if (mask & 0x04) object->OnUp();
    if (mask & 0x08) object->OnDown();
    if (mask & 0x10) object->OnSelect();
    if (mask & 0x20) object->OnExtra1();
    if (mask & 0x40) object->OnExtra2();
    if (mask & 0x80) {
        object->OnExtra3();
        object->OnExtra4();
        object->OnCircle();
        object->OnSquare();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    CMenuScriptHandler &handler = gc_MenuScriptHandler;
    handler.Reset();
    MemoryScriptSource source;
    source.AddScript("T", Fixture());
    FakeGameScreenHost host;
    host.m_MakeCharacter = [] { return new NullCharacter(); };
    for (int slot = 0; slot < 4; ++slot) {
        host.m_HasPlayer[slot] = true;
        host.m_Players[slot].m_Pad = slot - 1;
        host.m_Players[slot].m_Label = slot;
    }
    SetGameScreenHost(&host);
    FakeMenuInput input;
    FakeMenuSound sound;
    FakeMenuHost menuHost;
    RecordingMenuOverlay overlay;
    overlay.m_Record = false; // the calls are not checked: answering them is enough
    handler.SetScriptSource(&source);
    handler.SetInput(&input);
    handler.SetSound(&sound);
    handler.SetHost(&menuHost);
    handler.SetOverlay(&overlay);
    if (handler.LoadTextScript("T") && handler.GotoMenu("GAME", 0, false, -1)) {
        CMenuPage *page = handler.FindPage("GAME");
        page->AllocateResources();
        // At most 128 steps: each updates and draws the page, and longer inputs cost more than they find.
        for (size_t at = 0; at + 4 <= size && at < 4 * 128; at += 4) {
            CMenuComponent *object = page->FindObject(kComponents[data[at] % 6]);
            const int number = (int16_t)(data[at + 1] | data[at + 2] << 8);
            const int mask = data[at + 3];
            host.m_Sets = data[at] >> 3 & 7;
            host.m_CurrentSet = data[at + 2] & 7;
            host.m_Doubles = (mask & 0x80) != 0;
            host.m_MatchOver = mask & 1;
            handler.SetVariableInt("COURTSELECTED", (int8_t)data[at + 1]);
            if (object != nullptr) {
                object->SetVisible(true);
                object->OnCall(number);
                Keys(object, mask);
            }
            input.SetFrameMask(mask);
            handler.ProcessPadInput(0);
            handler.Update(1.0f / 60.0f);
            handler.Render();
            if (object != nullptr)
                object->Render();
            if (handler.GetCurrentPage() != page)
                handler.GotoMenu("GAME", 0, false, -1);
        }
        page->FreeResources();
    }
    handler.Reset();
    handler.SetInput(nullptr);
    handler.SetSound(nullptr);
    handler.SetHost(nullptr);
    handler.SetOverlay(nullptr);
    handler.SetScriptSource(nullptr);
    SetGameScreenHost(nullptr);
    return 0;
}
