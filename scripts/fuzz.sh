#!/usr/bin/env bash
# Runs every libFuzzer target of the sanitized build at once, each for SECONDS (600 unless
# given) over its seeds, building what is missing first (scripts/build-sanitize.sh).
#   scripts/fuzz.sh [SECONDS]
# New inputs are kept in build-sanitize/fuzz/corpus/<target>, so a later run goes on from them.
# A finding (a crash, a sanitizer report, a leak, a timeout, memory past the limit) ends the
# script with status 1 after its report and its input are printed; the input stays in
# build-sanitize/fuzz/findings/ and replays with build-sanitize/fuzz/<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
dir=build-sanitize
./scripts/build-sanitize.sh --target fuzz_targets
source scripts/sanitizer-options.sh
export QT_QPA_PLATFORM=offscreen

fuzz="$dir/fuzz"
rm -rf "$fuzz/logs"
mkdir -p "$fuzz/corpus" "$fuzz/findings" "$fuzz/logs"
touch "$fuzz/logs/started"  # findings of earlier runs stay out of this run's report
targets=()
for list in "$fuzz"/*.run; do
  target=$(basename "$list" .run)
  [ -x "$fuzz/$target" ] || continue
  options=()
  seeds=()
  while IFS= read -r line; do
    if [ -z "$line" ]; then
      continue
    elif [ "${line#-}" != "$line" ]; then
      options+=("$line")
    elif [ -d "$line" ]; then
      seeds+=("$line")
    else
      echo "$target: no seeds at $line; it starts from what its corpus holds"
    fi
  done <"$list"
  mkdir -p "$fuzz/corpus/$target"
  "$fuzz/$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$fuzz/findings/$target-" "${options[@]}" \
    "$fuzz/corpus/$target" "${seeds[@]}" >"$fuzz/logs/$target.log" 2>&1 &
  targets+=("$target:$!")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $fuzz"; exit 1; }
echo "fuzzing ${#targets[@]} targets for $seconds s each, all at once"

failed=0
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  log="$fuzz/logs/$target.log"
  if wait "${entry##*:}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
    echo "$target: no finding in ${runs:-?} inputs ($coverage)"
    continue
  fi
  failed=1
  echo "$target: FINDING"
  tail -n 120 "$log"
  find "$fuzz/findings" -name "$target-*" ! -name "$target-slow-unit-*" \
    -newer "$fuzz/logs/started" | while IFS= read -r input; do
    echo "--- $input ($(stat -c %s "$input") bytes), base64 (base64 -d to get it back):"
    base64 -w 100 "$input"
    echo "--- the first 512 bytes:"
    od -A x -t x1z -N 512 -v "$input"
  done
done
exit $failed
