#!/usr/bin/env bash
# Process start to main window on screen, under a real X server (Xvfb), for the program and for
# an empty Qt main window of the same size, in one run. The program starts as a returning user
# would (no login or welcome screen) from a fresh program folder each time.
#
#   benchmarks/start_time.sh BUILD_DIR [RUNS]      (BUILD_DIR holds keldos-optimizer, assets/,
#                                                   benchmarks/keldo_empty_window)
# Needs xvfb, xdotool. Prints the median and the range in milliseconds.
set -euo pipefail

build=$(cd "$1" && pwd)
runs=${2:-7}
display=:97
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1

now_ms() { date +%s%3N; }

# Waits until a visible window titled like the program is 1280 pixels wide (the start-up
# shell shows first at 1100), then prints the milliseconds since $1.
wait_for_main() {
    local start=$1
    while :; do
        for id in $(xdotool search --onlyvisible --name "^KELDO'S OPTIMIZER$" 2>/dev/null); do
            if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: 1280x"; then
                echo $(($(now_ms) - start))
                return
            fi
        done
        sleep 0.002
    done
}

measure() {
    local label=$1
    shift
    local times=()
    for _ in $(seq "$runs"); do
        local folder
        folder=$(mktemp -d)
        cp "$build/keldos-optimizer" "$folder/" 2>/dev/null || true
        cp -r "$build/assets" "$folder/" 2>/dev/null || true
        mkdir -p "$folder/config"
        printf '{"show_login": false, "show_welcome": false, "tutorial_done": true, "check_admin_on_start": false}' \
            >"$folder/config/settings.json"
        local start
        start=$(now_ms)
        (cd "$folder" && exec "$@" >/dev/null 2>&1) &
        local pid=$!
        times+=("$(wait_for_main "$start")")
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        rm -rf "$folder"
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    local median
    median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
    echo "$label: median $median ms (min $(echo "$sorted" | head -1), max $(echo "$sorted" | tail -1), $runs runs)"
}

measure "empty Qt main window" "$build/benchmarks/keldo_empty_window"
measure "KELDO'S OPTIMIZER" ./keldos-optimizer
