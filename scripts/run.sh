#!/usr/bin/env bash
# Installs what is needed, builds the native program and shows it at work.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh native
cli=build/native/cli/quillmark-cli
echo "The converter engine on a sample:"
echo "+ quillmark-cli phonetic 'mun aaji kaNa khaibi?'"
"$cli" phonetic 'mun aaji kaNa khaibi?'
echo "+ quillmark-cli convert --from unicode --to akruti99 --json"
printf '%s' 'ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ' | "$cli" convert --from unicode --to akruti99 --json
echo
echo "+ typing m u n, then Tab for the next spelling: echo '[\"m\",\"u\",\"n\",\"<TAB>\"]' | quillmark-cli keys"
printf '%s' '["m","u","n","<TAB>"]' | "$cli" keys
echo
# The control service and settings page; on Linux it always runs headless (no keyboard
# hook, no windows). Its banner gives the settings page address.
echo "+ quillmark --headless   (open the 'Settings & UI' address below in a browser; Ctrl+C stops it)"
exec build/native/desktop/quillmark --headless
