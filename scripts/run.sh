#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program: the window when it is built,
# otherwise the command-line tool, which lists the tweaks. On Linux the program uses its
# stand-ins for the Windows registry and tools, kept beside the executable.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# KELDO_JOBS limits the parallel build jobs on a shared machine.
jobs=${KELDO_JOBS:-$(nproc 2>/dev/null || echo 2)}

"$root/scripts/install-dependencies.sh" run

cmake --preset linux-program
cmake --build --preset linux-program -j "$jobs"

# The window is built into the top of the build folder, beside its assets.
window=build/program/keldos-optimizer
if [ -x "$window" ]; then
    exec "$window" "$@"
fi
cli=build/program/src/cli/keldos-optimizer-cli
if [ $# -eq 0 ]; then
    set -- list
fi
exec "$cli" "$@"
