#!/bin/sh
# Runs the fuzz targets of a libFuzzer build (make fuzz): writes each target's seeds, runs it for
# SECONDS on its corpus, its seeds and its saved inputs, JOBS targets at a time, then prints the
# executions and findings of every target. Findings (crash-*, leak-*, timeout-*, oom-*) are left
# in BUILD/fuzz/findings/NAME/, the output of each run in BUILD/fuzz/logs/NAME.log. Exit status 1
# when anything was found.
#   run_fuzz.sh BUILD SECONDS JOBS [NAME...]
set -u
if [ $# -lt 3 ]; then
    echo "usage: $0 BUILD SECONDS JOBS [NAME...]" >&2
    exit 2
fi
build=$1
seconds=$2
jobs=$3
shift 3
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$build/fuzz
disc=$work/disc


run_one() {
    name=$1
    exe=$build/tests/fuzz/${name}_fuzz
    seeds=$work/seeds/$name
    corpus=$work/corpus/$name
    findings=$work/findings/$name
    log=$work/logs/$name.log
    rm -rf "$seeds" "$findings"
    mkdir -p "$corpus" "$findings"
    if ! FC_FUZZ_WRITE_SEEDS=$seeds FC_FUZZ_DISC=$disc "$exe" >"$log" 2>&1; then
        echo "seeds could not be written" >>"$log"
        return
    fi
    saved=$source_dir/crashes/$name
    [ -d "$saved" ] || saved=
    "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$seeds" $saved >>"$log" 2>&1
}

if [ "${FUZZ_RUN_ONE:-}" ]; then
    run_one "$FUZZ_RUN_ONE"
    exit 0
fi

rm -rf "$disc"
"$build/tools/fctool" demo-disc "$disc" --loose >/dev/null || exit 1
mkdir -p "$work/logs"

names="$*"
if [ -z "$names" ]; then
    names=$(cd "$build/tests/fuzz" && ls | sed -n 's/_fuzz$//p')
fi

echo "Fuzzing $(echo $names | wc -w) targets for $seconds s each, $jobs at a time"
for name in $names; do echo "$name"; done | FUZZ_RUN_ONE= xargs -P "$jobs" -I{} env FUZZ_RUN_ONE={} "$0" "$build" "$seconds" "$jobs"

status=0
printf '%-20s %14s %9s  %s\n' target executions findings notes
for name in $names; do
    log=$work/logs/$name.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    found=$(ls "$work/findings/$name" 2>/dev/null | grep -c -E '^(crash|leak|timeout|oom)-')
    note=
    [ -z "$execs" ] && note="did not run: see $log" && status=1
    [ "$found" -gt 0 ] && note="see $work/findings/$name" && status=1
    printf '%-20s %14s %9s  %s\n' "$name" "${execs:-0}" "$found" "$note"
done
exit $status
