#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs each for SECONDS (default 25) on the
# corpus kept in fuzz/corpus/. New inputs the fuzzer finds go to build/fuzz/found/ (the kept
# corpus is only read); a crash is saved under build/fuzz/crashes/ and fails the run.
#   scripts/fuzz.sh [SECONDS] [TARGET ...]   targets: scenario_parse scenario_run store_open
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scenario_parse scenario_run store_open)
build=(--target)
for t in "${targets[@]}"; do build+=("fuzz_$t"); done
scripts/build.sh fuzz "${build[@]}" >/dev/null
status=0
for t in "${targets[@]}"; do
  case "$t" in
    scenario_*) corpus=fuzz/corpus/scenario ;;
    store_open) corpus=fuzz/corpus/store ;;
    *) echo "fuzz.sh: unknown target $t" >&2; exit 2 ;;
  esac
  found=build/fuzz/found/$t
  crashes=build/fuzz/crashes/$t
  mkdir -p "$found" "$crashes"
  echo "== fuzz_$t for ${seconds} s"
  if ! ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" \
      -max_len=8192 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$found" "$corpus" 2>build/fuzz/"$t".log; then
    tail -n 40 build/fuzz/"$t".log >&2
    echo "fuzz_$t FAILED (the input is in $crashes/)" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^#[0-9]+ *DONE" build/fuzz/"$t".log || true
  fi
done
exit "$status"
