#!/usr/bin/env bash
# Outside check of the matrix router: a cell of device cells wired on its own
# is compiled by our extractor into its node list; the same placements
# without the wiring are routed from that list and the routed cell compiled
# again (the connector-end cell's via, copied into the routed cell at every
# end, joining the two bus layers; node labels on a layer the extractor does
# not read as node names, so that only geometry joins). Each net of the
# input block must be one node of the routed block with exactly its pins, and
# no node may hold pins of two input nets. Horizontal and vertical buses,
# paths and boxes, compaction and Extend with Step.
#   mx_outside.sh <mxrun> <cktnod>
set -u
mxrun="$1"
cktnod="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/mxoutside.XXXXXX)"
trap 'rm -rf "$work"' EXIT
status=0
ckt=(nnl=10 col=11 dvl=12 con0_0=21 con1_0=20 ins0=22 paf=mx.paf)
route=(cln=ORIG cfn=ROUTED nfn=WIRED.nod cec=END nbl=20 cbl=21 ntl=30 ctl=11 dtl=12 igs=Y sce=Y)

# The nets of a node-list block as sorted pin lists, one a line.
nets() {
  awk -v blk="[$2]" '$0 == blk {on = 1; next} on && $0 == "::" {on = 0}
    on && /:/ && $0 !~ /^ / {if (n != "") print n; n = ""; next}
    on && /^ / {for (i = 1; i <= NF; i++) n = n " " $i}
    END {if (n != "") print n}' "$1" | tr -d '\r' |
    while read -r line; do printf '%s\n' $line | sort | tr '\n' ' '; echo; done | sed 's/ $//' | sort
}

# The routed cell registered in the cell list (its entry from its own
# header: rank, extent and counts) and compiled into ROUTED.nod.
compile_routed() {
  local dir="$1" res hdr
  res=$(ls "$dir" | grep -i '^routed\.tlc$')
  [ "$res" = ROUTED.tlc ] || mv "$dir/$res" "$dir/ROUTED.tlc"
  printf '%s\n' "$(head -1 "$dir/QUIL7.CRF" | awk '{print $1 + 1}')" >"$dir/crf.new"
  tail -n +2 "$dir/QUIL7.CRF" >>"$dir/crf.new"
  hdr=$(awk '/^<H>/ {h = 1; n = 0; next} h {n++; if (n == 8) r = $0; if (n == 9) {print r " " $0; exit}}' "$dir/ROUTED.tlc")
  printf 'ROUTED\n%s\n' "$hdr" >>"$dir/crf.new"
  mv "$dir/crf.new" "$dir/QUIL7.CRF"
  "$cktnod" "$dir" ROUTED "${ckt[@]}" >"$dir/ckt2.txt" 2>&1
}

for c in "row paths" "row boxes box=Y path=N" "row compact npk=Y" "row extend exb=Y stp=Y" \
         "column paths hor=N vrt=Y pos=N neg=Y" "column boxes hor=N vrt=Y pos=N neg=Y box=Y path=N npk=Y"; do
  set -- $c
  layout=$1 name="$1 $2"
  shift 2
  base=bxy=48
  [ "$layout" = column ] && base=bxy=-48
  dir="$work/${name// /_}"
  /usr/bin/python3 "$here/mx_outside_make.py" "$dir" "$layout"
  printf 'DEV=<DEVX>\n' >"$dir/mx.paf"
  "$cktnod" "$dir" WIRED "${ckt[@]}" >"$dir/ckt1.txt" 2>&1 || { echo "FAIL: $name: compile of WIRED: $(tail -3 "$dir/ckt1.txt")"; status=1; continue; }
  "$mxrun" "$dir" "${route[@]}" "$base" "$@" >"$dir/route.txt" 2>&1 || { echo "FAIL: $name: route: $(cat "$dir/route.txt")"; status=1; continue; }
  compile_routed "$dir" || { echo "FAIL: $name: compile of ROUTED: $(tail -3 "$dir/ckt2.txt")"; status=1; continue; }
  want=$(nets "$dir/WIRED.nod" WIRED)
  got=$(nets "$dir/ROUTED.nod" ROUTED)
  if [ -z "$want" ] || [ "$want" != "$got" ]; then
    echo "FAIL: $name: nets differ"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | head -20
    status=1
  else
    echo "ok $name: $(printf '%s\n' "$want" | wc -l) nets, each one node with exactly its pins"
  fi
done
# Two cells stacked, one net on each, buses above both: the lower net's
# connector buses would run through the upper cell's pins. The router must
# leave them out, name them in its log and not end as complete; the routed
# cell, compiled, may hold no node with pins of two nets.
name="stacked, buses above both"
dir="$work/stacked"
/usr/bin/python3 "$here/mx_outside_make.py" "$dir" stacked
printf 'DEV=<DEVX>\n' >"$dir/mx.paf"
if ! "$cktnod" "$dir" WIRED "${ckt[@]}" >"$dir/ckt1.txt" 2>&1; then
  echo "FAIL: $name: compile of WIRED: $(tail -3 "$dir/ckt1.txt")"
  status=1
elif "$mxrun" "$dir" "${route[@]}" bxy=100 wr2=mx.log >"$dir/route.txt" 2>&1; then
  echo "FAIL: $name: the run ended as complete: $(cat "$dir/route.txt")"
  status=1
elif ! grep -q "Completed\|Written" "$dir/route.txt" || grep -q "Completed" "$dir/route.txt" ||
     [ "$(grep -ci 'Would Cross Node' "$dir"/[Mm][Xx].[Ll][Oo][Gg])" != 2 ]; then
  echo "FAIL: $name: the log or the closing text does not name the two crossings"
  cat "$dir/route.txt" "$dir"/[Mm][Xx].[Ll][Oo][Gg]
  status=1
else
  if ! compile_routed "$dir"; then
    echo "FAIL: $name: compile of ROUTED: $(tail -3 "$dir/ckt2.txt")"
    status=1
  else
    want=$(nets "$dir/WIRED.nod" WIRED)
    got=$(nets "$dir/ROUTED.nod" ROUTED)
    # Every routed node's pins lie within one input net.
    short=$(printf '%s\n' "$got" | while read -r node; do
      [ -z "$node" ] && continue
      printf '%s\n' "$want" | awk -v n="$node" 'BEGIN {split(n, p, " ")} {ok = 1; for (i in p) if (index(" " $0 " ", " " p[i] " ") == 0) ok = 0; if (ok) found = 1} END {if (!found) print n}'
    done)
    if [ -n "$short" ] || [ "$(printf '%s\n' "$want" | wc -l)" != 2 ] || ! printf '%s\n' "$got" | grep -qx 'D2.1 D2.2'; then
      echo "FAIL: $name: routed nodes join pins of two nets or the upper net is not wired"
      printf 'want:\n%s\ngot:\n%s\n' "$want" "$got"
      status=1
    else
      echo "ok $name: the crossing buses left out and named, no node joins two nets"
    fi
  fi
fi
exit $status
