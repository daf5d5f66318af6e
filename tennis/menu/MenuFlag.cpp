// ANIMATEDFLAG: a flag cell by number, coloured by the object's corner 0,
// drawn in 3D between two halves of the overlay batch, over the courts' CFlag.
#include "MenuFlag.h"

#include "Flag.h"
#include "MenuHost.h"
#include "MenuScriptHandler.h"

#include <cstdlib>

namespace {

// The courts' flag, as the menus use it.
class CMenuCourtFlag : public IMenuFlag {
public:
    void SetSize(float w, float h, float pole) override { m_Flag.SetSize(w, h, pole); }
    void Create(int cell) override { m_Flag.Create(cell); }
    void BuildMesh(int cell) override { m_Flag.BuildMesh(cell); }
    void SetPosition(float x, float y, float z) override { m_Flag.SetPosition(x, y, z); }
    void SetWindAngle(float degrees) override { m_Flag.SetWindAngle(degrees); }
    void SetWaveAmplitude(float amplitude) override { m_Flag.SetWaveAmplitude(amplitude); }
    void SetColour(int r, int g, int b, int a) override { m_Flag.SetColour(r, g, b, a); }
    void Render(bool inMenu) override { m_Flag.Render(inMenu); }

private:
    CFlag m_Flag;
};

// The flags atlas lives in one of the menus' dictionary slots.
RwTexDictionary *MenuSlotDictionary(int slot)
{
    return gc_MenuScriptHandler.GetTexDictionary(slot);
}

// The host's flag when it makes one (tests do), else the courts' own.
IMenuFlag *MakeFlag()
{
    CFlag::SetTexDictionaryQuery(MenuSlotDictionary);
    IMenuHost *host = gc_MenuScriptHandler.GetHost();
    if (IMenuFlag *flag = host != nullptr ? host->CreateFlag() : nullptr)
        return flag;
    return new CMenuCourtFlag();
}

}  // namespace

CMenuAnimatedFlag::CMenuAnimatedFlag() : CMenuAnimatedFlag(MakeFlag()) {}

CMenuAnimatedFlag::CMenuAnimatedFlag(IMenuFlag *flag)
    : CMenuComponent(MENU_KIND_FLAG), m_Flag(flag), m_Position{0.0f, 0.0f, -15.0f}, m_WindAngle(0.0f)
{
    if (m_Flag != nullptr)
        m_Flag->SetSize(2.0f, 1.0f, 2.0f);
}

CMenuAnimatedFlag::~CMenuAnimatedFlag()
{
    delete m_Flag;
}

int CMenuAnimatedFlag::CellNumber() const
{
    const char *name = GetImageName();
    // atoi reads leading spaces and a sign; strtol does the same without
    // overflow surprises.
    return name != nullptr ? (int)strtol(name, nullptr, 10) : 0;
}

void CMenuAnimatedFlag::AllocateResources()
{
    if (m_Flag == nullptr)
        return;
    m_Flag->Create(CellNumber());
    m_Flag->SetPosition(m_Position[0], m_Position[1], m_Position[2]);
    m_Flag->SetWindAngle(m_WindAngle);
    m_Flag->SetWaveAmplitude(0.1f);
    m_Flag->SetColour(GetRed(0), GetGreen(0), GetBlue(0), GetAlpha(0));
}

void CMenuAnimatedFlag::SetImage(const char *name)
{
    CMenuComponent::SetImage(name);
    if (m_Flag != nullptr)
        m_Flag->BuildMesh(CellNumber());
}

void CMenuAnimatedFlag::SetColor(int r, int g, int b, int a)
{
    CMenuComponent::SetColor(r, g, b, a);
    if (m_Flag != nullptr)
        m_Flag->SetColour(r & 0xFF, g & 0xFF, b & 0xFF, a & 0xFF);
}

void CMenuAnimatedFlag::SetPosition(float x, float y, float z)
{
    m_Position[0] = x;
    m_Position[1] = y;
    m_Position[2] = z;
    if (m_Flag != nullptr) {
        m_Flag->SetPosition(x, y, z);
        m_Flag->SetWindAngle(m_WindAngle);
    }
}

void CMenuAnimatedFlag::SetRotation(float, float y, float)
{
    m_WindAngle = y;
    if (m_Flag != nullptr)
        m_Flag->SetWindAngle(y);
}

void CMenuAnimatedFlag::Render()
{
    if (!IsVisible())
        return;
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(GetRoot());
    IMenuHost *host = handler != nullptr ? handler->GetHost() : nullptr;
    if (host != nullptr)
        host->EndOverlay();
    OnRenderBegin();
    if (m_Flag != nullptr)
        m_Flag->Render(true);
    if (host != nullptr)
        host->BeginOverlay();
    OnRenderEnd();
}
