#!/bin/sh
# Writes the headless matches' golden files again (checksum and the score
# after every game of seeds 1-3 in singles and seed 4 in doubles). Run it only
# when match play changes on purpose, and say why in the commit.
#   scripts/update-headless-golden.sh [build folder, default build/ci]
set -e
build=${1:-build/ci}
golden=tests/tennis/match/golden
cmake --build "$build" --target headless_match
for seed in 1 2 3; do
  "$build/tools/headless_match" --seed "$seed" --golden > "$golden/headless_seed$seed.txt"
done
"$build/tools/headless_match" --seed 4 --doubles --golden > "$golden/headless_seed4_doubles.txt"
