#!/usr/bin/env bash
# Times a clean test build and its test run, and writes the figures to a file.
#   tests/ci_timing.sh [OUT] [JOBS] [CPUS]
# OUT: the report (default build-test/ci-timing.txt); JOBS: parallel jobs (default: every core);
# CPUS: a taskset list to pin the whole run to (e.g. 0,1). The compiler cache is off, so the build
# is as cold as a fresh CI machine's.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-test/ci-timing.txt}
jobs=${2:-$(nproc)}
cpus=${3:-}
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
build=${TEST_BUILD:-build-test}
export CCACHE_DISABLE=1

# Processor seconds (user and system) of this shell's finished commands, from what `times` wrote
# (run in this shell itself: a subshell has no finished commands).
cpu_seconds() {
  awk 'NR == 2 { split($0, t, /[ms]+/); printf "%.0f", 60 * (t[1] + t[3]) + t[2] + t[4] }' "$tmpfile"
}
tmpfile=$(mktemp)
trap 'rm -f "$tmpfile"' EXIT

rm -rf "$build"
t0=$(date +%s)
"${pin[@]}" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFC_SANITIZE=ON -DFC_TESTS=ON \
  -DFC_BENCH=OFF >/dev/null
"${pin[@]}" cmake --build "$build" -j "$jobs" >"$build/ci-build.log" 2>&1
t1=$(date +%s)
times >"$tmpfile"
c1=$(cpu_seconds)
rm -rf "$build/test-tmp" && mkdir -p "$build/test-tmp"
status=0
(cd "$build" && "${pin[@]}" ctest -j "$jobs" --timeout 600 --output-on-failure >ci-test.log 2>&1) || status=$?
t2=$(date +%s)
times >"$tmpfile"
c2=$(cpu_seconds)

mkdir -p "$(dirname "$out")"
{
  echo "commit: $(git rev-parse --short HEAD)  jobs: $jobs  cpus: ${cpus:-all}  cores: $(nproc)"
  echo "build: $((t1 - t0)) s  (processor $c1 s)"
  echo "tests: $((t2 - t1)) s  (processor $((c2 - c1)) s; ctest exit $status)"
  echo "total: $((t2 - t0)) s"
  grep -E "tests passed|tests failed" "$build/ci-test.log" || true
  echo "slowest tests:"
  tests/slowest_tests.sh "$build" 20
} >"$out"
cat "$out"
exit $status
