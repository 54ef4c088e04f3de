#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively with ctest (the engine, the
# command-line tool and the interface, whose widget tests use Qt's offscreen platform, and the
# installed program folder with its ZIP); then Qt for Windows (built once by
# scripts/build-qt-mingw.sh and kept) and, against it, one Windows build of everything: the
# engine tests under Wine against the real Windows implementations, the command-line tool's
# tests and one round of it against the Wine registry, the Windows resources of the
# executables, the sign-in library's and the window's tests, and the Windows ZIP made from that
# build, unpacked and started under Wine. Should Qt for Windows fail to build, the layers below
# the interface are built for Windows without it and their tests still run under Wine.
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
# The processor time (user and system) of every finished process the run started, which on a
# shared or smaller machine says more than the time on the clock. `times` runs in this shell
# itself: in a subshell it would count none of them.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
stage() {
    local now cpu
    now=$(date +%s)
    times >"$times_file"
    cpu=$(tail -n 1 "$times_file" |
        awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
               printf "%d", t }')
    printf '== [%d:%02d, processor time %d:%02d] %s\n' $(((now - started) / 60)) \
        $(((now - started) % 60)) $((cpu / 60)) $((cpu % 60)) "$*"
}

launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
    # Paths inside the clone are hashed relative to it: another clone hits the same entries.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
    # Objects with debug information are otherwise cached per build folder, and a clone in
    # another folder would compile everything again.
    export CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

stage "Native build and tests"
cmake --preset linux "${launcher[@]}"
cmake --build --preset linux -j "$jobs"
if ! QT_QPA_PLATFORM=offscreen ctest --preset linux -j "$jobs"; then
    status=1
fi

# Qt for Windows comes first: with it, one Windows build tree (the mingw-window preset) builds
# everything for Windows once, the engine and command-line tests as well as the window, in the
# configuration the Windows ZIP ships. Only when it cannot be built do the layers below the
# interface get a tree of their own (the mingw preset), so their tests still run under Wine.
stage "Qt for Windows (mingw-w64)"
qt_mingw=
if "$root/scripts/build-qt-mingw.sh"; then
    qt_mingw=$("$root/scripts/build-qt-mingw.sh" --path)
else
    echo "Qt could not be built for Windows: the window's Windows build is left out" >&2
    status=1
fi

# What each part of the Windows build consists of; a part whose build fails is left out of the
# runs below, the others still run.
engine_targets=(keldo_tests keldo_fake_tool)
cli_targets=(keldos-optimizer-cli keldo_cli_tests)
if [ -n "$qt_mingw" ]; then
    export KELDO_QT_MINGW="$qt_mingw"
    windows_build=build/mingw-window
    preset=mingw-window
    resource_targets=(keldo_resource_probe)
    window_targets=(keldos-optimizer keldo_ui_tests keldo_auth_tests keldo_window_probe)
    stage "Windows build (mingw-w64, against Qt for Windows): the engine, the command-line tool," \
        "the window, the sign-in library and their tests"
else
    windows_build=build/mingw
    preset=mingw
    # A stand-in carries the window's resources.
    resource_targets=(keldo_resource_probe keldo_window_stand_in)
    window_targets=()
    stage "Windows build (mingw-w64, without Qt): the engine, the command-line tool and their tests"
fi

built_engine=0 built_cli=0 built_resources=0 built_window=0
if cmake --preset "$preset" "${launcher[@]}"; then
    # One build of every part keeps all jobs busy; only when it fails is each part built on its
    # own, to find the parts that do build.
    if cmake --build "$windows_build" -j "$jobs" --target "${engine_targets[@]}" \
        "${cli_targets[@]}" "${resource_targets[@]}" "${window_targets[@]}"; then
        built_engine=1 built_cli=1 built_resources=1
        if [ ${#window_targets[@]} -gt 0 ]; then
            built_window=1
        fi
    else
        status=1
        build_part() {
            shift
            cmake --build "$windows_build" -j "$jobs" --target "$@" >/dev/null 2>&1
        }
        if build_part engine "${engine_targets[@]}"; then
            built_engine=1
        else
            echo "The Windows build of the engine tests failed" >&2
        fi
        if build_part cli "${cli_targets[@]}"; then
            built_cli=1
        else
            echo "The Windows build of the command-line tool failed" >&2
        fi
        # The resource checks read the command-line tool's resources too.
        if [ "$built_cli" = 1 ]; then
            if build_part resources "${resource_targets[@]}"; then
                built_resources=1
            else
                echo "The Windows build of the resource probe failed" >&2
            fi
        fi
        if [ ${#window_targets[@]} -gt 0 ]; then
            if build_part window "${window_targets[@]}"; then
                built_window=1
            else
                echo "The Windows build of the window failed" >&2
            fi
        fi
    fi
else
    echo "The Windows build could not be configured" >&2
    status=1
fi

export WINEDEBUG=-all
export WINEARCH=win64
export WINEPREFIX="$root/$windows_build/wineprefix"
# No Mono or Gecko installer prompt when the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "$qt_mingw" ]; then
    # Against Qt every program links the mingw C++ runtime as DLLs, as Qt's own DLLs do: they
    # and Qt's DLLs are found through the search path.
    windows_path() { printf 'Z:%s' "${1//\//\\}"; }
    compiler=x86_64-w64-mingw32-g++-posix
    WINEPATH="$(windows_path "$qt_mingw/bin")"
    for dll in libstdc++-6.dll libwinpthread-1.dll; do
        dll_dir=$(dirname "$(realpath "$($compiler -print-file-name=$dll)")")
        WINEPATH="$WINEPATH;$(windows_path "$dll_dir")"
    done
    export WINEPATH
fi
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true

if [ "$built_engine" = 1 ]; then
    stage "Engine tests under Wine"
    if ! wine "$windows_build/tests/keldo_tests.exe"; then
        status=1
    fi
fi

cli_exe="$windows_build/src/cli/keldos-optimizer-cli.exe"
if [ "$built_cli" = 1 ]; then
    stage "Command-line tool tests under Wine"
    if ! wine "$windows_build/tests/cli/keldo_cli_tests.exe"; then
        status=1
    fi
fi

if [ "$built_resources" = 1 ]; then
    # The version block, icon and manifest of the command-line tool and of the window (or of a
    # stand-in that carries the window's resources), read back through the Win32 API.
    stage "Windows resources under Wine"
    for check in "$windows_build"/tests/release/check_*_resources.cmake; do
        if ! cmake -P "$check"; then
            status=1
        fi
    done
fi

if [ "$built_cli" = 1 ] && [ -x "$root/scripts/cli-wine-roundtrip.sh" ]; then
    stage "Command-line tool under Wine"
    if ! "$root/scripts/cli-wine-roundtrip.sh" "$cli_exe"; then
        status=1
    fi
fi

if [ "$built_window" = 1 ]; then
    stage "Sign-in tests under Wine"
    if ! wine "$windows_build/tests/auth/keldo_auth_tests.exe"; then
        status=1
    fi
    # Wine hands a program no QT_ variables of the Unix environment, but WINEQT_<name>
    # arrives as QT_<name>.
    stage "Widget tests under Wine (offscreen platform)"
    if ! WINEQT_QPA_PLATFORM=offscreen wine "$windows_build/tests/ui/keldo_ui_tests.exe"; then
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
        "$windows_build/tests/ui/keldo_ui_tests.exe" "$windows_platform_tests"; then
        status=1
    fi

    stage "Windows ZIP of the window build, started under Wine"
    rm -rf "$windows_build/packages"
    zip=
    if cpack --config "$windows_build/CPackConfig.cmake" -B "$windows_build/packages" \
        >"$windows_build/cpack.log" 2>&1; then
        zip=$(ls "$windows_build"/packages/*.zip)
        echo "$zip: $(du -h "$zip" | cut -f1)"
    else
        cat "$windows_build/cpack.log" >&2
        status=1
    fi
    if [ -n "$zip" ]; then
        if ! "$root/scripts/window-wine-start.sh" "$zip" \
            "$windows_build/tests/release/keldo_window_probe.exe" \
            "$windows_build/tests/release/check_keldos-optimizer_resources.cmake"; then
            status=1
        fi
    fi
fi
wineserver -k >/dev/null 2>&1 || true

stage "Finished"
if [ "$status" -eq 0 ]; then
    echo "== All tests passed (native and under Wine)"
else
    echo "== Some tests failed" >&2
fi
exit "$status"
