#!/usr/bin/env bash
# quillmark-cli end to end: the native binary and the Windows binary under Wine go
# through the same table of cases (exact output bytes, exit codes, every error path).
# Usage: cli_test.sh [repo root]
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
. "$root/tests/e2e/lib.sh"

native=$root/build/native/cli/quillmark-cli
windows=$root/build/windows/cli/quillmark-cli.exe
[ -x "$native" ] || qm_fail "no native build at $native"
[ -f "$windows" ] || qm_fail "no Windows build at $windows"

work=$(mktemp -d /tmp/qm-cli-e2e.XXXXXX)
cleanup() {
  [ "${QM_OWN_PREFIX:-0}" = 1 ] && qm_e2e_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

qm_use_or_make_wineprefix

# Inputs, named relative to $work so the same names work natively and under Wine.
cd "$work" || exit 1
sentence='ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ'
akruti99='cêñ @ûRò KY LûAaò? IWÿò@û bûhû I iûjòZý'
printf '%s' "$sentence" >letter.txt
printf '%s' "$akruti99" >old.txt
printf 'ok\xC3(' >bad.txt
mkdir adir
# Above the size that is converted in pieces on several threads: 20,000 lines of the
# sentence (about 2 MB) must come out as 20,000 lines of its single conversion.
yes "$sentence" | head -n 20000 >big.txt
yes "$akruti99" | head -n 20000 >big_old.txt
big_sentence=$(cat big.txt)$'\n'
big_akruti99=$(cat big_old.txt)$'\n'
# 8-bit legacy files as Notepad saves them ("ANSI"): code page 1252 written by iconv.
printf '%s' "$akruti99" | iconv -f UTF-8 -t CP1252 >old.bin
iconv -f UTF-8 -t CP1252 <big_old.txt >big_old.bin
akruti99_bytes=$(cat old.bin)
srilipi_bytes=$'\x60\xe7\x4c \x7b\x60'  # ଚିକ ଚେ

target=native
failures=0
count=0

# t NAME EXIT STDOUT STDERR STDIN ARGS...
#   STDOUT: the exact bytes expected, or ~TEXT for "contains TEXT".
#   STDERR: a text that must appear in standard error ('' when it must be empty).
t() {
  local name=$1 want_rc=$2 want_out=$3 want_err=$4 input=$5
  shift 5
  count=$((count + 1))
  [ "$SECONDS" -lt 600 ] || qm_fail "cli checks still running after 10 minutes"
  printf '%s' "$input" >in.txt
  local rc
  if [ "$target" = native ]; then
    timeout 30 "$native" "$@" <in.txt >out.txt 2>err.txt
    rc=$?
  else
    LC_ALL=C.UTF-8 timeout 60 "$QM_WINE" "$windows" "$@" <in.txt >out.txt 2>err.txt
    rc=$?
  fi
  local ok=1
  [ "$rc" = "$want_rc" ] || ok=0
  if [ "${want_out:0:1}" = "~" ]; then
    grep -qF -- "${want_out:1}" out.txt || ok=0
  else
    printf '%s' "$want_out" >want.txt
    cmp -s want.txt out.txt || ok=0
  fi
  if [ -z "$want_err" ]; then
    [ -s err.txt ] && ok=0
  else
    grep -qF -- "$want_err" err.txt || ok=0
  fi
  if [ "$ok" = 0 ]; then
    failures=$((failures + 1))
    echo "FAIL [$target] $name: exit $rc (want $want_rc)"
    echo "  args: $*"
    echo "  stdout: $(od -An -c out.txt | head -5 | tr -s ' ')"
    [ "${want_out:0:1}" = "~" ] || echo "  wanted: $(od -An -c want.txt | head -5 | tr -s ' ')"
    echo "  stderr: $(head -c 400 err.txt)"
  fi
}

usage='usage: quillmark-cli'
deep_open=$(printf '%*s' 100000 '' | tr ' ' '[')
deep_close=$(printf '%*s' 100000 '' | tr ' ' ']')
deep_objects="$(printf '%*s' 100000 '' | sed 's/ /{"a":/g')1$(printf '%*s' 100000 '' | tr ' ' '}')"
# The message about a bad event stays one short line whatever the event's size.
short_stderr() {
  local size; size=$(wc -c <err.txt)
  if [ "$size" -gt 300 ]; then
    failures=$((failures + 1))
    echo "FAIL [$target] $1: $size bytes on standard error"
  fi
}
delta() { printf '{"handled":%s,"backspaces":%s,"insert_text":"%s","composed_preview":"%s"}\n' "$@"; }
pass=$(delta false 0 '' '')

cases() {
  # phonetic
  t "sentence argument" 0 $'ମୁଁ ଆଜି କଣ ଖାଇବି?\n' '' '' phonetic 'mun aaji kaNa khaibi?'
  t "standard input, no line feed added" 0 'ମୁଁ ଆଜି' '' 'mun aaji' phonetic
  t "Odia digits by default" 0 '୧କ୨' '' '1ka2' phonetic
  t "--no-digits" 0 $'1କ2\n' '' '' phonetic --no-digits 1ka2
  t "-- ends the options" 0 $'-କ\n' '' '' phonetic -- -ka
  t "Odia in the argument passes unchanged" 0 $'ଓଡ଼ିଆ କ\n' '' '' phonetic 'ଓଡ଼ିଆ ka'
  t "CR LF and Ctrl-Z pass unchanged" 0 $'କ\r\nକା\x1aକ' '' $'ka\r\nkaa\x1ak' phonetic
  t "empty input" 0 '' '' '' phonetic
  t "a syllable break and the halant before w" 0 $'ହଉଛି ଦ୍ୱାରା\n' '' '' phonetic 'ha`uchhi d^waaraa'
  # candidates
  t "candidates of kan" 0 $'["କଣ","କଁ","କାନ","କନ","କଂ"]\n' '' '' candidates kan
  t "candidates with digits" 0 $'["କ୧","କ୧୍"]\n' '' '' candidates ka1
  t "candidates --no-digits" 0 $'["କ1","କ1୍"]\n' '' '' candidates --no-digits ka1
  t "candidates: a break fills a free place" 0 $'["ହୌଛି","ହୌଛି୍","ହଉଛି"]\n' '' '' candidates hauchhi
  # suggestions: the phonetic first stays, the best lexicon word is one Tab away, and
  # with --best-first it leads when the phonetic first is no word
  t "candidates --suggest" 0 $'["ଭସ","ଭାଷା","ଭସ୍","ବସ","ଭସା","ଭାସ","ବାସା","ଭଷା","ଭାସା"]\n' '' '' candidates --suggest bhasa
  t "candidates --suggest --best-first" 0 $'["ଦ୍ୱାରା","ଦ୍ବାରା","ଦ୍ବର","ଡ଼୍ବର","ଡ୍ବର","ଦ୍ବର୍","ଦ୍ୱର","ଦ୍ୱାର","ଦ୍ବାର"]\n' '' '' candidates --suggest --best-first dwara
  # remington
  t "remington argument" 0 $'କି\n' '' '' remington fs
  t "remington standard input" 0 'କୋ ର୍କି' '' 'esk fsZ' remington
  # convert
  t "to Akruti 99 from a file" 0 "$akruti99" '' '' convert --from unicode --to akruti99 letter.txt
  t "to Akruti 99 from standard input" 0 "$akruti99" '' "$sentence" convert --from unicode --to akruti99
  t "back to Unicode, options as --name=value, - for standard input" 0 "$sentence" '' "$akruti99" \
    convert --to=unicode --from=akruti99 -
  t "back to Unicode from a file" 0 "$sentence" '' '' convert --from akruti99 --to unicode old.txt
  t "--json" 0 '{"output":"'"$akruti99"'","source_encoding":"unicode","target_encoding":"akruti99","input_chars":38,"output_chars":39,"syllables_reordered":10,"unrepresentable_count":0,"unrepresentable":[]}' \
    '' '' convert --json --from unicode --to akruti99 letter.txt
  t "--json of an empty text" 0 '{"output":"","source_encoding":"unicode","target_encoding":"srilipi","input_chars":0,"output_chars":0,"syllables_reordered":0,"unrepresentable_count":0,"unrepresentable":[]}' \
    '' '' convert --from unicode --to srilipi --json
  # What the target font cannot show is converted all the same, with a warning.
  t "characters ShreeLipi cannot show: a warning, exit 0" 0 'fæ{~; abc' \
    'quillmark-cli: warning: 3 characters cannot be shown in srilipi: ; a b' 'ଜାଣେ; abc' convert --from unicode --to srilipi
  t "--json lists them" 0 '{"output":"fæ{~; abc","source_encoding":"unicode","target_encoding":"srilipi","input_chars":9,"output_chars":9,"syllables_reordered":2,"unrepresentable_count":3,"unrepresentable":[";","a","b"]}' \
    'warning: 3 characters' 'ଜାଣେ; abc' convert --json --from unicode --to srilipi
  t "Odia Unicode shows everything" 0 'abc;' '' 'abc;' convert --from unicode --to unicode
  # 8-bit legacy text
  t "--bytes reads an 8-bit file" 0 "$sentence" '' '' convert --bytes --from akruti99 --to unicode old.bin
  t "--bytes writes 8-bit output" 0 "$akruti99_bytes" '' '' convert --from unicode --to akruti99 --bytes letter.txt
  t "--bytes between legacy fonts" 0 "$srilipi_bytes" '' $'\x50\xf2\x4b \xf9\x50' convert --bytes --from akruti99 --to srilipi
  t "--bytes reads ShreeLipi back" 0 'ଚିକ ଚେ' '' "$srilipi_bytes" convert --bytes --from srilipi --to unicode
  t "--bytes leaves Unicode input UTF-8" 0 "$akruti99_bytes" '' "$sentence" convert --bytes --from unicode --to akruti99
  t "--bytes with --json: the output as JSON text" 0 '~{"output":"'"$akruti99"'","source_encoding":"akruti99"' '' \
    '' convert --json --bytes --from akruti99 --to akruti99 old.bin
  t "--bytes on a large file, in pieces" 0 "$big_sentence" '' '' convert --bytes --from akruti99 --to unicode big_old.bin
  t "an 8-bit file without --bytes" 1 '' "invalid UTF-8 in 'old.bin' at byte offset 1 (8-bit legacy text is read with --bytes)" \
    '' convert --from akruti99 --to unicode old.bin
  t "--bytes cannot write a character with no byte" 1 '' 'cannot write U+1F600 (character 3 of the output) as a byte' \
    'କ 😀' convert --from unicode --to akruti99 --bytes
  t "a symbol font's private-use characters read as their bytes" 0 'ଆ କ' '' $'\uF040\uF0FB\uF020K' \
    convert --from akruti99 --to unicode
  t "a large file to Akruti 99, in pieces" 0 "$big_akruti99" '' '' convert --from unicode --to akruti99 big.txt
  t "a large file back to Unicode, in pieces" 0 "$big_sentence" '' '' convert --from akruti99 --to unicode big_old.txt
  t "a large text on standard input" 0 "$big_akruti99" '' "$big_sentence" convert --from unicode --to akruti99
  t "--json of a large file: the counts are the sums" 0 \
    '~","source_encoding":"unicode","target_encoding":"akruti99","input_chars":780000,"output_chars":800000,"syllables_reordered":200000,"unrepresentable_count":0,"unrepresentable":[]}' \
    '' '' convert --json --from unicode --to akruti99 big.txt
  # keys
  t "keys: m u n Tab Backspace" 0 "$(delta true 0 ମ ମ; delta true 0 ୁ ମୁ; delta true 0 ଁ ମୁଁ; delta true 1 ନ ମୁନ; delta true 1 '' ମୁ)
" '' '["m","u","n","<TAB>","<BS>"]' keys
  t "keys: a word-ending mark leaves the word as it is" 0 "$(delta true 0 କ କ; delta true 1 ଖ ଖ; delta true 0 '' ଖ
    delta true 0 ୈ ଖୈ; delta true 0 ବ ଖୈବ; delta true 2 ାଇବି ଖାଇବି; echo "$pass"; delta true 0 କ କ; echo "$pass"; echo "$pass")
" '' '["k","h","a","i","b","i","?","k","<RESET>"," "]' keys
  t "keys: the break writes nothing, Backspace takes it back, Tab reaches the break" 0 "$(delta true 0 କ କ
    delta true 0 '' କ; delta true 0 '' କ; delta true 0 ଇ କଇ; delta true 1 '' କ; delta true 0 '' କ
    delta true 0 ୈ କୈ; delta true 0 ୍ କୈ୍; delta true 2 ଇ କଇ)
" '' '["k","a","`","i","<BS>","<BS>","i","<TAB>","<TAB>"]' keys
  t "keys --suggest: typing alone gives the phonetic word, Tab the lexicon's" 0 "$(delta true 0 ବ ବ; delta true 1 ଭ ଭ; delta true 0 '' ଭ; delta true 0 ସ ଭସ; delta true 0 '' ଭସ; delta true 1 'ାଷା' 'ଭାଷା'; echo "$pass")
" '' '["b","h","a","s","a","<TAB>"," "]' keys --suggest
  t "keys --suggest --best-first: a lexicon word leads as the word grows" 0 "$(delta true 0 'ଡା' 'ଡା'; delta true 2 'ଦ୍ଭ' 'ଦ୍ଭ'; delta true 0 '' 'ଦ୍ଭ'; delta true 1 'ୱାରା' 'ଦ୍ୱାରା'; delta true 0 '' 'ଦ୍ୱାରା')
" '' '["d","w","a","r","a"]' keys --suggest --best-first
  t "keys: Remington" 0 "$(delta true 0 ି ି; delta true 1 କି କି; delta true 0 ୧ କି୧; echo "$pass")
" '' '["f","s","1","<TAB>"]' keys --layout remington --no-digits
  t "keys: Akruti 99" 0 "$(delta true 0 K K; delta true 1 ùK ùK)
" '' '["k","e"]' keys --encoding akruti99
  t "keys: --no-digits" 0 "$(delta true 0 1 1)
" '' '["1"]' keys --no-digits
  t "keys: no events" 0 '' '' ' [ ] ' keys
  t "help" 0 "~$usage" '' '' --help

  # usage errors: exit 2, usage on standard error, nothing on standard output
  t "no command" 2 '' "$usage" ''
  t "unknown command" 2 '' "unknown command 'frobnicate'" '' frobnicate
  t "unknown option" 2 '' "unknown option '--digits'" '' phonetic --digits ka
  t "option of another command" 2 '' "unknown option '--no-digits'" '' remington --no-digits fs
  t "unknown encoding" 2 '' "unknown encoding 'Akruti99'" '' convert --from unicode --to Akruti99 letter.txt
  t "unknown encoding, usage shown" 2 '' "$usage" '' keys --encoding utf8
  t "unknown layout" 2 '' "unknown layout 'typewriter'" '' keys --layout typewriter
  t "option without its value" 2 '' "needs a value" '' convert --to unicode --from
  t "convert without --to" 2 '' "needs both --from and --to" '' convert --from unicode letter.txt
  # learn: the words the shipped lexicon lacks, as lines to import; a file or standard input
  printf 'ଭଉଣୀ ସମସ୍ତରେକୁ ଦ୍ୱାରାରେକୁ, ସମସ୍ତରେକୁ\n' >learn.txt
  t "learn a text file" 0 $'d^waaraareku\tଦ୍ୱାରାରେକୁ\nsamastareku\tସମସ୍ତରେକୁ\n' "2 new words (1 already known, 0 skipped)" '' learn learn.txt
  t "learn from standard input" 0 $'samastareku\tସମସ୍ତରେକୁ\n' "1 new word (0 already known, 0 skipped)" 'ସମସ୍ତରେକୁ' learn
  t "learn: not UTF-8" 1 '' "not UTF-8 text (byte 0)" $'\xff' learn
  t "candidates without a word" 2 '' "needs a WORD" 'kan' candidates
  t "--best-first without --suggest" 2 '' "--best-first needs --suggest" '' candidates --best-first kan
  t "two texts" 2 '' "too many arguments" '' phonetic a b
  t "two files" 2 '' "too many arguments" '' convert --from unicode --to akruti99 letter.txt old.txt
  t "keys takes no argument" 2 '' "too many arguments" '[]' keys extra
  # input errors: exit 1, naming the input, nothing on standard output
  t "missing file" 1 '' "cannot read 'missing.txt'" '' convert --from unicode --to akruti99 missing.txt
  t "a folder without -o" 1 '' "a folder needs -o OUTDIR" '' convert --from unicode --to akruti99 adir
  t "invalid UTF-8 in a file" 1 '' "invalid UTF-8 in 'bad.txt' at byte offset 2" '' \
    convert --from unicode --to akruti99 bad.txt
  t "invalid UTF-8 on standard input" 1 '' "invalid UTF-8 in standard input at byte offset 2" \
    $'ab\xE0\xAC' phonetic
  t "invalid UTF-8 in key events" 1 '' "at byte offset 2" $'["\xFF"]' keys
  t "truncated event JSON" 1 '' "malformed event JSON" '["k"' keys
  t "empty event JSON" 1 '' "malformed event JSON" '' keys
  t "events not an array" 1 '' "expected an array" '{"k":1}' keys
  # A bad event is named by its number and kind, never printed.
  local must='must be a one-character string, "<BS>", "<TAB>" or "<RESET>", not'
  t "an event of two characters" 1 '' "event 2 $must a string of 2 characters" '["k","ab"]' keys
  t "an empty event" 1 '' "event 1 $must an empty string" '[""]' keys
  t "a number as event" 1 '' "event 1 $must a number" '[5]' keys
  t "null as event" 1 '' "event 3 $must null" '["k","a",null]' keys
  t "an object as event" 1 '' "event 2 $must an object" '["k",{"k":["a"]},"a"]' keys
  t "event names are case-sensitive" 1 '' "event 1 $must a string of 4 characters" '["<bs>"]' keys
  t "malformed JSON after a bad event" 1 '' "malformed event JSON: parse error" '[5,' keys
  t "a string instead of the array" 1 '' "expected an array of events, not a string" '"k"' keys
  # Depth costs neither stack nor memory: 100,000 levels, open or closed, arrays or objects.
  t "100,000 unclosed [" 1 '' "malformed event JSON: parse error" "$deep_open" keys
  short_stderr "100,000 unclosed ["
  t "an event nested 100,000 deep" 1 '' "event 2 $must an array" "[\"k\",$deep_open$deep_close]" keys
  short_stderr "an event nested 100,000 deep"
  t "objects nested 100,000 deep" 1 '' "event 1 $must an object" "[$deep_objects]" keys
  short_stderr "objects nested 100,000 deep"
  if [ "$target" = native ]; then
    # The Windows command line is UTF-16, so only a native argument can carry invalid UTF-8.
    t "invalid UTF-8 in the argument" 1 '' "invalid UTF-8 in TEXT at byte offset 1" '' phonetic $'a\xFFb'
  fi
}

for target in native windows; do
  cases
done

echo "quillmark-cli: $count checks, $failures failed"
[ "$failures" -eq 0 ]
