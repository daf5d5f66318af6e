// CShadow: one court light's soft shadow of a character. A private copy of
// the character stands at (2, y, 2) of a small world of its own; a narrow
// perspective camera looks at it along the light into a small square
// raster, the silhouette is turned into a white-on-black mask, and the mask
// darkens the court floor under the character through one quad. A shadow
// whose creation failed does nothing and holds nothing.
#pragma once

#include "rpworld.h"

class CCourt;

// How strongly a shadow darkens the floor (0-255): b is the light of the
// ambient and the other lights, c this shadow's light, shade the cloud
// shade (0-1) over the character. Black lights give no shadow.
int ShadowDarkness(float b, float c, float shade);

// Turns the camera's image to 1 - itself (inside its update).
void InvertCameraRaster(RwCamera *camera);

class CShadow {
public:
    CShadow() = default;
    ~CShadow() { Destroy(); }
    CShadow(const CShadow &) = delete;
    CShadow &operator=(const CShadow &) = delete;

    // The court whose lights, clouds and centre every shadow uses.
    static void SetCourt(CCourt *court);
    static CCourt *GetCourt();

    // False, with nothing held, when a raster, frame, camera or texture
    // cannot be made or the light is neither directional nor point or spot.
    bool Create(RpWorld *world, RpAtomic *atomic, RpLight *light, int size);
    void Destroy();
    // Darkness from the lights and clouds at the position, then the camera
    // aimed and the raster rendered; false when nothing was rendered.
    bool Update(RwFrame *frame, const RwV3d *position);
    void Render(const RwV3d *position, bool several);
    void AimCamera(RwFrame *frame, const RwV3d *position);
    bool RenderToRaster();
    // The floor under the four corner pixels, relative to the character.
    void ComputeFloorCorners(RwV3d corners[4]);

    bool IsReady() const { return m_bReady != 0; }
    int GetSize() const { return m_Size; }
    int GetDarkness() const { return m_Darkness; }
    RwRaster *GetRaster() const { return m_pRaster; }
    RwTexture *GetTexture() const { return m_pTexture; }
    RwCamera *GetCamera() const { return m_pCamera; }
    RpLight *GetLight() const { return m_pLight; }

private:
    RpWorld *m_pWorld = nullptr;    // not owned
    RpAtomic *m_pAtomic = nullptr;  // not owned
    RpLight *m_pLight = nullptr;    // not owned
    RwCamera *m_pCamera = nullptr;
    RwTexture *m_pTexture = nullptr;
    RwRaster *m_pRaster = nullptr;
    int m_Darkness = 0;
    unsigned char m_bReady = 0;
    int m_Size = 0;
};
