#!/usr/bin/env bash
# Times what .ci/run does from a clean state, and writes the figures to a file: the sanitizer
# build and its tests, then, with four cores or more to run on, the optimised build and its tests.
#   tests/ci_timing.sh [OUT] [JOBS] [CPUS]
# OUT: the report (default build-test/ci-timing.txt); JOBS: parallel jobs (default: the cores to
# run on); CPUS: a taskset list to pin the whole run to (e.g. 0,1). The compiler cache is off, so
# the builds are as cold as a fresh CI machine's. The machine's load average is written with each
# figure: figures taken on a busy machine are pessimistic.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-test/ci-timing.txt}
cpus=${3:-}
pin=()
cores=$(nproc)
if [ -n "$cpus" ]; then
  pin=(taskset -c "$cpus")
  cores=$(taskset -c "$cpus" nproc)
fi
jobs=${2:-$cores}
export CCACHE_DISABLE=1

# Processor seconds (user and system) of this shell's finished commands, from what `times` wrote
# (run in this shell itself: a subshell has no finished commands).
cpu_seconds() {
  awk 'NR == 2 { split($0, t, /[ms]+/); printf "%.0f", 60 * (t[1] + t[3]) + t[2] + t[4] }' "$tmpfile"
}
load() { cut -d' ' -f1-3 /proc/loadavg; }
tmpfile=$(mktemp)
report=$(mktemp)
trap 'rm -f "$tmpfile" "$report"' EXIT
total=0
status=0

# One configuration: NAME BUILD FLAGS...; appends its figures to the report.
phase() {
  local name=$1 build=$2
  shift 2
  rm -rf "$build"
  local l0 t0 t1 t2 c0 c1 c2 s=0
  l0=$(load)
  times >"$tmpfile"
  c0=$(cpu_seconds)
  t0=$(date +%s)
  "${pin[@]}" cmake -S . -B "$build" -G Ninja "$@" -DFC_TESTS=ON -DFC_BENCH=OFF >/dev/null
  "${pin[@]}" cmake --build "$build" -j "$jobs" >"$build/ci-build.log" 2>&1 || s=$?
  t1=$(date +%s)
  times >"$tmpfile"
  c1=$(cpu_seconds)
  local l1
  l1=$(load)
  if [ "$s" = 0 ]; then
    rm -rf "$build/test-tmp" && mkdir -p "$build/test-tmp"
    (cd "$build" && "${pin[@]}" ctest -j "$jobs" --timeout 600 --output-on-failure >ci-test.log 2>&1) || s=$?
  fi
  t2=$(date +%s)
  times >"$tmpfile"
  c2=$(cpu_seconds)
  total=$((total + t2 - t0))
  [ "$s" = 0 ] || status=$s
  {
    echo "$name ($build):"
    echo "  build: $((t1 - t0)) s  (processor $((c1 - c0)) s; load before $l0)"
    echo "  tests: $((t2 - t1)) s  (processor $((c2 - c1)) s; load before $l1, after $(load); exit $s)"
    grep -E "tests passed|tests failed" "$build/ci-test.log" 2>/dev/null | sed 's/^/  /' || true
    echo "  slowest tests:"
    tests/slowest_tests.sh "$build" 10 | sed 's/^/  /'
  } >>"$report"
}

phase "sanitizer build" "${TEST_BUILD:-build-test}" -DCMAKE_BUILD_TYPE=Debug -DFC_SANITIZE=ON
if [ "$cores" -ge 4 ] && [ "$status" = 0 ]; then
  phase "optimised build" "${RELEASE_TEST_BUILD:-build-release-test}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFC_SANITIZE=OFF -DFC_LINE_TABLES=ON
fi

mkdir -p "$(dirname "$out")"
{
  echo "commit: $(git rev-parse --short HEAD)  jobs: $jobs  cpus: ${cpus:-all}  cores: $cores"
  cat "$report"
  echo "total: $total s"
} >"$out"
cat "$out"
exit $status
