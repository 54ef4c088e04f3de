#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively with ctest (the engine, the
# command-line tool and the interface, whose widget tests use Qt's offscreen platform, and the
# installed program folder with its ZIP), then the Windows build of the engine tests under Wine
# against the real Windows implementations, and the Windows resources of the executables.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# KELDO_JOBS limits the parallel build jobs on a shared machine.
jobs=${KELDO_JOBS:-$(nproc 2>/dev/null || echo 2)}

"$root/scripts/install-dependencies.sh" test

status=0

echo "== Native build and tests"
cmake --preset linux
cmake --build --preset linux -j "$jobs"
if ! QT_QPA_PLATFORM=offscreen ctest --preset linux -j "$jobs"; then
    status=1
fi

echo "== Windows build (mingw-w64), tests under Wine"
cmake --preset mingw
cmake --build build/mingw -j "$jobs" --target keldo_tests keldo_fake_tool
cli_exe=build/mingw/src/cli/keldos-optimizer-cli.exe
if [ -f "$root/src/cli/CMakeLists.txt" ]; then
    if ! cmake --build build/mingw -j "$jobs" --target keldos-optimizer-cli keldo_cli_tests; then
        echo "The Windows build of the command-line tool failed" >&2
        status=1
        cli_exe=
    fi
fi

export WINEDEBUG=-all
export WINEARCH=win64
export WINEPREFIX="$root/build/mingw/wineprefix"
# No Mono or Gecko installer prompt when the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true

if ! wine build/mingw/tests/keldo_tests.exe; then
    status=1
fi

cli_tests_exe=build/mingw/tests/cli/keldo_cli_tests.exe
if [ -n "$cli_exe" ] && [ -f "$cli_tests_exe" ]; then
    echo "== Command-line tool tests under Wine"
    if ! wine "$cli_tests_exe"; then
        status=1
    fi
fi

if [ -n "$cli_exe" ] && [ -f "$cli_exe" ]; then
    # The version block, icon and manifest of the command-line tool (and of a stand-in that
    # carries the window's resources), read back through the Win32 API.
    echo "== Windows resources under Wine"
    if cmake --build build/mingw -j "$jobs" --target keldo_resource_probe keldo_window_stand_in; then
        for check in build/mingw/tests/release/check_*_resources.cmake; do
            if ! cmake -P "$check"; then
                status=1
            fi
        done
    else
        echo "The Windows build of the resource probe failed" >&2
        status=1
    fi
fi

if [ -n "$cli_exe" ] && [ -f "$cli_exe" ] && [ -x "$root/scripts/cli-wine-roundtrip.sh" ]; then
    echo "== Command-line tool under Wine"
    if ! "$root/scripts/cli-wine-roundtrip.sh" "$cli_exe"; then
        status=1
    fi
fi
wineserver -k >/dev/null 2>&1 || true

if [ "$status" -eq 0 ]; then
    echo "== All tests passed (native and under Wine)"
else
    echo "== Some tests failed" >&2
fi
exit "$status"
