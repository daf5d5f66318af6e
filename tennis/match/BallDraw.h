// The geometry of the ball's drawing, kept apart from the device so it can be
// checked without one: the squash of the model near the court, the shadow
// quads (a blob under the ball and one stretched shadow per court light) and
// the trail's tube of cross-sections behind a fast ball.
#pragma once

#include "BallLinks.h"
#include "FlightPath.h"

#include "rwcore.h"

constexpr int BALL_SHADOW_LIGHTS = 4;
constexpr int BALL_SHADOW_VERTICES = 4 * (BALL_SHADOW_LIGHTS + 1);
constexpr int BALL_SHADOW_INDICES = 6 * (BALL_SHADOW_LIGHTS + 1);
constexpr int BALL_TRAIL_JOINS = 10; // 240 of the 256-index list
constexpr int BALL_TRAIL_SECTIONS = BALL_TRAIL_JOINS + 1;
constexpr int BALL_TRAIL_INDICES = 24 * BALL_TRAIL_JOINS;
constexpr float BALL_MODEL_SHADOW_SIZE = 0.06043f;

// The model's scale at height y: squashed against the court below 0.2 m.
RwV3d BallModelScale(float y, float scale);

// The shadow quads for a ball at world position p over a court at height
// ground (vertex heights are ground + 0.003), with shadow size s. Quad 0 is
// the blob (left out of the indices when blob is false), quads 1 to count
// the lights' (count at most 4). Vertices are 4 x (count + 1); the index
// count goes to *indexCount.
int BuildBallShadow(const RwV3d &p, float ground, float s, bool blob, const SBallLight *lights, int count,
                    RwIm3DVertex *vertices, RwImVertexIndex *indices, int *indexCount);

// The trail's cross-sections behind a ball at speed, from sample n of the
// flight back toward sample 0. The newest BALL_TRAIL_SECTIONS at most;
// fewer than three mean no trail.
int CountBallTrailSections(float speed, int n);
// Fills the sections' vertices (4 each, from samples n, n - 1, ...) and the
// joins' indices; the index count goes to *indexCount (0 with fewer than
// three sections). Returns the sections.
int BuildBallTrail(const FlightPathSample *samples, int n, float speed, RwRGBA colour, RwIm3DVertex *vertices,
                   RwImVertexIndex *indices, int *indexCount);
