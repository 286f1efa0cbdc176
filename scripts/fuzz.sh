#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time.
#   scripts/fuzz.sh BUILD_DIR SECONDS [JOBS]
# JOBS targets run at once (default: nproc), each on one core for its own
# SECONDS. Each target starts from its committed seeds and kept crashers
# (tests/data/fuzz/<name>/); new corpus entries stay in the build tree. A crash
# fails the run and leaves the crashing input in BUILD_DIR/crashes/<target>/:
# copy it into tests/data/fuzz/<name>/ as a regression fixture.
set -euo pipefail
dir="$1"
seconds="$2"
jobs="${3:-$(nproc)}"
list="$dir/fuzzers.list"
[ -f "$list" ] || { echo "no fuzz targets"; exit 0; }

fuzz_one() {  # fuzz_one PROGRAM SEEDS: the target's run; its report in $dir/NAME.result
  local program="$1" seeds="$2" name corpus crashes
  name="$(basename "$program")"
  corpus="$dir/corpus/$name"
  crashes="$dir/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  [ -d "$seeds" ] || seeds=""
  if ASAN_OPTIONS=detect_leaks=1 "$program" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$corpus" $seeds 2>"$dir/$name.log"; then
    grep -E "stat::number_of_executed_units|Done" "$dir/$name.log" | tail -2 >"$dir/$name.result" || true
  else
    { echo "FAILED"; tail -50 "$dir/$name.log"; } >"$dir/$name.result"
  fi
}

names=()
while IFS=$'\t' read -r program seeds; do
  [ -n "$program" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  names+=("$(basename "$program")")
  rm -f "$dir/${names[-1]}.result"
  fuzz_one "$program" "$seeds" &
done <"$list"
wait

# The reports in the list's order; any failed target fails the run.
status=0
for name in "${names[@]}"; do
  echo "-- $name"
  if [ ! -f "$dir/$name.result" ] || [ "$(head -1 "$dir/$name.result")" = FAILED ]; then
    status=1
  fi
  cat "$dir/$name.result" 2>/dev/null || echo "no report"
done
exit $status
