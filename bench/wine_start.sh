# Sourced by the benchmarks that drive a program under Wine: root set to the
# repository, the win64 build's programs, the benchmarks' own state folder
# and Wine prefix (unless given), a started Wine session and the robot's
# harness (stop the session at the end).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QUIL_BIN="${QUIL_BIN:-$root/build/win64/bin}" QUIL_SOURCE="$root"
export QUIL_E2E_STATE="${QUIL_E2E_STATE:-$root/build/bench/e2e}" QUIL_PREFIX="${QUIL_PREFIX:-$root/build/win64/wineprefix}"
bash "$root/tests/e2e/session.sh" start >/dev/null || exit 1
source "$root/tests/e2e/harness.sh"
