#!/usr/bin/env bash
# Prints the N slowest tests of the last ctest run in a build folder (default: 10).
#   tests/slowest_tests.sh BUILD [N]
set -euo pipefail
build=$1
n=${2:-10}
log="$build/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "no test log in $build"; exit 0; }
awk '/^[0-9]+\/[0-9]+ Testing: /{name=$3}
     /^"[^"]+" end time:/{next}
     /^Test time = /{printf "%8.1f s  %s\n", $4, name}' "$log" | sort -rn | head -n "$n"
