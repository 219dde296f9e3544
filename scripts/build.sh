#!/usr/bin/env bash
# Configures and builds one flavour into build/<flavour>: release (default), asan, tsan, fuzz; web
# builds the libraries for the browser (once) and writes the page into build/web.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
shift || true
jobs=${AISLE_JOBS:-$(nproc)}
if [ "$flavour" = web ]; then
  scripts/build-web-deps.sh
  # The food pictures come from the desktop's colour emoji font, drawn by the desktop build.
  scripts/build.sh release --target bake-pictures
  mkdir -p build/web-cmake
  build/release/src/bake-pictures build/web-cmake/emoji.pictures.new
  # The same pictures again are no reason to link the page again.
  if cmp -s build/web-cmake/emoji.pictures.new build/web-cmake/emoji.pictures; then
    rm build/web-cmake/emoji.pictures.new
  else
    mv build/web-cmake/emoji.pictures.new build/web-cmake/emoji.pictures
  fi
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
  cmake --build build/web-cmake -j "$jobs" --target aisle-service "$@"
  echo "build.sh: the page is in build/web (serve it: scripts/serve-web.sh)"
  exit 0
fi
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
  *) echo "build.sh: unknown flavour '$flavour' (release, asan, tsan, fuzz, web)" >&2; exit 2 ;;
esac
cmake -S . -B "build/$flavour" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$flavour" -j "$jobs" "$@"
