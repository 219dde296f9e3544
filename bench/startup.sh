#!/usr/bin/env bash
# Start-up headless to the first frame, stored settings included, then quit: the median wall
# time of several runs and the peak resident memory, each beside its target.
#
#   bench/startup.sh [AISLE_SERVICE] [RUNS]
#
# AISLE_SERVICE defaults to build/release/src/aisle-service (a Release build); RUNS to 21.
# Needs /usr/bin/time (Debian package "time").
set -euo pipefail

exe=${1:-build/release/src/aisle-service}
runs=${2:-21}
target_ms=20
target_mb=15

if [[ ! -x $exe ]]; then
    echo "startup.sh: no executable at $exe (build it in Release first)" >&2
    exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
    echo "startup.sh: /usr/bin/time is missing (apt-get install time)" >&2
    exit 2
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
data=$dir/data

# The first run makes the store; a player's start-up finds one, so that is what is timed.
"$exe" --headless --frames 1 --quiet --data-dir "$data" >/dev/null

# The floor, in the same runs: the same executable loading and leaving at once (--help), which
# is what the machine charges for starting this process at all.
times=()
floors=()
peaks=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$exe" --headless --frames 1 --quiet --data-dir "$data" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))  # microseconds
    start=$(date +%s%N)
    "$exe" --help >/dev/null
    end=$(date +%s%N)
    floors+=($(((end - start) / 1000)))
    /usr/bin/time -v -o "$dir/rusage" "$exe" --headless --frames 1 --quiet --data-dir "$data" \
        >/dev/null
    peaks+=($(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/rusage"))
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
us=$(median "${times[@]}")
floor_us=$(median "${floors[@]}")
kb=$(median "${peaks[@]}")
max_kb=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)

awk -v us="$us" -v fus="$floor_us" -v kb="$kb" -v max="$max_kb" -v tms="$target_ms" \
    -v tmb="$target_mb" -v n="$runs" '
BEGIN {
    ms = us / 1000; fms = fus / 1000; mb = kb / 1024; maxmb = max / 1024
    printf "start-up to the first frame and quit, %d runs\n", n
    printf "  wall time  median %6.2f ms   target %d ms   ratio %.2f\n", ms, tms, ms / tms
    printf "  floor      median %6.2f ms   (the same executable with --help)\n", fms
    printf "  peak RSS   median %6.2f MB   target %d MB   ratio %.2f   (largest %.2f MB)\n",
           mb, tmb, mb / tmb, maxmb
}'
