#!/usr/bin/env bash
# QUILCKT7.EXE compiles in batch form. batch: a drawing's inverter; the
# circuit file, the node list and the log equal the native engine's
# hand-checked files, the three tokens are stored and the program closes by
# itself. sample: the bundled drawing's chain of inverters, as shipped.
# missing_pin: the same with a transistor short of a connector.
source "$(dirname "$0")/../harness.sh"

case_name="${1:?case}"
expected="$QUIL_SOURCE/tests/fixtures/circuit/netlist_expected"

# Line ends, dates, times and the compile time differ from run to run.
masked() {
  tr -d '\r' <"$1" | sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{2}#MM/DD/YY#g; s#[0-9]{2}:[0-9]{2}:[0-9]{2}#HH:MM:SS#g;
    s#Final Compile Time: [0-9]+ hr [0-9]+ min [0-9]+ sec#Final Compile Time: T#'
}

case "$case_name" in
batch)
  dir=$(work_folder ckt_netlist_batch)
  cp -r "$QUIL_SOURCE/tests/fixtures/circuit/netlist/." "$dir/"
  cd "$dir" || fail "no work folder"
  rm -f QuilCkt.log INV.cir INV.nod
  quil_start QUILCKT7.EXE INV sim.hdr N
  pid=$QUIL_LAST_PID
  wait_gone "$pid" 120 || fail "batch run did not close: $(robot dialogs)"
  for f in INV.cir INV.nod; do
    [ -f "$f" ] || fail "no $f: $(ls)"
    diff <(masked "$f") "$expected/$f" >&2 || fail "$f differs from the native engine's"
  done
  log=$(ls | grep -i '^quilckt\.log$') || fail "no compile log: $(ls)"
  diff <(masked "$log") "$expected/INV.log" >&2 || fail "log differs from the native engine's"
  f=$(ls | grep -i '^quilckt\.usf$') || fail "settings not saved"
  grep -q "^cfn=INV" "$f" || fail "cell not stored: $(head -4 "$f")"
  grep -q "^hfn=sim.hdr" "$f" || fail "header not stored: $(sed -n 3p "$f")"
  grep -q "^sch=N" "$f" || fail "rules not stored"
  ;;
sample)
  # The bundled drawing as shipped: its own settings, models and sweep.
  dir=$(sample_drawing ckt_netlist_sample)
  cd "$dir" || fail "no work folder"
  quil_start QUILCKT7.EXE TOP models.hdr N
  pid=$QUIL_LAST_PID
  wait_gone "$pid" 120 || fail "batch run did not close: $(robot dialogs)"
  cir=$(ls | grep -i '^top\.cir$') || fail "no circuit file: $(ls)"
  body=$(tr -d '\r' <"$cir")
  for want in ".SUBCKT INV IN OUT VDD VSS" "MN OUT IN VSS VSS NMOD L=1u W=2u" "MP OUT IN VDD VDD PMOD L=1u W=4u" \
      "X_1_INV IN vn1 VDD VSS INV" "X_2_INV vn1 vn2 VDD VSS INV" "X_3_INV vn2 OUT VDD VSS INV" ".DC VIN 0 3.3 0.1"; do
    printf '%s\n' "$body" | grep -qxF "$want" || fail "circuit file lacks '$want': $body"
  done
  log=$(ls | grep -i '^quilckt\.log$') || fail "no compile log: $(ls)"
  tr -d '\r' <"$log" | grep -qx "Finished ..." || fail "log: $(cat "$log")"
  tr -d '\r' <"$log" | grep -qx "0 Warnings  0 Errors" || fail "log: $(cat "$log")"
  ;;
missing_pin)
  # The bundled drawing with its NMOS short of the gate connector: the
  # batch run says which cell lacks which pin, goes on when told No, ends
  # "1 Errors" and with status 1.
  dir=$(sample_drawing ckt_netlist_missing_pin)
  cd "$dir" || fail "no work folder"
  f=$(ls | grep -i '^nmos\.tlc$') || fail "no NMOS cell: $(ls)"
  tr -d '\r' <"$f" | awk 'BEGIN { RS = "</T>\n"; ORS = "" } !/CDATA\[2 G\]/ { printf "%s%s", $0, (RT ? RT : "") }' |
    sed 's/^8 5 10 0$/8 4 8 0/' >nmos.new && mv nmos.new "$f"
  grep -q "2 G" "$f" && fail "gate connector still there"
  quil_start QUILCKT7.EXE TOP models.hdr N
  pid=$QUIL_LAST_PID
  text=$(robot wait-dialog "Error ..." 60000) || fail "no counted error: $(robot dialogs)"
  printf '%s\n' "$text" | grep -q "Device Cell NMOS has no Connector 2, Pin G of MOS Device MN" ||
    fail "error box says: $text"
  robot press "Error ..." No >/dev/null
  text=$(robot wait-dialog QuilCkt 60000) || fail "no closing message: $(robot dialogs)"
  # INV's poly track meets the gate at no connector: a warning.
  printf '%s\n' "$text" | grep -q "1 Warnings  1 Errors" || fail "closing message: $text"
  robot press QuilCkt OK >/dev/null
  wait_gone "$pid" 60 || fail "batch run did not close: $(robot dialogs)"
  rc=$(exit_status "$pid")
  [ "$rc" = 1 ] || fail "status $rc after an error"
  log=$(ls | grep -i '^quilckt\.log$') || fail "no compile log: $(ls)"
  grep -q "WARNING ... Cell NMOS at X=0 Y=0 Meets a Track of INV at X=0 Y=1.75 L=5 at No Connector" "$log" ||
    fail "log: $(cat "$log")"
  ;;
capant)
  # Capacitors and antenna rules set in the CAP and ANT dialogs, the chain
  # named in Setup, then Go: the circuit file and the log equal the native
  # engine's with the same settings.
  dir=$(work_folder ckt_netlist_capant)
  cp -r "$QUIL_SOURCE/tests/fixtures/circuit/netlist/." "$dir/"
  cd "$dir" || fail "no work folder"
  rm -f QuilCkt.log CHAIN3.cir CHAIN3.nod
  start_window QUILCKT7.EXE QuilCkt7
  robot command QuilCkt7 13 >/dev/null
  robot wait-dialog "Compile Setup" 20000 >/dev/null || fail "Setup gave no dialog: $(robot dialogs)"
  robot set-text "Compile Setup" 100 "CHAIN3" || fail "cell field"
  robot press "Compile Setup" OK >/dev/null
  robot command QuilCkt7 15 >/dev/null
  robot wait-dialog "Parasitic Capacitance Table" 20000 >/dev/null || fail "Cap gave no dialog: $(robot dialogs)"
  robot click "Parasitic Capacitance Table" fF >/dev/null || fail "no fF button"
  robot set-text "Parasitic Capacitance Table" 3010 "7" || fail "layer 1 field"
  robot set-text "Parasitic Capacitance Table" 3011 "0" || fail "layer 2 field"
  robot set-text "Parasitic Capacitance Table" 3012 "200" || fail "area field"
  robot set-text "Parasitic Capacitance Table" 3013 "0.5" || fail "fringe field"
  robot press "Parasitic Capacitance Table" OK >/dev/null
  robot command QuilCkt7 16 >/dev/null
  robot wait-dialog "Antenna Rules Layers" 20000 >/dev/null || fail "Ant gave no dialog: $(robot dialogs)"
  robot click "Antenna Rules Layers" "Enable Antenna Rules" >/dev/null || fail "no enable box"
  robot set-text "Antenna Rules Layers" 2002 "2" || fail "channel field"
  robot set-text "Antenna Rules Layers" 2003 "5" || fail "layer 1 field"
  robot set-text "Antenna Rules Layers" 2004 "7" || fail "layer 2 field"
  robot set-text "Antenna Rules Layers" 2011 "0.5" || fail "thickness 1 field"
  robot set-text "Antenna Rules Layers" 2012 "2" || fail "thickness 2 field"
  robot press "Antenna Rules Layers" OK >/dev/null
  robot command QuilCkt7 19 >/dev/null
  text=$(robot wait-dialog QuilCkt 120000) || fail "no closing message: $(robot dialogs)"
  printf '%s\n' "$text" | grep -q "Finished ..." || fail "closing message: $text"
  robot press QuilCkt OK >/dev/null
  cir=$(ls | grep -i '^chain3\.cir$') || fail "no circuit file: $(ls)"
  diff <(masked "$cir") "$expected/CHAIN3_capant.cir" >&2 || fail "circuit file differs from the native engine's"
  log=$(ls | grep -i '^quilckt\.log$') || fail "no compile log: $(ls)"
  diff <(masked "$log") "$expected/CHAIN3_capant.log" >&2 || fail "log differs from the native engine's"
  robot close QuilCkt7 >/dev/null
  wait_gone "$pid" 20 || fail "still running after WM_CLOSE"
  f=$(ls | grep -i '^quilckt\.usf$') || fail "settings not saved"
  grep -q '^capu=fF' "$f" || fail "unit not stored: $(grep -i '^capu=' "$f")"
  grep -q '^eant=Y' "$f" || fail "antenna rules not stored: $(grep -i '^eant=' "$f")"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: netlist $case_name"
