#!/usr/bin/env bash
# Set-up, build and start the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target zobrak
if [ -x build/game/zobrak ]; then
  exec build/game/zobrak
fi
echo "The game window is not built yet; the rules core and its tests are (see README)."
