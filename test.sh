#!/usr/bin/env bash
# Sets everything up and runs every test: the suite, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded analytics tests under ThreadSanitizer, and each
# libFuzzer target for a short fixed time.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=${AISLE_JOBS:-$(nproc)}
status=0

echo "== formatting (clang-format)"
if ! find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r clang-format --dry-run -Werror; then
  echo "some files need clang-format -i" >&2
  status=1
fi

echo "== release build and tests"
scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j "$jobs" || status=1

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" || status=1

if [ -f tests/monetization/CMakeLists.txt ] || ls tests/monetization/*_test.cpp >/dev/null 2>&1; then
  echo "== ThreadSanitizer (analytics)"
  scripts/build.sh tsan --target monetization_tests
  TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/monetization_tests --gtest_brief=1 || status=1
fi

echo "== libFuzzer (the scenario parser, a scenario run, the store's opening; 20 s each)"
scripts/fuzz.sh 20 || status=1

if [ "$status" -eq 0 ]; then echo "all test runs passed"; else echo "some test runs FAILED"; fi
exit "$status"
