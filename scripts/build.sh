#!/usr/bin/env bash
# Configures and builds one flavour into build/<flavour>: release (default), asan, tsan, fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
shift || true
jobs=${AISLE_JOBS:-$(nproc)}
case "$flavour" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG") ;;
  # Light optimisation and line tables only: sanitizer reports keep their file:line, the build
  # stays quick on a small machine.
  asan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
               -DAISLE_SANITIZE=ON -DAISLE_BENCH=OFF -DAISLE_WINDOW=OFF) ;;
  tsan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DAISLE_TSAN=ON -DAISLE_BENCH=OFF -DAISLE_WINDOW=OFF) ;;
  # The libFuzzer targets of fuzz/, with clang, AddressSanitizer and UndefinedBehaviorSanitizer.
  fuzz) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
               -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
               -DAISLE_FUZZ=ON -DAISLE_BENCH=OFF -DAISLE_WINDOW=OFF) ;;
  *) echo "build.sh: unknown flavour '$flavour' (release, asan, tsan, fuzz)" >&2; exit 2 ;;
esac
cmake -S . -B "build/$flavour" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$flavour" -j "$jobs" "$@"
