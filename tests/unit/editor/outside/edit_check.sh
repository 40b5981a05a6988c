# Shared by the outside checks of whole-cell edits (move_outside.sh,
# xform_outside.sh), sourced with their arguments after they set here and
# checker (the klayout script that rebuilds and compares):
#   <move_edit program> <gdsout_write program> <source folder>
edit="$1"
writer="$2"
src="$3"
fixture="$src/tests/fixtures/converters/gdsout"
work="$(mktemp -d "/tmp/${checker%_klayout.py}outside.XXXXXX")"
trap 'rm -rf "$work"' EXIT

gds() {  # gds FOLDER: the folder's TOP written as TOP.gds
  (cd "$1" && "$writer" "$1/TOP.tlc" ctx=Y wtx=Y font0=1 font6=2 >/dev/null) || { echo "FAIL: writer in $1"; exit 1; }
}

all="aget -100000 -100000 100000 100000"
status=0
# check NAME FROM KLAYOUT-OP LINE...: FROM's cell edited by the lines.
check() {
  local name="$1" from="$2" op="$3"
  shift 3
  mkdir "$work/$name" && cp "$work/$from"/* "$work/$name/"
  (cd "$work/$name" && "$edit" TOP "$@") || { echo "FAIL: $name: the editor refused"; status=1; return; }
  gds "$work/$name"
  timeout 120 klayout -b -r "$here/$checker" -rd orig="$work/$from/TOP.gds" -rd edited="$work/$name/TOP.gds" \
    -rd top=TOP -rd op="$op" || status=1
}
