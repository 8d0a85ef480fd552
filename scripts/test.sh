#!/usr/bin/env bash
# Checks the formatting, builds everything (program, tests, benches, fuzz
# replays) with warnings as errors and runs every test suite with no display:
# once as a normal build, once under AddressSanitizer and UBSan.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh" desktop-file-utils appstream file clang-format libbenchmark-dev git \
    xvfb xauth poppler-utils python3-openpyxl

export QT_QPA_PLATFORM=offscreen

echo "== format =="
"$root/scripts/check_format.sh"

echo "== tests =="
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIRELDA_WERROR=ON -DMIRELDA_BENCH=ON >/dev/null
cmake --build "$root/build-test" -j"$jobs"
ctest --test-dir "$root/build-test" --output-on-failure -j"$jobs"

echo "== tests under ASan + UBSan =="
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMIRELDA_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs"
