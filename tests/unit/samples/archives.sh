#!/usr/bin/env bash
# The installer's inner archives made from the system's own files, checked
# with the system's own engines:
#   Chars: installing every character drawing back with the font builder
#          rebuilds each standard font byte for byte;
#   UU:    the coder decodes both example files into the cell they encode;
#   the drawings: every cell in each cell reference list has its file;
#   TeachLib: the flattener reads its main cell whole: LIB smashed holds
#   the boxes of its three contacts;
#   Resource: its rule file and settings run every check on the sample.
#   archives.sh CODE_TOOL DRCRUN FLAT_RUN SAMPLES_BUILD_FOLDER SOURCE
set -euo pipefail
tool="$1" drcrun="$2" flatrun="$3" built="$4" src="$5"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unzip -qq "$built/Chars.zip" -d "$work/chars"
cd "$work/chars"
for n in 1 2 3 4 5; do
  rm -f NEW.TFF
  count=0
  for f in F${n}C*.TLC; do
    code=$((10#${f:3:3}))
    ch=$(printf "\\$(printf '%03o' "$code")")
    "$tool" tff NEW.TFF "$f" "$ch" 2>/dev/null || fail "$f not installed"
    count=$((count + 1))
  done
  [ "$count" -gt 90 ] || fail "Font$n has only $count character drawings"
  cmp -s NEW.TFF "$src/editor/store/fonts/Font$n.tff" || fail "Font$n rebuilt from its drawings differs"
done

unzip -qq "$built/UU.zip" -d "$work/uu"
cd "$work/uu"
mkdir out
"$tool" uudec TOP.uue out >/dev/null 2>&1 || fail "TOP.uue not decoded"
"$tool" b64dec TOP.B64 out/TOP.b64.tlc >/dev/null 2>&1 || fail "TOP.B64 not decoded"
for f in out/TOP.tlc out/TOP.b64.tlc; do
  cmp -s "$f" "$src/samples/demo/TOP.tlc" || fail "$f is not the sample's TOP.tlc"
done

for z in Vizid TeachLib Chars; do
  rm -rf "$work/d" && unzip -qq "$built/$z.zip" -d "$work/d"
  [ -f "$work/d/QUIL7.CRF" ] || fail "$z has no QUIL7.CRF"
  tr -d '\r' <"$work/d/QUIL7.CRF" | awk 'NR > 1 && NR % 2 == 0 && NF' | while read -r cell; do
    [ -f "$work/d/$cell.tlc" ] || [ -f "$work/d/$cell.TLC" ] || fail "$z lists $cell without its file"
  done
done
rm -rf "$work/d" && unzip -qq "$built/TeachLib.zip" -d "$work/d"
"$flatrun" "$work/d" mcn=LIB flt=N >"$work/flat.txt" 2>&1 || fail "LIB not smashed: $(cat "$work/flat.txt")"
[ "$(grep -c '<B>' "$work/d/Smsh_files/Lib_smsh.tlc")" = 9 ] || fail "LIB smashed: $(cat "$work/d/Smsh_files/Lib_smsh.tlc")"

unzip -qq "$built/Resource.zip" -d "$work/resource"
rm -rf "$work/d" && unzip -qq "$built/Vizid.zip" -d "$work/d"
cp "$work/resource/Vizid.drc" "$work/resource/QuilDrc.usf" "$work/d/"
"$drcrun" "$work/d" >"$work/drc.txt" 2>&1 || fail "the sample's rule check: $(cat "$work/drc.txt")"
checks=$(grep -c '^title=' "$work/d/Vizid.drc")
[ "$(tr -d '\r' <"$work/d/QuilDrc.log" | grep -c '^Check [0-9]*:')" = "$checks" ] ||
  fail "not every check of Vizid.drc ran: $(cat "$work/d/QuilDrc.log")"
grep -q "DRC Completed" "$work/d/QuilDrc.log" || fail "the rule check did not complete: $(cat "$work/d/QuilDrc.log")"
echo "PASS: archives"
