#!/usr/bin/env bash
# Builds the optimised game and starts it in its game folder (build/release/game,
# where its archive, log, key bindings, settings and saves live). Extra
# arguments go to the game, e.g. ./run.sh -windowed
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
folder=build/release/game
if [ ! -x "$folder/Ostelin" ]; then
  echo "run.sh: the program Ostelin is not built yet" >&2
  exit 1
fi
cd "$folder"
exec ./Ostelin "$@"
