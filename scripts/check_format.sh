#!/usr/bin/env bash
# Fails when a tracked C++ file differs from .clang-format; with --fix,
# formats them instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
off=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || off+=("$f")
done
if [ ${#off[@]} -gt 0 ]; then
    echo "These files differ from .clang-format (scripts/check_format.sh --fix):"
    printf '  %s\n' "${off[@]}"
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format wants them"
