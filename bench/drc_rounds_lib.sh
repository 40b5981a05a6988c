# Shared by the rule checker's paired-round scripts (drc_deep.sh,
# drc_multi.sh): source it from the repository root.
. bench/build_lib.sh

# Builds drc_deep optimised; its path into $quil.
drc_deep_build() {
  release_build drc_deep
  quil="$build/bin/drc_deep"
}

# FIGURES NAME...: lines "tool seconds", one a run, the rounds in order;
# klayout's median, then each NAME's median and its ratio to klayout in the
# same round (median and worst pair). A NAME with no runs is passed over.
drc_rounds_report() {
  /usr/bin/python3 - "$@" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, secs = line.split()
    runs.setdefault(name, []).append(float(secs))
k = runs["klayout"]
print("klayout checks: median %.2f s (%s)" % (statistics.median(k), ", ".join("%.2f" % v for v in k)))
for name in sys.argv[2:]:
    if name not in runs:
        continue
    q = runs[name]
    ratios = [a / b for a, b in zip(q, k)]
    print("%s checks: median %.2f s (%s); against klayout median %.2f, worst pair %.2f"
          % (name, statistics.median(q), ", ".join("%.2f" % v for v in q), statistics.median(ratios), max(ratios)))
PY
}

# DECK GDS: one timed run of klayout on the drawing, its markers into
# $work/markers.lyrdb; its line shown and its checks' seconds added to
# $figures.
drc_klayout_round() {
  local line
  line="$(klayout -b -r "$1" -rd input="$2" -rd output="$work/markers.lyrdb" | grep '^klayout ')"
  echo "$line"
  echo "klayout $(sed 's/.*checks_seconds=\([0-9.]*\).*/\1/' <<<"$line")" >>"$figures"
}
