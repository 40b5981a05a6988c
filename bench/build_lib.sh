# Sourced by the benchmarks to build what they time, optimised, in a build
# folder of their own (never the tests' builds); each sets $build to the
# folder. root is the repository (found from this file when the caller has
# not set it).
root="${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# bench_build TARGET...: the targets built in build/bench (the project's
# own options, Release).
bench_build() {
  build="$root/build/bench"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$build" --target "$@" >/dev/null
}

# release_build TARGET...: the targets built in build/bench-release: no
# sanitizers, GCC.
release_build() {
  build="$root/build/bench-release"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIL_SANITIZE=OFF \
    -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null &&
    cmake --build "$build" --target "$@" >/dev/null
}

# temp_work: a new empty folder in $work, removed when the script ends.
temp_work() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}
