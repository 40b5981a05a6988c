#!/usr/bin/env bash
# Every program of the drawing's tool bar opens in a drawing with its tool
# bar whole in its window (the text bar and the bitmap one), and ends with
# a status that says whether it did its work: started where there is no drawing (its error
# said, the window closed by the user) 1; started in a drawing and closed
# with no run 0. Runs that fail or stop end with 1 too (the gate table, the
# extractor's cancel); the editor's own cases are in its start-up tests.
# Every windowed program of the installer's archive is in the table below
# or named as done elsewhere, so a program added later is not left out.
# Runs that fall short end with 1: the walk's users that left out
# placements (cells missing from the cell list) say "Incomplete"; the
# extractor's compile went on past its error on the same placement; the 3D
# builder left out what it does not project; a Go refused before a run, or
# a run without settings that stops at once. The
# same runs where nothing is left out end with 0.
#   status.sh empty|drawing|short
source "$(dirname "$0")/../harness.sh"
where="${1:?empty or drawing}"
archive="$QUIL_BIN/../installer/win/Quil_setup.zip"
[ -f "$archive" ] || fail "no installer archive $archive"

# Program and its main window's class.
declare -A class=(
  [QUILFLAT7.EXE]=QuilFlat7 [GDSOUT7.EXE]=GdsOut7 [GDSIN7.EXE]=GdsIn7 [CIFOUT7.EXE]=CifOut7
  [CIFIN7.EXE]=CifIn7 [DXFOUT7.EXE]=DxfOut7 [DXFIN7.EXE]=DxfIn7 [QUILCKT7.EXE]=QuilCkt7
  [QUILDRC7.EXE]=QuilDrc7 [QUILHPGL7.EXE]=QuilHpgl7 [QUILLL7.EXE]=QuilLL7 [QUIL3D7.EXE]=QUIL3D7
  [QUILMX7.EXE]=QuilMx7 [QUILCODE7.EXE]=QuilCode7
)
# Checked elsewhere, as they need no drawing or start otherwise: the editor
# (quil7.startup_badfolder, quil7.drawing_same), the font builder
# (gate.tffbuild7), the help launcher (accessories.helprun); the installer
# is not in its own archive (setup.*); the console reader returns its own.
elsewhere=" QUIL7.EXE TFFBUILD7.EXE HELPRUN7.EXE GDSIREAD7.EXE "
for exe in $(unzip -Z1 "$archive" | grep -i '\.exe$'); do
  [ -n "${class[$exe]:-}" ] || [[ "$elsewhere" == *" $exe "* ]] || fail "$exe is not in the table"
done

# ended EXE CLASS WANT WHERE: the program started in the current folder,
# every box it shows answered OK until its window stands alone, then closed
# (boxes answered) until gone; its status must be WANT.
ended() {
  local exe="$1" cls="$2" want="$3" where="$4" start=$SECONDS quiet=0 closed=0 cap rc cut
  quil_start "$exe"
  local p=$QUIL_LAST_PID
  while kill -0 "$p" 2>/dev/null; do
    cap=$(robot dialogs | sed -n 's/^dialog: //p' | head -n 1)
    if [ -n "$cap" ]; then
      echo "  $exe $where: $cap: $(robot dialog-text "$cap" 2>/dev/null | tr '\n' ' ' | cut -c1-120)"
      robot press "$cap" OK >/dev/null 2>&1 || robot press "$cap" Cancel >/dev/null 2>&1
      quiet=0
    elif [ $closed = 0 ] && robot wait-class "$cls" 200 >/dev/null 2>&1; then
      # Closed once its window has stood a while with no box over it; in a
      # drawing its tool bar shows whole in the window it opened with.
      quiet=$((quiet + 1))
      if [ $quiet -ge 3 ]; then
        if [ "$want" = 0 ]; then
          cut=$(robot cut-off "$cls")
          [ -z "$cut" ] || BAD+=("$exe: cut off by its window:$cut")
        fi
        robot close "$cls" >/dev/null
        closed=1
      fi
    fi
    [ $((SECONDS - start)) -ge 90 ] && fail "$exe $where: still running: $(robot dialogs)"
    sleep 0.2
  done
  rc=$(exit_status "$p")
  echo "$exe $where: status $rc"
  [ "$rc" = "$want" ] || BAD+=("$exe $where: status $rc, not $want")
}

# ran EXE CLASS GO WANT TEXT [SAID]: the program started here, Go posted,
# every box answered (No to a question whether to stop, else OK) until one
# holds TEXT, then closed; its status must be WANT, and a box before must
# have held SAID.
ran() {
  local exe="$1" cls="$2" go="$3" want="$4" seen="$5" said="${6:-}" start=$SECONDS boxes="" cap text rc
  start_window "$exe" "$cls"
  robot command "$cls" "$go" >/dev/null || fail "$exe: Go not posted"
  while :; do
    [ $((SECONDS - start)) -ge 120 ] && fail "$exe: no '$seen': $boxes $(robot dialogs)"
    # A box to answer, not a progress window (under load one may be listed
    # before the box it shows): it has an OK or a No to press.
    cap=""
    while IFS= read -r c; do
      if robot buttons "$c" 2>/dev/null | grep -q -e '^1 OK enabled shown' -e '^7 No enabled shown'; then
        cap=$c
        break
      fi
    done < <(robot dialogs | sed -n 's/^dialog: //p' | grep -v -x -e "Creating .*" -e "Checking .*")
    if [ -z "$cap" ] || ! text=$(robot dialog-text "$cap" 2>/dev/null | tr '\n' ' ') || [ -z "$text" ]; then
      sleep 0.2
      continue
    fi
    boxes+="$cap: $text; "
    if robot buttons "$cap" 2>/dev/null | grep -q '^7 No enabled shown'; then
      robot press "$cap" No >/dev/null
    else
      robot press "$cap" OK >/dev/null
    fi
    # Gone, or the next box of the same caption in its place.
    local waited=$SECONDS
    while [ "$(robot dialog-text "$cap" 2>/dev/null | tr '\n' ' ')" = "$text" ]; do
      [ $((SECONDS - waited)) -ge 30 ] && fail "$exe: box '$cap' stays: $text"
      sleep 0.2
    done
    case "$text" in *"$seen"*) break ;; esac
  done
  robot close "$cls" >/dev/null
  wait_gone "$pid" 30 || fail "$exe: still running after its close"
  rc=$(exit_status "$pid")
  echo "$exe: $boxes status $rc"
  [ "$rc" = "$want" ] || BAD+=("$exe after '$seen': status $rc, not $want")
  [ -z "$said" ] || [[ "$boxes" == *"$said"* ]] || BAD+=("$exe: never said '$said'")
}

BAD=()
if [ "$where" = short ]; then
  cd "$(sample_drawing status_short)" || fail "no drawing"
  printf 'cln=TOP\ntlc=RES\nres=0.05\nbl=-6\nbb=-5\nbr=31\nbt=15\n' >QuilLL.usf
  ran QUILLL7.EXE QuilLL7 13 0 "Completed ..."
  ran QUILDRC7.EXE QuilDrc7 14 0 "DRC Completed"
  ran QUILCKT7.EXE QuilCkt7 19 0 "0 Errors"
  printf 'sfn=NMOS\nstp=10\naa1=45\naa2=60\nold=N\nl0=1\nl1=2\n' >Quil3D.usf
  ran QUIL3D7.EXE QUIL3D7 13 0 "_3D.tlc Created  Use Import"
  # TOP's own placements are not projected (flattened first, they would be).
  printf 'sfn=TOP\nstp=10\naa1=45\naa2=60\nold=N\nl0=1\nl1=2\n' >Quil3D.usf
  ran QUIL3D7.EXE QUIL3D7 13 1 "Objects Left Out"
  # No setup yet: Go is refused, or the run stops on the cell no one chose
  # (the flattener's defaults completed without a settings file).
  ran GDSOUT7.EXE GdsOut7 15 1 "Please do Setup first"
  ran QUILFLAT7.EXE QuilFlat7 13 1 "Aborted" 'Cell "?" does Not Exist'
  # Closed while that run still goes (its closing box not yet answered).
  ran QUILFLAT7.EXE QuilFlat7 13 1 'Cell "?" does Not Exist'
  # PMOS out of the cell list: INV's placement of it is left out.
  tr -d '\r' <QUIL7.CRF | awk 'NR == 1 { print $1 - 1; next } /^PMOS$/ { skip = 1; next } skip { skip = 0; next } 1' >crf &&
    mv crf QUIL7.CRF
  rm -f RES.tlc  # no question whether to overwrite the first run's
  ran QUILLL7.EXE QuilLL7 13 1 "Incomplete ..."
  ran QUILDRC7.EXE QuilDrc7 14 1 "DRC Incomplete"
  ran QUILCKT7.EXE QuilCkt7 19 1 "1 Errors"
elif [ "$where" = empty ]; then
  cd "$(work_folder status_empty)" || fail "no work folder"
  for exe in "${!class[@]}"; do ended "$exe" "${class[$exe]}" 1 "without a drawing"; done
else
  cd "$(sample_drawing status_drawing)" || fail "no drawing"
  # The sample's text tool bar, then the bitmap one (the setting's default).
  for bar in text bitmap; do
    if [ $bar = bitmap ]; then
      sed -i 's/^texttoolbar=1/texttoolbar=0/' QUIL7.USF
      # Each program's own settings now hold the window the text bar gave.
      rm -f ./*.usf
    fi
    for exe in "${!class[@]}"; do ended "$exe" "${class[$exe]}" 0 "in a drawing, no run, $bar bar"; done
  done
fi
[ ${#BAD[@]} = 0 ] || fail "$(printf '%s; ' "${BAD[@]}")"
