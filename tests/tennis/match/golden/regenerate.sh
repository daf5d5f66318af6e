#!/bin/sh
# Rewrites ball_flight.fnv, the golden checksum of the ball's flight tables and
# replay packets, ball_play.fnv, that of seeded points played through the
# ball's frame, scripted_matches.fnv, that of the seeded match transcripts, and
# shot_rally.fnv, that of the scripted rally's launches on the demo data, and
# headless_seed*.txt, the headless matches' checksums and scores after every
# game (tools/headless_match --golden).
# Run it only when a change to the ball's, the score's or the shot search's
# arithmetic, or to the demo data's players, is meant;
# the test and the release benchmark then agree on the new bits.
set -e
cd "$(dirname "$0")/../../../.."
cmake --build --preset ci --target test_tennis_match test_demodata -- -j3
OSTELIN_WRITE_GOLDEN=1 build/ci/tests/test_tennis_match --gtest_filter='BallGolden.*:BallPlayGolden.*:ScriptedMatches.*'
OSTELIN_WRITE_GOLDEN=1 build/ci/tests/test_demodata --gtest_filter='DemoShotSearch.ScriptedRally*'
cmake --build --preset ci --target headless_match -- -j3
for seed in 1 2 5; do
  build/ci/tools/headless_match --seed "$seed" --golden > "tests/tennis/match/golden/headless_seed$seed.txt"
done
build/ci/tools/headless_match --seed 4 --doubles --golden > tests/tennis/match/golden/headless_seed4_doubles.txt
cat tests/tennis/match/golden/ball_flight.fnv tests/tennis/match/golden/ball_play.fnv tests/tennis/match/golden/scripted_matches.fnv \
    tests/tennis/match/golden/shot_rally.fnv
