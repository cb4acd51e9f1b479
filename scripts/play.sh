#!/usr/bin/env bash
# Sets up, builds and runs qelta: the demo game, or the game given (any qelta options too).
#   bash scripts/play.sh [options] [GAME]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target qelta demo_game
exec "$root/build/qelta" "$@"
