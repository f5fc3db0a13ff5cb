#!/usr/bin/env bash
# Installs the Debian packages (and npm packages for the browser tests) that building and
# testing Quillmark needs. Idempotent: packages already installed are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libbenchmark-dev
  libboost1.81-dev nlohmann-json3-dev libfontconfig-dev
  fonts-inter fonts-noto-core
  g++-mingw-w64-x86-64-posix
  wine64 xvfb xdotool x11-utils imagemagick python3 python3-fonttools curl
  chromium
  # The fuzz targets: Debian 12's clang 14 cannot compile std::expected from libstdc++ 12.
  clang-16 libfuzzer-16-dev libclang-rt-16-dev
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ -f tests/browser/package.json ] && [ ! -d tests/browser/node_modules/playwright-core ]; then
  (cd tests/browser && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi)
fi
