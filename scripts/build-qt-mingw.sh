#!/usr/bin/env bash
# Builds Qt's base modules for Windows (x86_64-w64-mingw32, shared libraries) from Debian's own
# source package of Qt, the same version as the Linux build, so that the window, the sign-in
# library and their tests can be built for Windows and run under Wine.
#
#   scripts/build-qt-mingw.sh          builds Qt once, or reuses the finished build
#   scripts/build-qt-mingw.sh --path   prints the folder the build goes to, builds nothing
#
# The last line printed is the Qt folder. It lies outside the clone, in
# ${KELDO_QT_CACHE:-${XDG_CACHE_HOME:-~/.cache}/keldo}/qt-<version>-mingw-<key>, where the key
# follows the flags, the compilers, the recipe number below and Debian's package version: change
# a flag here and the next run builds a fresh Qt; leave them alone and every run reuses the one
# built before. The build
# goes to a temporary folder that is renamed into place only once it is complete, so a build cut
# off half-way is never taken for a finished one.
#
# Only what the program uses is built: Core, Gui, Widgets, Network and Test, the windows,
# offscreen and minimal platform plugins, the gif, ico and jpeg image plugins, the Schannel TLS
# backend (Debian has no OpenSSL for mingw) and the network information plugin. No examples, no
# tests, no documentation. About 55 CPU-minutes: 7 minutes on 15 cores, 30 on 2.
# KELDO_JOBS limits the parallel build jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KELDO_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The Windows build's host tools (moc, rcc, uic) are those of the installed Linux Qt, so both
# must be the same release.
qt_version=6.4.2
host_package=qt6-base-dev
target=x86_64-w64-mingw32

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    fi
fi

apt_get() {
    if [ "$(id -u)" -ne 0 ] && [ ${#as_root[@]} -eq 0 ]; then
        echo "Installing needs root: apt-get $*" >&2
        exit 1
    fi
    # Waits for another apt-get that holds the lock instead of failing at once.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -q -o DPkg::Lock::Timeout=900 "$@"
}

missing=()
for package in cmake ninja-build perl python3 dpkg-dev "$host_package" qt6-base-dev-tools \
               g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt_get update
    apt_get install -y "${missing[@]}"
fi

host_version=$(dpkg-query -W -f='${Version}' "$host_package")
case "$host_version" in
    "$qt_version"+*) ;;
    *)
        echo "The installed $host_package is $host_version; this build needs Qt $qt_version" >&2
        exit 1
        ;;
esac

# Qt's own build links the C++ runtime as DLLs (libstdc++-6.dll, libgcc_s_seh-1.dll), and so
# must every program that loads Qt: one C++ runtime in the process.
toolchain=$(cat <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $target-gcc-posix)
set(CMAKE_CXX_COMPILER $target-g++-posix)
set(CMAKE_RC_COMPILER $target-windres)
set(CMAKE_STRIP $target-strip)
set(CMAKE_FIND_ROOT_PATH /usr/$target)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
)

# Debian's source lacks src/3rdparty/wintab, hence no tablet events; without OpenGL there is no
# dynamic OpenGL either. Every third-party library is Qt's bundled copy, never one of the build
# machine's, so the notices shipped with the DLLs are those of the source below.
flags=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_openssl=OFF
    -DFEATURE_schannel=ON
    -DFEATURE_tabletevent=OFF
    -DFEATURE_opengl=OFF
    -DFEATURE_dynamicgl=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_tuiotouch=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_glib=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_brotli=OFF
    -DFEATURE_gssapi=OFF
    -DFEATURE_libproxy=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_libb2=OFF
    -DFEATURE_system_md4c=OFF
)

# Raised whenever the steps below change what ends up in the Qt folder.
recipe=1
key=$( (echo "$recipe $host_version $($target-g++-posix -dumpfullversion)"
        echo "$toolchain"
        printf '%s\n' "${flags[@]}") |
    sha256sum | cut -c1-12)
cache=${KELDO_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keldo}
prefix="$cache/qt-$qt_version-mingw-$key"

if [ "${1:-}" = "--path" ]; then
    echo "$prefix"
    exit 0
fi

if [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    echo "Qt $qt_version for Windows (mingw-w64) is already built:"
    echo "$prefix"
    exit 0
fi

started=$(date +%s)
say() {
    local now
    now=$(date +%s)
    printf '[qt-mingw %3d:%02d] %s\n' $(((now - started) / 60)) $(((now - started) % 60)) "$*"
}

# A build cut off (or failed) is taken up again where it stopped by the next run with the same
# key; only a complete one is renamed into place.
work="$cache/qt-$qt_version-mingw-$key.partial"
mkdir -p "$work"
staging="$work/install"
log="$cache/qt-$qt_version-mingw-$key.log"
: >"$log"

# The source package: apt-get source needs a deb-src entry for the release. One is added beside
# each Debian entry of the machine, pointing at the same archive.
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $host_version\$"; then
    say "Adding the Debian source entries (deb-src) for apt-get source"
    entries=$(mktemp)
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        # Copies each deb822 paragraph of the Debian archive with Types: deb-src.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /Types:[^\n]*deb/ && /URIs:[^\n]*debian/ && !/Types:[^\n]*deb-src/ {
                 sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$list" >>"$entries"
    done
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        grep -E '^deb[[:space:]].*debian' "$list" | sed 's/^deb[[:space:]]/deb-src /' \
            >>"$entries.list" || true
    done
    if [ -s "$entries" ]; then
        "${as_root[@]}" install -m 644 "$entries" /etc/apt/sources.list.d/keldo-deb-src.sources
    fi
    if [ -s "$entries.list" ]; then
        "${as_root[@]}" install -m 644 "$entries.list" /etc/apt/sources.list.d/keldo-deb-src.list
    fi
    rm -f "$entries" "$entries.list"
    apt_get update
fi

source="$work/src"
if [ ! -f "$source/CMakeLists.txt" ]; then
    rm -rf "$source" "$work"/download
    mkdir -p "$work/download"
    say "Downloading Debian's source package qt6-base $host_version"
    (cd "$work/download" && apt-get -q source --download-only "qt6-base=$host_version" >/dev/null)
    say "Unpacking it with Debian's patches applied (dpkg-source -x)"
    (cd "$work/download" && dpkg-source -x --no-check ./*.dsc "$source" >/dev/null)
fi

mkdir -p "$staging"
echo "$toolchain" >"$staging/mingw-toolchain.cmake"

say "Configuring Qt $qt_version for $target (shared, Release)"
cmake -S "$source" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$staging/mingw-toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$staging" \
    "${flags[@]}" >>"$log" 2>&1 || {
    tail -n 60 "$log" >&2
    exit 1
}

say "Building with $jobs jobs (about 55 CPU-minutes)"
cmake --build "$work/build" --parallel "$jobs" >>"$log" 2>&1 || {
    tail -n 60 "$log" >&2
    exit 1
}

say "Installing"
cmake --install "$work/build" --strip >>"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    exit 1
}

# The texts that shipping these DLLs requires travel with them: Qt's licences, each bundled
# third-party library's notice (from its qt_attribution.json) and where the source is.
say "Collecting the licence texts and the source notice"
python3 - "$source" "$staging/licenses" <<'EOF'
import json, os, shutil, sys

source, out = sys.argv[1], sys.argv[2]
os.makedirs(os.path.join(out, "3rdparty"), exist_ok=True)
# Qt's own licence texts (LGPL-3.0-only.txt among them).
licenses = os.path.join(source, "LICENSES")
for name in sorted(os.listdir(licenses)) if os.path.isdir(licenses) else []:
    shutil.copy(os.path.join(licenses, name), os.path.join(out, name))

# Code of other systems, never compiled into a Windows build.
elsewhere = ("3rdparty/android", "3rdparty/gradle", "3rdparty/wasm", "3rdparty/xcb",
             "src/dbus", "platforms/cocoa")
# Texts a licence file refers to without being them.
extra = {"freetype": ["docs/FTL.TXT", "docs/GPLv2.TXT"]}
notices = []
for folder, _, files in sorted(os.walk(os.path.join(source, "src"))):
    where = os.path.relpath(folder, source)
    if "qt_attribution.json" not in files or any(part in where for part in elsewhere):
        continue
    with open(os.path.join(folder, "qt_attribution.json"), encoding="utf-8") as handle:
        # The files hold line breaks inside their strings.
        entries = json.loads(handle.read(), strict=False)
    for entry in entries if isinstance(entries, list) else [entries]:
        ident = entry.get("Id") or os.path.basename(folder)
        if ident == "qeventdispatcher_cf":
            continue
        names = entry.get("LicenseFiles") or [entry.get("LicenseFile")]
        names = [n for n in names if n] + extra.get(ident, [])
        copied = []
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                target = ident + "-" + os.path.basename(path)
                shutil.copy(path, os.path.join(out, "3rdparty", target))
                copied.append("3rdparty/" + target)
        lines = [entry.get("Name", ident) +
                 (" " + entry["Version"] if entry.get("Version") else ""),
                 "  Licence: " + entry.get("License", "see the licence file")]
        if entry.get("Copyright"):
            lines.append("  " + "\n  ".join(entry["Copyright"].splitlines()))
        lines.append("  In Qt's source: " + where)
        if copied:
            lines.append("  Licence text: " + ", ".join(copied))
        notices.append("\n".join(lines))
with open(os.path.join(out, "THIRD-PARTY-NOTICES.txt"), "w", encoding="utf-8") as handle:
    handle.write("Third-party code in Qt's base modules (qtbase), as built for this program\n\n")
    handle.write("\n\n".join(notices) + "\n")
EOF

{
    echo "Qt $qt_version for Windows (x86_64-w64-mingw32), shared libraries"
    echo
    echo "Built from Debian's source package qt6-base, version $host_version, with Debian's"
    echo "patches applied (apt-get source qt6-base=$host_version; dpkg-source -x). The package is"
    echo "in the Debian archive (https://deb.debian.org/debian/pool/main/q/qt6-base/) and in"
    echo "https://snapshot.debian.org/package/qt6-base/$host_version/."
    echo
    echo "Compilers: $($target-g++-posix --version | head -n 1)"
    echo
    echo "CMake flags of the build:"
    printf '    %s\n' "${flags[@]}"
    echo
    echo "Host tools: the Linux Qt $host_version (QT_HOST_PATH=/usr)."
} >"$staging/SOURCE.txt"

# qt.toolchain.cmake and the package files record the staging folder; they are pointed at the
# folder's final name (text files only: the DLLs find their folder themselves).
{ grep -rlIF "$staging" "$staging" || true; } | while read -r file; do
    sed -i "s|$staging|$prefix|g" "$file"
done
# Complete: only now does the folder get the name a later run looks for.
rm -rf "$prefix"
mv "$staging" "$prefix"
rm -rf "$work"

elapsed=$(($(date +%s) - started))
say "Done in $((elapsed / 60)) min $((elapsed % 60)) s: $(du -sh "$prefix" | cut -f1)," \
    "$(find "$prefix" -type f | wc -l) files"
echo "$prefix"
