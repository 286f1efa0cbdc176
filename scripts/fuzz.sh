#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time.
#   scripts/fuzz.sh BUILD_DIR SECONDS
# Each target starts from its committed seeds and kept crashers
# (tests/data/fuzz/<name>/); new corpus entries stay in the build tree. A crash
# fails the run and leaves the crashing input in BUILD_DIR/crashes/<target>/:
# copy it into tests/data/fuzz/<name>/ as a regression fixture.
set -euo pipefail
dir="$1"
seconds="$2"
list="$dir/fuzzers.list"
[ -f "$list" ] || { echo "no fuzz targets"; exit 0; }
status=0
while IFS=$'\t' read -r program seeds; do
  [ -n "$program" ] || continue
  name="$(basename "$program")"
  corpus="$dir/corpus/$name"
  crashes="$dir/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  [ -d "$seeds" ] || seeds=""
  echo "-- $name"
  if ! ASAN_OPTIONS=detect_leaks=1 "$program" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$corpus" $seeds 2>"$dir/$name.log"; then
    tail -50 "$dir/$name.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$dir/$name.log" | tail -2
  fi
done <"$list"
exit $status
