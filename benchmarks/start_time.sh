#!/usr/bin/env bash
# Process start to main window on screen, under a real X server (Xvfb), for the program and for
# an empty Qt main window of the same size, in one run. The program starts as a returning user
# would (no login or welcome screen) from a fresh program folder each time. The clock is
# benchmarks/keldo_map_timer: it starts the program and stops when the server maps the window.
# Then the program with a stored user of a short name and of a name of 3,000,000 characters.
# The loading page is timed too, to its window's map (the first paint follows the map at once).
#
#   benchmarks/start_time.sh BUILD_DIR [RUNS]      (BUILD_DIR holds keldos-optimizer, assets/,
#                                                   benchmarks/keldo_empty_window and
#                                                   benchmarks/keldo_map_timer)
# Needs xvfb. Prints the median and the range in milliseconds.
set -euo pipefail

build=$(cd "$1" && pwd)
runs=${2:-7}
display=${KELDO_BENCH_DISPLAY:-:97}  # another display where two runs share the machine
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1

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
        if [ -n "$name_length" ]; then
            # A returning user whose stored display name is name_length characters long.
            {
                printf '{"user": {"id": "80351110224678912", "username": "nelly", "discriminator": "0", "global_name": "'
                head -c "$name_length" /dev/zero | tr '\0' 'n'
                printf '", "avatar": null, "access_token": "", "provider": "discord"}}'
            } >"$folder/config/session.json"
        fi
        # The main window is 1280 wide; the start-up shell, shown first, is 1100.
        times+=("$(cd "$folder" && "$build/benchmarks/keldo_map_timer" "$width" "KELDO'S OPTIMIZER" \
            "$@" 2>/dev/null)")
        rm -rf "$folder"
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -g)
    local median
    median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
    echo "$label: median $median ms (min $(echo "$sorted" | head -1), max $(echo "$sorted" | tail -1), $runs runs)"
}

name_length=
width=1280
measure "empty Qt main window" "$build/benchmarks/keldo_empty_window"
# The loading page, the first thing on screen, against the same yardstick: the window that
# shows it is the 1100 wide start-up shell.
width=1100
measure "KELDO'S OPTIMIZER, loading page" ./keldos-optimizer
width=1280
measure "KELDO'S OPTIMIZER" ./keldos-optimizer
# A stored user with a short name, the yardstick of the next one; and one whose name fills most
# of a session file (which may be 4 MiB).
name_length=5
measure "KELDO'S OPTIMIZER, stored user named in 5 characters" ./keldos-optimizer
name_length=3000000
measure "KELDO'S OPTIMIZER, stored user named in 3,000,000 characters" ./keldos-optimizer
