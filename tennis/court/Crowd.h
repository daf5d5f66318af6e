// CCrowd: the spectators. Up to three sections, each a billboard crowd of the
// engine's crowd plug-in grown over a model of the stands, switched together
// between three flip-book animations: fidget (at rest), clap and cheer. The
// arena's CROWDDFF lines add the sections; the court's render list draws them
// by a bit mask of sections; the crowd reaction claps and fidgets again.
//
// A section owns a clone of its model and its crowd. Both are released when
// the slot is built again and when the arena is destroyed (DestroyAll), so an
// arena without crowd lines shows no stands of the arena before it. One
// program-wide object, gc_Crowd.
#pragma once

#include "rpworld.h"

struct RpCrowd;
struct RpCrowdAnimation;
class ICrowdPlugin;

constexpr int CROWD_SECTIONS = 3;
constexpr int CROWD_TEXTURES = 3;   // fidget, clap, cheer
enum eCrowdAnim { caFIDGET = 0, caCLAP = 1, caCHEER = 2 };

struct CCrowdSection {
    RpClump *pClump;                       // clone of the section's model; owned
    RpCrowd *pCrowd;                       // owned
    RwTexture *pTextures[CROWD_TEXTURES];  // references held by the plug-in
};

class CCrowd {
public:
    CCrowd();
    CCrowd(const CCrowd &) = delete;
    CCrowd &operator=(const CCrowd &) = delete;

    // Null: no plug-in, no sections are built.
    static void SetPlugin(ICrowdPlugin *plugin);
    static ICrowdPlugin *GetPlugin();
    // The three animation records (fidget, clap, cheer).
    static const RpCrowdAnimation *GetAnimation(int k);

    // Builds section slot 0..2 over the clump's first atomic; false when the
    // slot or clump is bad, a crowd texture is missing or no crowd is made.
    bool AddCrowd(int slot, RpClump *clump, int densityU, int densityV, int texCols, int texRows, float height);
    bool Update(float dt);
    // Sections whose bit (1 << slot) is set, front faces culled.
    void Render(int mask);
    void Fidget() { SetAnimation(caFIDGET); }
    void Clap() { SetAnimation(caCLAP); }
    void Cheer() { SetAnimation(caCHEER); }
    void DestroyAll();
    // Every section built again from its own clone with the stored parameters.
    void Rebuild();

    const CCrowdSection &GetSection(int slot) const { return m_Sections[slot]; }
    float GetAnimRate() const { return m_AnimRate; }
    float GetAnimTimeScale() const { return m_AnimTimeScale; }
    unsigned GetDensityU() const { return m_DensityU; }
    unsigned GetDensityV() const { return m_DensityV; }
    int GetTexCols() const { return m_TexCols; }
    int GetTexRows() const { return m_TexRows; }
    float GetBillboardHeight() const { return m_BillboardHeight; }

private:
    void SetAnimation(int k);
    void DestroySection(CCrowdSection &section);

    unsigned m_DensityU = 0;        // 0 until the first section: the parameters are not stored yet
    unsigned m_DensityV = 8;
    int m_TexCols = 8;
    int m_TexRows = 8;
    float m_BillboardHeight = 2.0f;
    float m_AnimRate = 0.0f;        // animation steps shown per second
    float m_AnimTimeScale = 0.0f;   // frame time to plug-in time
    int m_StartTexture = 0;
    RpCrowdAnimation *m_pAnims[CROWD_TEXTURES] = {};
    CCrowdSection m_Sections[CROWD_SECTIONS] = {};
};

extern CCrowd gc_Crowd;
