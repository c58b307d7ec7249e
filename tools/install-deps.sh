#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running need, when any is
# missing. Runs apt-get only when something is missing, so a ready machine starts at once.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-multimedia-dev
    libsodium-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
    poppler-utils sqlite3 libsqlite3-dev postgresql
    # The monospace font of many Debian desktops, which does not say it is fixed-pitch: the
    # code editor's font choice must hold with it installed.
    fonts-noto-mono
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
