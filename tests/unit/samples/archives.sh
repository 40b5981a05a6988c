#!/usr/bin/env bash
# The installer's inner archives made from the system's own files, checked
# with the system's own engines:
#   Chars: installing every character drawing back with the font builder
#          rebuilds each standard font byte for byte;
#   UU:    the coder decodes both example files into the cell they encode;
#   the drawings: every cell in each cell reference list has its file.
#   archives.sh CODE_TOOL SAMPLES_BUILD_FOLDER SOURCE
set -euo pipefail
tool="$1" built="$2" src="$3"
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
unzip -l "$built/Resource.zip" | grep -q "Vizid.drc" || fail "Resource.zip has no rule file"
echo "PASS: archives"
