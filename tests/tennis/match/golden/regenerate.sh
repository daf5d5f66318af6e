#!/bin/sh
# Rewrites ball_flight.fnv, the golden checksum of the ball's flight tables and
# replay packets, ball_play.fnv, that of seeded points played through the
# ball's frame, and scripted_matches.fnv, that of the seeded match transcripts.
# Run it only when a change to the ball's or the score's arithmetic is meant;
# the test and the release benchmark then agree on the new bits.
set -e
cd "$(dirname "$0")/../../../.."
cmake --build --preset ci --target test_tennis_match -- -j3
OSTELIN_WRITE_GOLDEN=1 build/ci/tests/test_tennis_match --gtest_filter='BallGolden.*:BallPlayGolden.*:ScriptedMatches.*'
cat tests/tennis/match/golden/ball_flight.fnv tests/tennis/match/golden/ball_play.fnv tests/tennis/match/golden/scripted_matches.fnv
