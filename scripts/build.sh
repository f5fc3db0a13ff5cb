#!/usr/bin/env bash
# Builds one or both builds: scripts/build.sh [native|windows|all]
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
extra=()
if [ "${CI:-}" = true ] || [ "${QM_WERROR:-}" = ON ]; then extra+=(-DQM_WERROR=ON); fi
for preset in native windows; do
  if [ "$which" = all ] || [ "$which" = "$preset" ]; then
    cmake --preset "$preset" "${extra[@]}" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
  fi
done
