// CParticleEmitter: a particle source (the arena's clay dust). So far the
// arena creates and destroys it; the particles come with the emitter's work.
#pragma once

class CParticleEmitter {
public:
    bool Exists() const { return m_Created; }
    void Create() { m_Created = true; }
    void Destroy() { m_Created = false; }

private:
    bool m_Created = false;
};
