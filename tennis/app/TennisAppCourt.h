// Court start's own pieces, apart from the match objects: the court-name
// table, the loading estimate, the replay camera and the sizes of the replay
// recorders' pieces of the replay buffer.
#pragma once

class CCamera;
class CCameraDef;

constexpr int COURT_NAME_COUNT = 16;
constexpr int REPLAY_BALL_BYTES = 0x50000;
constexpr int REPLAY_CHARACTER_BYTES = 0x10000;

// The position of the exact (case-sensitive) name in the court-name table; -1 for none.
int CourtIndexOf(const char *name);
// The name at a position; null outside the table.
const char *CourtNameOf(int index);
// The surface of the court at a position as the tournament reads it: 1 grass,
// 2 clay, 4 hard, 8 carpet; 0 outside the table.
int CourtSurfaceCodeOf(int index);

// Bytes the loading page expects for a court (index -1 to 15) with these
// players' roster indices.
int EstimateCourtLoad(int court, bool singles, const int *models, int players);

// The court's "Replay Cam", made when the court's cameras have none.
CCameraDef *EnsureReplayCamera(CCamera &camera);
