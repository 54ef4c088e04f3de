#!/bin/sh
# Renders the main window on the dashboard, the tweaks page and the settings page, and the
# login and welcome screens of a first start, under a virtual X server (xvfb-run) and writes
# docs/dashboard.png, docs/screenshot.png, docs/settings.png, docs/login.png,
# docs/welcome.png and docs/status_card.png (the dashboard's optimization status card),
# the tweaks page and the dashboard in the Light theme as docs/tweaks-light.png and
# docs/dashboard-light.png, the login and welcome screens in the Light theme as
# docs/login-light.png and docs/welcome-light.png, the preview of Quick Optimize as
# docs/preview.png, and the settings page in German as docs/settings-de.png.
# Usage: scripts/screenshot.sh [build folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/screenshot"}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target keldo-window-snapshot -- -j2

mkdir -p "$root/docs"
for page in dashboard tweaks settings; do
    if [ "$page" = tweaks ]; then picture=screenshot.png; else picture=$page.png; fi
    xvfb-run -a -s "-screen 0 1440x900x24" \
        "$build/keldo-window-snapshot" "$root/docs/$picture" 1280 800 "$page"
    echo "wrote $root/docs/$picture"
done
xvfb-run -a -s "-screen 0 1440x900x24" \
    "$build/keldo-window-snapshot" "$root/docs/status_card.png" 1280 800 status
echo "wrote $root/docs/status_card.png"
xvfb-run -a -s "-screen 0 1440x900x24" \
    "$build/keldo-window-snapshot" "$root/docs/preview.png" 1280 800 preview
echo "wrote $root/docs/preview.png"
for screen in login welcome; do
    xvfb-run -a -s "-screen 0 1440x900x24" \
        "$build/keldo-window-snapshot" "$root/docs/$screen.png" 1100 720 "$screen"
    echo "wrote $root/docs/$screen.png"
done
for page in tweaks dashboard; do
    xvfb-run -a -s "-screen 0 1440x900x24" \
        "$build/keldo-window-snapshot" "$root/docs/$page-light.png" 1280 800 "$page" light
    echo "wrote $root/docs/$page-light.png"
done
for screen in login welcome; do
    xvfb-run -a -s "-screen 0 1440x900x24" \
        "$build/keldo-window-snapshot" "$root/docs/$screen-light.png" 1100 720 "$screen" light
    echo "wrote $root/docs/$screen-light.png"
done
xvfb-run -a -s "-screen 0 1440x900x24" \
    "$build/keldo-window-snapshot" "$root/docs/settings-de.png" 1280 800 settings - de
echo "wrote $root/docs/settings-de.png"
