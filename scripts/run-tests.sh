#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively with ctest (the engine, the
# command-line tool and the interface, whose widget tests use Qt's offscreen platform, and the
# installed program folder with its ZIP), then the Windows build of the engine tests under Wine
# against the real Windows implementations, and the Windows resources of the executables; then
# Qt for Windows (built once by scripts/build-qt-mingw.sh and kept), the window, the sign-in
# library and their tests built for Windows against it and run under Wine, and the Windows ZIP
# made from that build, unpacked and started under Wine.
#
# Every compiler call goes through ccache where it is installed (the cache is kept in
# ${CCACHE_DIR:-~/.cache/ccache}), so a second run, even from a fresh clone, compiles nothing
# again. KELDO_JOBS limits the parallel build jobs on a shared machine.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${KELDO_JOBS:-$(nproc 2>/dev/null || echo 2)}

"$root/scripts/install-dependencies.sh" test

status=0
started=$(date +%s)
stage() {
    local now
    now=$(date +%s)
    printf '== [%d:%02d] %s\n' $(((now - started) / 60)) $(((now - started) % 60)) "$*"
}

launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
    # Paths inside the clone are hashed relative to it: another clone hits the same entries.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

stage "Native build and tests"
cmake --preset linux "${launcher[@]}"
cmake --build --preset linux -j "$jobs"
if ! QT_QPA_PLATFORM=offscreen ctest --preset linux -j "$jobs"; then
    status=1
fi

stage "Windows build (mingw-w64), tests under Wine"
cmake --preset mingw "${launcher[@]}"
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
    stage "Command-line tool tests under Wine"
    if ! wine "$cli_tests_exe"; then
        status=1
    fi
fi

if [ -n "$cli_exe" ] && [ -f "$cli_exe" ]; then
    # The version block, icon and manifest of the command-line tool (and of a stand-in that
    # carries the window's resources), read back through the Win32 API.
    stage "Windows resources under Wine"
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
    stage "Command-line tool under Wine"
    if ! "$root/scripts/cli-wine-roundtrip.sh" "$cli_exe"; then
        status=1
    fi
fi
wineserver -k >/dev/null 2>&1 || true

stage "Qt for Windows (mingw-w64)"
qt_mingw=
if "$root/scripts/build-qt-mingw.sh"; then
    qt_mingw=$("$root/scripts/build-qt-mingw.sh" --path)
else
    echo "Qt could not be built for Windows: the window's Windows build is left out" >&2
    status=1
fi

if [ -n "$qt_mingw" ]; then
    stage "Windows build of the window, the sign-in library and their tests"
    export KELDO_QT_MINGW="$qt_mingw"
    window_build=build/mingw-window
    built=1
    if ! cmake --preset mingw-window "${launcher[@]}" ||
        ! cmake --build --preset mingw-window -j "$jobs"; then
        echo "The Windows build of the window failed" >&2
        status=1
        built=0
    fi

    if [ "$built" = 1 ]; then
        # Qt's DLLs and the mingw C++ runtime, found by the tests through the search path.
        windows_path() { printf 'Z:%s' "${1//\//\\}"; }
        compiler=x86_64-w64-mingw32-g++-posix
        WINEPATH="$(windows_path "$qt_mingw/bin")"
        for dll in libstdc++-6.dll libwinpthread-1.dll; do
            dll_dir=$(dirname "$(realpath "$($compiler -print-file-name=$dll)")")
            WINEPATH="$WINEPATH;$(windows_path "$dll_dir")"
        done
        export WINEPATH

        stage "Sign-in tests under Wine"
        if ! wine "$window_build/tests/auth/keldo_auth_tests.exe"; then
            status=1
        fi
        # Wine hands a program no QT_ variables of the Unix environment, but WINEQT_<name>
        # arrives as QT_<name>.
        stage "Widget tests under Wine (offscreen platform)"
        if ! WINEQT_QPA_PLATFORM=offscreen wine "$window_build/tests/ui/keldo_ui_tests.exe"; then
            status=1
        fi
        # What the offscreen platform does its own way: the fonts go through Windows' font
        # database, the windows are real windows on a screen whose size the system tells.
        windows_platform_tests="StartupFonts.*:*/StartupWay.*:*/WindowSize.*:WindowFit.*"
        windows_platform_tests+=":MainWindowTest.OpensAtTheStoredSizeAndSavesItOnClose"
        stage "Widget tests under Wine (windows platform, Xvfb)"
        wineserver -k >/dev/null 2>&1 || true
        if ! WINEQT_QPA_PLATFORM=windows xvfb-run -a -s "-screen 0 1600x1000x24" \
            sh -c 'wine "$1" --gtest_filter="$2"; code=$?; wineserver -w; exit $code' sh \
            "$window_build/tests/ui/keldo_ui_tests.exe" "$windows_platform_tests"; then
            status=1
        fi

        stage "Windows ZIP of the window build, started under Wine"
        rm -rf "$window_build/packages"
        zip=
        if cpack --config "$window_build/CPackConfig.cmake" -B "$window_build/packages" \
            >"$window_build/cpack.log" 2>&1; then
            zip=$(ls "$window_build"/packages/*.zip)
            echo "$zip: $(du -h "$zip" | cut -f1)"
        else
            cat "$window_build/cpack.log" >&2
            status=1
        fi
        if [ -n "$zip" ]; then
            if ! "$root/scripts/window-wine-start.sh" "$zip" \
                "$window_build/tests/release/keldo_window_probe.exe" \
                "$window_build/tests/release/check_keldos-optimizer_resources.cmake"; then
                status=1
            fi
        fi
    fi
    wineserver -k >/dev/null 2>&1 || true
fi

stage "Finished"
if [ "$status" -eq 0 ]; then
    echo "== All tests passed (native and under Wine)"
else
    echo "== Some tests failed" >&2
fi
exit "$status"
