// CourtPasses: the drawing the arena's render list hands to the court's other
// parts. Each part fills its own entries when it is made (flags, scoreboards,
// crowd; marks, dust, splats and officials), so the render list runs the
// same way whichever of them exist yet. An empty entry draws nothing.
#pragma once

class CCourt;

// The officials the render list walks, by kind.
enum ECourtOfficialKind {
    okLINEJUDGE = 0,
    okBALLBOY = 1,
    okUMPIRE = 2,
};

struct CourtPasses {
    // RENDERFLAGS: flag i (CFlag::Render with 0).
    void (*renderFlag)(CCourt &court, int index) = nullptr;
    // RENDERSCORE: the arena's scoreboards.
    void (*renderScoreboards)(CCourt &court) = nullptr;
    // After the list: the crowd sections in the mask (bits 0-2).
    void (*renderCrowd)(CCourt &court, int sectionMask) = nullptr;
    // LoadCrowds: clump becomes crowd section slot (0-2) with the crowd's
    // stored parameters; the caller unloads the clump afterwards.
    void (*addCrowdSection)(CCourt &court, int slot, void *clump) = nullptr;
    // The crowd reaction's clapping and its end.
    void (*crowdClap)(CCourt &court) = nullptr;
    void (*crowdFidget)(CCourt &court) = nullptr;
    // RENDERSHADOWS' first step, and RENDERSCUFFS.
    void (*renderBallMark)(CCourt &court) = nullptr;
    void (*renderScuffs)(CCourt &court) = nullptr;
    // After the crowd: bounce dust advanced and drawn, clay dust drawn;
    // unless effects are off, the splats (singles only).
    void (*updateBounceDust)(CCourt &court) = nullptr;
    void (*renderBounceDust)(CCourt &court) = nullptr;
    void (*renderClayDust)(CCourt &court) = nullptr;
    void (*renderSplats)(CCourt &court) = nullptr;
    // One official's body and shadow (COfficial::Render and RenderShadow);
    // the index counts within its kind, and the umpire's is 0. The court
    // decides who is drawn; a kind whose officials are not made draws nothing.
    void (*renderOfficial)(CCourt &court, int kind, int index) = nullptr;
    void (*renderOfficialShadow)(CCourt &court, int kind, int index) = nullptr;
};
