#!/usr/bin/env bash
# Installs the Debian packages Mirelda needs that are not there yet.
# Usage: scripts/setup.sh [extra-package ...]
set -euo pipefail

packages=(
    cmake g++ make           # build tools
    qt6-base-dev             # Qt 6 Core, Gui, Widgets and Test
    qt6-translations-l10n    # Qt's own Chinese texts for the standard buttons
    fonts-arphic-uming       # a Song/Ming-style CJK font for "宋体"
    unicode-data bzip2       # the Unihan readings the pinyin table is made from
    pkg-config libzip-dev libxlsxwriter-dev  # workbooks in (.xlsx, .ods) and out (.xlsx)
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
