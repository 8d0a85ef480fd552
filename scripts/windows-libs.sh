#!/usr/bin/env bash
# Cross-builds the workbook libraries for 64-bit Windows with Debian's
# MinGW-w64, as static libraries so that no more DLLs ship: zlib, libzip
# (with zlib alone: no bzip2, lzma or crypto libraries) and libxlsxwriter
# (with the minizip it bundles). Each comes from Debian's own source of the
# version the Linux build uses, so that both builds read and write workbooks
# alike.
#
# The result goes to <cache>/mingw-libs (include/, lib/, lib/pkgconfig/ and
# licences/), where the cache is $MIRELDA_WIN_CACHE (default
# /var/cache/mirelda-win). It takes a few minutes; a library already built
# with the same version and flags is skipped, so a stopped run carries on.
# scripts/windows.sh calls it; it needs MinGW, not Qt.
#
# Usage: scripts/windows-libs.sh
set -euo pipefail
{
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=windows-source.sh
. "$root/scripts/windows-source.sh"

cache=${MIRELDA_WIN_CACHE:-/var/cache/mirelda-win}
jobs=${MIRELDA_WIN_JOBS:-$(nproc)}
prefix="$cache/mingw-libs"
work="$cache/build-mingw-libs"
done_stamp="$cache/mingw-libs.done"
triple=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

case "${1:-}" in
"") ;;
*)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
    ;;
esac

low=(nice -n 19)
command -v ionice >/dev/null && low+=(ionice -c 2 -n 7)

"$root/scripts/setup.sh" g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev pkg-config \
    zlib1g-dev libzip-dev libxlsxwriter-dev

# The versions of the Linux build's libraries.
version_of() { dpkg-query -W -f='${source:Version}' "$1"; }
zlib_version=$(version_of zlib1g-dev)
zip_version=$(version_of libzip-dev)
xlsx_version=$(version_of libxlsxwriter-dev)

cmake_common=(
    -G Ninja -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
    -DBUILD_SHARED_LIBS=OFF
)
zip_flags=(
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
)
xlsx_flags=(
    -DUSE_SYSTEM_MINIZIP=OFF -DUSE_OPENSSL_MD5=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
)
# What the stamps hold: a change of version, flags or toolchain builds again
# (the toolchain by its content: any clone may have made the cache).
toolchain_sum=$(sha256sum <"$toolchain" | cut -d ' ' -f 1)
wanted_zlib="zlib $zlib_version $toolchain_sum"
wanted_zip="libzip $zip_version ${cmake_common[*]} ${zip_flags[*]} $toolchain_sum"
wanted_xlsx="libxlsxwriter $xlsx_version ${cmake_common[*]} ${xlsx_flags[*]} $toolchain_sum"
wanted=$(printf '%s\n' "$wanted_zlib" "$wanted_zip" "$wanted_xlsx")

if [ -f "$done_stamp" ] && [ "$(cat "$done_stamp")" = "$wanted" ]; then
    echo "The workbook libraries for Windows are in $prefix"
    exit 0
fi

if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    echo "Cannot write $cache; set MIRELDA_WIN_CACHE to a folder you can write." >&2
    exit 1
fi
exec 9>"$cache/.mingw-libs.lock"
if ! flock -n 9; then
    echo "Another run is building the workbook libraries in $cache" >&2
    exit 1
fi
rm -f "$done_stamp"
mkdir -p "$work" "$prefix/licences"

built() { # name, wanted
    [ -f "$work/$1.built" ] && [ "$(cat "$work/$1.built")" = "$2" ]
}

# --- zlib ------------------------------------------------------------------
# Debian's source leaves out win32/, which zlib's own CMake build wants for
# its DLL; the static library is these files, compiled.
src=$(source_tree zlib "$zlib_version" "$work")
if built zlib "$wanted_zlib"; then
    echo "zlib: already built"
else
    fetch_source zlib "$zlib_version" "$work" "$work/zlib.source"
    rm -rf "$work/zlib" && mkdir -p "$work/zlib"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
        inflate inftrees trees uncompr zutil; do
        "${low[@]}" "$triple-gcc-posix" -O2 -c "$src/$f.c" -o "$work/zlib/$f.o"
    done
    rm -f "$prefix/lib/libz.a"
    mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
    "$triple-ar" rcs "$prefix/lib/libz.a" "$work/zlib/"*.o
    cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
    zlib_upstream=${zlib_version#*:}
    zlib_upstream=${zlib_upstream%-*}
    cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: ${zlib_upstream%%.dfsg*}
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
    cp "$src/LICENSE" "$prefix/licences/zlib-LICENSE.txt"
    cp "$src/debian/copyright" "$prefix/licences/zlib-copyright.txt"
    echo "$wanted_zlib" >"$work/zlib.built"
    echo "zlib: built"
fi

# --- libzip and libxlsxwriter ----------------------------------------------
cmake_library() { # package, version, wanted, licence file, flags...
    local pkg=$1 version=$2 want=$3 licence=$4
    shift 4
    if built "$pkg" "$want"; then
        echo "$pkg: already built"
        return 0
    fi
    fetch_source "$pkg" "$version" "$work" "$work/$pkg.source"
    local src
    src=$(source_tree "$pkg" "$version" "$work")
    rm -rf "$work/$pkg"
    "${low[@]}" cmake -S "$src" -B "$work/$pkg" -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${cmake_common[@]}" "$@" \
        >/dev/null
    "${low[@]}" cmake --build "$work/$pkg" --parallel "$jobs"
    "${low[@]}" cmake --install "$work/$pkg" >/dev/null
    cp "$src/$licence" "$prefix/licences/$pkg-LICENSE.txt"
    cp "$src/debian/copyright" "$prefix/licences/$pkg-copyright.txt"
    echo "$want" >"$work/$pkg.built"
    echo "$pkg: built"
}
cmake_library libzip "$zip_version" "$wanted_zip" LICENSE "${zip_flags[@]}"
cmake_library libxlsxwriter "$xlsx_version" "$wanted_xlsx" License.txt "${xlsx_flags[@]}"

echo "$wanted" >"$done_stamp"
echo "The workbook libraries for Windows are in $prefix:"
ls "$prefix/lib"/*.a
exit
}
