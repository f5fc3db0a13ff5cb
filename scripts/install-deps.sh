#!/usr/bin/env bash
# Installs the Debian packages (and npm packages for the browser tests) that building and
# testing Quillmark needs. Idempotent: packages already installed are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libbenchmark-dev
  libboost1.81-dev nlohmann-json3-dev libfontconfig-dev
  fonts-inter fonts-noto-core fonts-dejavu-core
  g++-mingw-w64-x86-64-posix
  wine64 xvfb xdotool x11-utils xclip imagemagick python3 python3-fonttools curl
  chromium
  # The setup program: makensis writes the Windows installer.
  nsis
  # Load on the service (scripts/load-state.sh); peak memory in the CLI benchmark.
  wrk time
  # The state reply measured against a static server's (bench/state_vs_nginx.sh).
  nginx-light
  # The fuzz targets: Debian 12's clang 14 cannot compile std::expected from libstdc++ 12.
  clang-16 libfuzzer-16-dev libclang-rt-16-dev
  # llvm-symbolizer: clang 16's sanitizers name functions with it, which the leak
  # suppressions match on (its own runtime does not find the one on PATH).
  llvm
  # Word documents: raw deflate and CRC-32 for both builds (the Windows one links it statically).
  zlib1g-dev libz-mingw-w64-dev
  # The document tests: fixtures written by python-docx and LibreOffice, results opened by both.
  python3-docx libreoffice-writer-nogui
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

# The browser tests' runner needs Node.js 18.17 or later (Debian 12 has 18.19 or later).
if [ -f tests/browser/package.json ] &&
   ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 18 || (a === 18 && b >= 17) ? 0 : 1)'; then
  echo "The browser tests (tests/browser) need Node.js 18.17 or later; found $(node --version) at $(command -v node)." >&2
  exit 1
fi

# Installs again when the pinned playwright-core changed.
browser_deps_current() {
  local b=tests/browser
  [ -f $b/node_modules/playwright-core/package.json ] &&
    [ "$(node -p "require('./$b/node_modules/playwright-core/package.json').version")" = \
      "$(node -p "require('./$b/package.json').devDependencies['playwright-core']")" ]
}
if [ -f tests/browser/package.json ] && ! browser_deps_current; then
  (cd tests/browser && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi)
fi
