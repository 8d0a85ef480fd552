#!/usr/bin/env bash
# Builds Mirelda and starts it in the current directory, where it keeps
# its catalogue "Anime.ini" and the backup "Backup.txt".
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DMIRELDA_TESTS=OFF >/dev/null
cmake --build "$root/build" --target mirelda -j"$(nproc)"
exec "$root/build/app/mirelda"
