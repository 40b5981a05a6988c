#!/usr/bin/env bash
# Every windowed program the installer ships, started where no window can be
# made (an X display that nobody serves, as on a machine whose desktop went
# away): each must end with status 1 and say why on its standard error. They
# used to end without a word, and the editor with status 0, as if it had run.
source "$(dirname "$0")/../harness.sh"
archive="$QUIL_BIN/../installer/win/Quil_setup.zip"
[ -f "$archive" ] || fail "no installer archive $archive"

# The programs: the archive's and the installer itself, those of the window
# subsystem (2) only; a console program makes no window.
subsystem() {
  python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(4096)
pe = struct.unpack_from("<I", d, 0x3C)[0]
print(struct.unpack_from("<H", d, pe + 24 + 68)[0])' "$1"
}
programs=()
for exe in $(unzip -Z1 "$archive" | grep -i '\.exe$') SETUP.EXE; do
  [ -f "$QUIL_BIN/$exe" ] || fail "$exe of the archive is not in $QUIL_BIN"
  [ "$(subsystem "$QUIL_BIN/$exe")" = 2 ] && programs+=("$exe")
done
[ ${#programs[@]} -ge 15 ] || fail "only ${#programs[@]} windowed programs: ${programs[*]}"

n=990
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

dir=$(work_folder nowindow)
cd "$dir" || fail "no work folder"
bad=()
for exe in "${programs[@]}"; do
  out="$QUIL_E2E_STATE/nowindow.$exe.out"
  DISPLAY=":$n" timeout 60 "$WINE" "$QUIL_BIN/$exe" >"$out" 2>&1 </dev/null
  rc=$?
  said=$(tr -d '\r' <"$out" | grep -v '^wine\|err:\|fixme:')
  echo "$exe: status $rc: $said"
  if [ $rc != 1 ] || ! grep -q ": Unable to Create the Main Window$" <<<"$said"; then
    bad+=("$exe")
  fi
done
[ ${#bad[@]} = 0 ] || fail "ended otherwise without a window: ${bad[*]}"
