#!/usr/bin/env bash
# Builds the optimised game and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
game=build/release/tennis/Ostelin
if [ ! -x "$game" ]; then
  echo "run.sh: the program Ostelin is not built yet" >&2
  exit 1
fi
exec "$game" "$@"
