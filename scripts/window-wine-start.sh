#!/usr/bin/env bash
# The Windows ZIP as a user gets it: unpacked into a fresh folder, checked for the files it must
# carry (Qt and the mingw runtime as DLLs, the plugins, the fonts, the licence texts), and its
# keldos-optimizer.exe started from there under Wine on an X server of its own (Xvfb), with
# Qt's windows platform. The window must show (a first start shows the login screen), keep its
# settings and its log beside itself, and end by itself with exit code 0 once it is closed with
# WM_CLOSE, as a user closes it. Then its version block, icon and manifest are read back.
#
#   scripts/window-wine-start.sh ZIP WINDOW_PROBE RESOURCE_PROBE_CHECK
#
# WINDOW_PROBE is keldo_window_probe.exe, RESOURCE_PROBE_CHECK the generated
# check_keldos-optimizer_resources.cmake of the same build. Without WINEPREFIX a fresh temporary
# prefix is used and removed afterwards; exit status 0 means every check held.
set -euo pipefail

if [ $# -ne 3 ] || [ ! -f "$1" ] || [ ! -f "$2" ] || [ ! -f "$3" ]; then
    echo "usage: $0 ZIP WINDOW_PROBE RESOURCE_PROBE_CHECK" >&2
    exit 2
fi
zip=$(realpath "$1")
probe=$(realpath "$2")
resource_check=$(realpath "$3")

work=$(mktemp -d)
own_prefix=0
cleanup() {
    if [ "$own_prefix" = 1 ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$work/prefix"
    export WINEARCH=win64
    own_prefix=1
fi
# The program finds every DLL it needs in its own folder, or the check is worthless.
unset WINEPATH

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mkdir "$work/unpacked"
cmake -E chdir "$work/unpacked" cmake -E tar xf "$zip"
folders=("$work"/unpacked/*)
if [ ${#folders[@]} -ne 1 ] || [ ! -d "${folders[0]}" ]; then
    echo "FAIL: the ZIP should unpack into one folder" >&2
    exit 1
fi
folder=${folders[0]}
echo "$(basename "$zip"): $(du -k "$zip" | cut -f1) KiB, $(find "$folder" -type f | wc -l) files," \
    "$(du -sk "$folder" | cut -f1) KiB unpacked"

for file in keldos-optimizer.exe keldos-optimizer-cli.exe qt.conf \
            Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll \
            libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
            plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll \
            plugins/imageformats/qgif.dll plugins/imageformats/qico.dll \
            plugins/imageformats/qjpeg.dll plugins/tls/qschannelbackend.dll \
            assets/icon.ico assets/fonts/Inter-Regular.otf assets/fonts/LICENSE.txt \
            licenses/qt/LGPL-3.0-only.txt licenses/qt/THIRD-PARTY-NOTICES.txt licenses/qt/SOURCE.txt \
            licenses/mingw-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION.txt \
            licenses/mingw-runtime/GPL-3.0.txt licenses/mingw-runtime/mingw-w64-copyright.txt; do
    [ -f "$folder/$file" ] || fail "the ZIP lacks $file"
done
for library in FreeType HarfBuzz libpng libjpeg PCRE2 zlib; do
    grep -qi -- "$library" "$folder/licenses/qt/THIRD-PARTY-NOTICES.txt" 2>/dev/null ||
        fail "the third-party notices do not name $library"
done
grep -q "qt6-base" "$folder/licenses/qt/SOURCE.txt" 2>/dev/null ||
    fail "licenses/qt/SOURCE.txt does not say where Qt's source is"

# Started from another folder than its own: what it writes must still go beside it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
cp "$probe" "$work/keldo_window_probe.exe"
wineserver -k >/dev/null 2>&1 || true
output=$(cd "$work" && xvfb-run -a -s "-screen 0 1600x1000x24" \
    sh -c 'wine keldo_window_probe.exe "$1" 8 60; code=$?; wineserver -w; exit $code' sh \
    "$(windows_path "$folder/keldos-optimizer.exe")" 2>&1) || fail "the window did not start and end cleanly"
output=$(printf '%s\n' "$output" | tr -d '\r')
printf '%s\n' "$output"
grep -qx "window=KELDO'S OPTIMIZER" <<<"$output" || fail "no window titled KELDO'S OPTIMIZER"
grep -qx "exit=0" <<<"$output" || fail "the window did not end with exit code 0 when closed"

[ -f "$folder/config/settings.json" ] || fail "no config/settings.json beside the program"
logs=("$folder"/logs/keldos_optimizer_*.log)
if [ ! -f "${logs[0]}" ]; then
    fail "no log in logs/ beside the program"
else
    log=$(tr -d '\r' <"${logs[0]}")
    grep -q "Starting KELDO'S OPTIMIZER" <<<"$log" || fail "the log does not record the start"
    grep -q "Start-up: idle -> login" <<<"$log" || fail "the first start did not show the login screen"
    if grep -q "CRITICAL" <<<"$log"; then
        fail "the log records a critical failure"
    fi
    echo "Log (${logs[0]##*/}, without the catalog's registrations):"
    grep -v "| Registered tweak: " <<<"$log" | sed 's/^/    /'
fi

# The version block, icon and manifest of the executable in the ZIP.
cmake -DEXECUTABLE="$folder/keldos-optimizer.exe" -P "$resource_check" ||
    fail "the resources of the window in the ZIP differ"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the Windows ZIP failed" >&2
    exit 1
fi
echo "The Windows ZIP's window starts under Wine, shows the login screen and ends cleanly"
