# What the benchmarks under Wine share, sourced after root and build are
# set: the programs of the win64 build (QUIL_BIN may name others), a Wine
# session of their own stopped at the end, the test harness (robot, quil_start
# and the waits), the clock, and the answering of a run's message boxes.
export QUIL_BIN="${QUIL_BIN:-$root/build/win64/bin}" QUIL_SOURCE="$root"
export QUIL_E2E_STATE="${QUIL_E2E_STATE:-$build/e2e}" QUIL_PREFIX="${QUIL_PREFIX:-$root/build/win64/wineprefix}"
mkdir -p "$QUIL_E2E_STATE"
bash "$root/tests/e2e/session.sh" start >/dev/null || exit 1
source "$root/tests/e2e/harness.sh"
trap 'bash "$root/tests/e2e/session.sh" stop >/dev/null' EXIT

now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc -l; }

# Answers message boxes of caption $1 with OK until one holds $2 (600 s).
answer_until() {
  local start=$SECONDS text
  while [ $((SECONDS - start)) -lt 600 ]; do
    robot wait-dialog "$1" 20000 >/dev/null || continue
    text=$(robot dialog-text "$1")
    robot press "$1" OK >/dev/null
    printf '%s\n' "$text" | grep -q "$2" && return 0
  done
  return 1
}
