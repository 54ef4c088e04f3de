#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, and only those that are missing.
#
#   scripts/install-dependencies.sh run     the program and the command-line tool
#   scripts/install-dependencies.sh test    additionally the test libraries, mingw-w64, Wine, Xvfb,
#                                           ccache, and dpkg-dev for the source of Qt for mingw
#   scripts/install-dependencies.sh bench   the program's libraries and Google Benchmark
#   scripts/install-dependencies.sh fuzz    the program's libraries, clang and libFuzzer
#
# Runs as root or through sudo; apt-get never asks a question.
set -euo pipefail

mode=${1:-test}

packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev libfontconfig-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libsodium-dev
          qt6-l10n-tools qt6-translations-l10n
          googletest libgtest-dev libgmock-dev fonts-inter)
case "$mode" in
    run) ;;
    test) packages+=(g++-mingw-w64-x86-64 wine wine64 ccache xvfb xauth dpkg-dev) ;;
    bench) packages+=(libbenchmark-dev libxcb1-dev xvfb) ;;
    fuzz) packages+=(clang libclang-rt-14-dev python3) ;;
    *)
        echo "usage: $0 run|test|bench|fuzz" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    "${missing[@]}"
