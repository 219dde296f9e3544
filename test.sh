#!/usr/bin/env bash
# Sets everything up and runs every test: the suite, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded analytics tests under ThreadSanitizer, the web build
# played in chromium, and each libFuzzer target for a short fixed time.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=${AISLE_JOBS:-$(nproc)}
status=0
failed=()
# A stage's failures, named again at the end where a shortened CI log still shows them.
note_failed() {
  local stage=$1 dir=${2:-}
  status=1
  if [ -n "$dir" ] && [ -f "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
    failed+=("$stage: $(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')")
  else
    failed+=("$stage")
  fi
}

echo "== formatting (clang-format)"
if ! find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r clang-format --dry-run -Werror; then
  echo "some files need clang-format -i" >&2
  note_failed formatting
fi

echo "== release build and tests"
scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j "$jobs" || note_failed release build/release

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" || note_failed asan build/asan

if [ -f tests/monetization/CMakeLists.txt ] || ls tests/monetization/*_test.cpp >/dev/null 2>&1; then
  echo "== ThreadSanitizer (analytics)"
  scripts/build.sh tsan --target monetization_tests
  TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/monetization_tests --gtest_brief=1 || note_failed tsan
fi

echo "== web build and browser test (Emscripten, chromium at a phone's size)"
if ! scripts/web-test.sh; then
  note_failed web
fi

echo "== libFuzzer (the scenario parser, a scenario run, the store's opening; 20 s each)"
scripts/fuzz.sh 20 || note_failed fuzz

if [ "$status" -eq 0 ]; then
  echo "all test runs passed"
else
  echo "some test runs FAILED:"
  printf '  %s\n' "${failed[@]}"
  # Run the failed ones once more, alone, so their own words end the log.
  for dir in build/release build/asan; do
    if [ -s "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
      echo "== $dir: the failed tests once more"
      ctest --test-dir "$dir" --rerun-failed --output-on-failure 2>&1 | tail -n 80 || true
    fi
  done
fi
exit "$status"
