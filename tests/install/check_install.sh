#!/usr/bin/env bash
# Installs into a temporary prefix and checks every installed file, then
# validates the desktop entry and the AppStream metadata.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.mirelda.Mirelda
expected=(
    bin/mirelda
    bin/mirelda-desktop
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
)
for size in 16 32 48 64 128 256; do
    expected+=(share/icons/hicolor/${size}x${size}/apps/$id.png)
done

status=0
for f in "${expected[@]}"; do
    if [ ! -s "$prefix/$f" ]; then
        echo "missing: $f"
        status=1
    fi
done
# Nothing installed that is not listed.
while IFS= read -r f; do
    rel=${f#"$prefix"/}
    if [[ ! " ${expected[*]} " == *" $rel "* ]]; then
        echo "unexpected: $rel"
        status=1
    fi
done < <(find "$prefix" -type f)

for x in bin/mirelda bin/mirelda-desktop; do
    [ -x "$prefix/$x" ] || { echo "not executable: $x"; status=1; }
done
for size in 16 32 48 64 128 256; do
    f=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    dims=$(file -b "$f" | grep -o '[0-9]* x [0-9]*' || true)
    [ "$dims" = "$size x $size" ] || { echo "icon $size has size '$dims'"; status=1; }
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || status=1
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || status=1

# The launcher starts the installed program in the user's data folder, which
# it creates; the program then creates the empty catalogue there.
data=$(mktemp -d)
XDG_DATA_HOME=$data/share QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/mirelda-desktop" \
    >/dev/null 2>&1 || true
if [ "$(od -An -c "$data/share/mirelda/Anime.ini" 2>/dev/null | tr -d ' ')" != '0\r\n' ]; then
    echo "launcher did not start the program in \$XDG_DATA_HOME/mirelda"
    status=1
fi
rm -rf "$data"

[ $status -eq 0 ] && echo "install check passed"
exit $status
