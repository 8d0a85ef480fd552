# Sourced by windows-qt.sh and windows-libs.sh: Debian source packages of an
# exact version, from the mirror and suites the system's own apt sources name.

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

has_source() { # package, version
    # Read whole: grep -q would stop early and, with pipefail, fail the pipe.
    local versions
    versions=$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p')
    grep -qxF "$2" <<<"$versions"
}

any_deb_src() {
    grep -qsiE '^[[:space:]]*Types:.*\bdeb-src\b' /etc/apt/sources.list.d/*.sources ||
        grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list
}

# Adds deb-src beside each deb entry of the system's own apt sources, so the
# source comes from the same mirror and suites as the binaries.
add_deb_src() {
    local files stanzas lines
    shopt -s nullglob
    files=(/etc/apt/sources.list.d/*.sources)
    shopt -u nullglob
    stanzas=$(awk '
        function flush() {
            if (is_deb && body != "") printf "%sTypes: deb-src\n%s", sep, body
            if (is_deb && body != "") sep = "\n"
            is_deb = 0; body = ""; keep = 0
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        /^[ \t]/ { if (keep) body = body $0 "\n"; next }
        {
            key = tolower(substr($0, 1, index($0, ":") - 1))
            if (key == "types") {
                keep = 0
                is_deb = ($0 ~ /[: \t]deb([ \t]|$)/) && ($0 !~ /deb-src/)
            } else {
                keep = 1; body = body $0 "\n"
            }
        }
        END { flush() }' /dev/null "${files[@]}")
    if [ -n "$stanzas" ]; then
        echo "Adding deb-src entries: /etc/apt/sources.list.d/mirelda-deb-src.sources"
        printf '%s\n' "$stanzas" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/mirelda-deb-src.sources >/dev/null
    fi
    lines=$(sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list 2>/dev/null || true)
    if [ -n "$lines" ]; then
        echo "Adding deb-src entries: /etc/apt/sources.list.d/mirelda-deb-src.list"
        printf '%s\n' "$lines" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/mirelda-deb-src.list >/dev/null
    fi
}

# The unpacked tree of a source package: <folder>/<package>-<upstream version>.
source_tree() { # package, version, folder
    local upstream=${2#*:}
    echo "$3/$1-${upstream%-*}"
}

# Fetches and unpacks a source package (Debian's patches applied) into a
# folder, unless the stamp file says that version is there already.
fetch_source() { # package, version, folder, stamp
    local pkg=$1 version=$2 dir=$3 stamp=$4 tree
    tree=$(source_tree "$pkg" "$version" "$dir")
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -d "$tree" ]; then
        echo "source: $pkg $version already in $tree"
        return 0
    fi
    if ! has_source "$pkg" "$version"; then
        any_deb_src || add_deb_src
        "${sudo_cmd[@]}" apt-get update
        if ! has_source "$pkg" "$version"; then
            echo "apt has no source package $pkg $version; check the deb-src entries." >&2
            return 1
        fi
    fi
    mkdir -p "$dir"
    # A half-unpacked tree from a stopped run would make dpkg-source refuse;
    # the downloaded files are kept and apt checks them instead of fetching.
    rm -rf "$tree" "$stamp"
    (cd "$dir" && apt-get source "$pkg=$version")
    echo "$version" >"$stamp"
}
