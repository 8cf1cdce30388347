#!/usr/bin/env bash
# Speed of quillo run (not part of the tests):
#   bench/batch_bench.sh [BUILD_DIR]        (default: build)
# - runs per second of a 100,000-run sweep with --jobs 1 and --jobs 2 (wall
#   time, processor time, peak memory), and whether both wrote the same bytes;
# - processor time of the batch against the same 100,000 passes typed into
#   the dialogue in one process.
# The sweep is examples/batch/sweep.toml when its calculator (drain-spacing)
# is in the catalog; otherwise, and always for the comparison with the
# dialogue, a piston-flow sweep of 100 Kd x 100 heads x 10 depths made here.
# Needs GNU time (Debian package time).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
quillo=$(realpath "$build/quillo")
[ -x /usr/bin/time ] || { echo "batch_bench: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The piston-flow sweep and the dialogue answers of the same passes, in the
# batch's order (the schema's: Kd, then the head, then the depth fastest).
kd=$(awk 'BEGIN { for (i = 1; i <= 100; i++) printf "%s%.2f", (i > 1 ? " " : ""), 0.05 * i }')
heads=$(awk 'BEGIN { for (i = 1; i <= 100; i++) printf "%s%.1f", (i > 1 ? " " : ""), -10 * i }')
depths=$(awk 'BEGIN { for (i = 1; i <= 10; i++) printf "%s%d", (i > 1 ? " " : ""), 20 * i }')
list() { echo "[$(echo "$1" | sed 's/ /, /g')]"; }
cat > "$work/piston.toml" <<TOML
calculator = "piston-flow"
half_life = 30.0
kd = $(list "$kd")
head = $(list "$heads")
depth = $(list "$depths")
[soil]
texture_class = 11
TOML
{
  printf 'bench.txt\n1\n2\n11\n0\n5\n1\n'
  for k in $kd; do for h in $heads; do for d in $depths; do printf '30.0\n0\n%s\n%s\n%s\n' "$k" "$h" "$d"; done; done; done
  printf -- '-1\n6\n'
} > "$work/piston.answers"

# measure OUT COMMAND...: "wall user system peak-KB" of the command.
measure() {
  local out=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$out" "$@" > /dev/null 2> "$out.err" || { cat "$out.err" >&2; exit 1; }
}

sweeps=("$work/piston.toml")
if "$quillo" describe drain-spacing > /dev/null 2>&1; then sweeps=(examples/batch/sweep.toml "$work/piston.toml"); fi
for sweep in "${sweeps[@]}"; do
  echo "$(basename "$sweep"): 100,000 runs"
  for jobs in 1 2; do
    measure "$work/time-$jobs" "$quillo" run "$sweep" --out "$work/out-$jobs" --jobs "$jobs"
    read -r wall user system peak < "$work/time-$jobs"
    awk -v j="$jobs" -v w="$wall" -v u="$user" -v s="$system" -v m="$peak" \
      'BEGIN { printf "  --jobs %d: %6.2f s wall, %6.2f s processor, %8.0f runs/s, peak %d KB\n", j, w, u + s, 100000 / w, m }'
  done
  read -r wall1 _ < "$work/time-1"
  read -r wall2 _ < "$work/time-2"
  awk -v a="$wall1" -v b="$wall2" 'BEGIN { printf "  wall time with 2 jobs / 1 job: %.2f\n", b / a }'
  if diff -rq "$work/out-1" "$work/out-2" > /dev/null; then echo "  same bytes with 1 and 2 jobs"; else echo "  OUTPUTS DIFFER"; fi
  rm -rf "$work/out-1" "$work/out-2"
done

echo "piston-flow: the same 100,000 passes through the dialogue in one process"
(cd "$work" && measure "$work/time-dialogue" "$quillo" < "$work/piston.answers")
read -r wall user system peak < "$work/time-dialogue"
awk -v w="$wall" -v u="$user" -v s="$system" -v m="$peak" \
  'BEGIN { printf "  dialogue: %6.2f s wall, %6.2f s processor, peak %d KB\n", w, u + s, m }'
read -r _ user1 system1 _ < "$work/time-1"
awk -v b="$user1 $system1" -v u="$user" -v s="$system" \
  'BEGIN { split(b, x, " "); printf "  batch (--jobs 1) processor time / dialogue: %.2f\n", (x[1] + x[2]) / (u + s) }'
