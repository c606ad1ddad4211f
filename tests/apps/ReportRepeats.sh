#!/usr/bin/env bash
# Two economy reports of one seed, each against a fresh game server started the way
# scripts/report starts them, are the same bytes: half an hour of play meets the server's random
# amounts some hundred times (merge rewards, offers, lucky draws).
#   ReportRepeats.sh [SECONDS] [SEED]      (QUARO_BUILD_DIR: the build to run)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-1800} seed=${2:-11}
work=$(mktemp -d "${TMPDIR:-/tmp}/quaro-report-repeats-XXXXXX")
trap 'rm -rf "$work"' EXIT
pids=()
for run in a b; do
  "$top/scripts/report" --no-build --seconds "$seconds" --seeds "$seed" --jobs 1 --out "$work/$run" >"$work/$run.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in 0 1; do wait "${pids[$i]}" || failed=1; done
if ((failed)); then
  echo "a report run failed:"; cat "$work/a.log" "$work/b.log"; exit 1
fi
for file in "seed-$seed.json" "seed-$seed.svg"; do
  if ! cmp "$work/a/$file" "$work/b/$file"; then
    echo "the two runs' $file differ:"; diff <(tr ',' '\n' <"$work/a/$file") <(tr ',' '\n' <"$work/b/$file") | head -20
    exit 1
  fi
done
# The runs met the server's amounts: cash came in (the shipped economy pays cents: about 0.80 in
# half an hour, from some forty offers of 0.00-0.01 and the lucky draw's 0.01-0.03).
cash=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["cash_earned"])' "$work/a/seed-$seed.json")
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) > 0.3 else 1)' "$cash" || { echo "only $cash cash earned"; exit 1; }
echo "two runs of seed $seed, $seconds s each: the same bytes (cash earned $cash)"
