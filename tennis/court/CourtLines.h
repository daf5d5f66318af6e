// Where match play puts the court's lines, in court coordinates: metres from
// the centre of the net (z along the court, x across). One court for every
// part of the game that measures from a line: the line calls, the players'
// places, the court's debug lines, the darkened run-off and the replay's end.
#pragma once

// The baselines lie at |z| = COURT_BASELINE_Z.
constexpr float COURT_BASELINE_Z = 11.98f;
