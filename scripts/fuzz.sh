#!/usr/bin/env bash
# Runs every libFuzzer binary of a fuzz build tree for a bounded time, one after
# the other, each on its own growing corpus (<build>/corpus/<name>) seeded from
# its checked-in seeds. Crashes land in <build>/crashes/. Prints one line per
# target (runs, new corpus size, result) and fails when any target failed.
#
#   scripts/fuzz.sh <build> <seconds per target> [target names...]
set -uo pipefail

build=${1:?build tree}
seconds=${2:?seconds per target}
shift 2
wanted=("$@")
list="$build/fuzz-targets.txt"
[ -f "$list" ] || { echo "fuzz: no $list (configure with -DQV_FUZZ=ON first)" >&2; exit 2; }

mkdir -p "$build/crashes" "$build/logs"
failed=0
while read -r name seeds; do
  [ -n "$name" ] || continue
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then continue; fi
  bin="$build/bin/${name}_libfuzzer"
  [ -x "$bin" ] || { echo "fuzz: $bin is missing" >&2; failed=1; continue; }
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  log="$build/logs/$name.log"
  "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$name-" "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  inputs=$(find "$corpus" -type f | wc -l)
  if [ $rc -eq 0 ]; then
    printf 'fuzz: %-28s %10s runs  %5d inputs  ok\n' "$name" "${runs:-?}" "$inputs"
  else
    printf 'fuzz: %-28s %10s runs  %5d inputs  FAILED (see %s)\n' "$name" "${runs:-?}" "$inputs" "$log"
    failed=1
  fi
done <"$list"
exit $failed
