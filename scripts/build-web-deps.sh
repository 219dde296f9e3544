#!/usr/bin/env bash
# Builds the libraries the web build links, with Emscripten, from Debian's source packages at the
# versions pinned below. apt checks each download against Debian's signed release files; the
# source list lives under build/ so the machine's own apt setup is left as it was.
# Everything lands in build/web-deps/prefix; a library already built at its pinned version is
# not built again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD/build/web-deps
jobs=${AISLE_JOBS:-$(nproc)}
# Debian's node looks in /usr/share/nodejs on its own; another node needs telling (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

declare -A pinned=(
  [sqlite3]=3.40.1-2+deb12u2
  [bullet]=3.24+dfsg-2
  [libsdl2]=2.26.5+dfsg-1
  [freetype]=2.12.1+dfsg-5+deb12u4
  [libsdl2-ttf]=2.20.1+dfsg-2
  [libsdl2-mixer]=2.6.2+dfsg-2
  [zlib]=1:1.2.13.dfsg-1
)

prefix=$root/prefix
mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial" "$root/dl" "$root/src" \
  "$prefix/lib" "$prefix/include"
cat >"$root/apt/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$root/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$root/apt/lists" -o "Dir::Cache=$root/apt/cache" -o APT::Sandbox::User=root)

built() { [ -f "$root/stamps/$1" ] && [ "$(cat "$root/stamps/$1")" = "${pinned[$1]}" ]; }
stamp() { mkdir -p "$root/stamps" && echo "${pinned[$1]}" >"$root/stamps/$1"; }

# Unpacks the pinned upstream source of package $1 into src/, echoing its folder.
fetch() {
  local pkg=$1 ver=${pinned[$1]}
  local upstream=${ver%-*}
  upstream=${upstream#*:}
  local tarball
  tarball=$(ls "$root/dl/${pkg}_${upstream}".orig.tar.* 2>/dev/null | grep -v -- '-[a-z]*\.tar' | head -1 || true)
  if [ -z "$tarball" ]; then
    if [ ! -f "$root/apt/updated" ]; then
      apt-get "${apt_opts[@]}" update -qq >&2
      touch "$root/apt/updated"
    fi
    (cd "$root/dl" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$ver" >&2)
    tarball=$(ls "$root/dl/${pkg}_${upstream}".orig.tar.* | grep -v -- '-[a-z]*\.tar' | head -1)
  fi
  local dir=$root/src/$pkg-$upstream
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir.part"
    tar -xf "$tarball" -C "$dir.part" --strip-components=1
    mv "$dir.part" "$dir"
  fi
  echo "$dir"
}

cmake_web() {  # source dir, build dir, extra cmake arguments
  local src=$1 bld=$2
  shift 2
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$bld.log" 2>&1 || { cat "$bld.log" >&2; return 1; }
}

# How each library is built, in the order they build (each after what it links). A library
# with CMake options is configured, built (only the targets named, when some are) and
# installed by its own CMake, or by install_PKG where that installs too much; one without is
# compiled by compile_PKG. Only the parts the game uses are built.
order=(zlib sqlite3 bullet libsdl2 freetype libsdl2-ttf libsdl2-mixer)
declare -A cmake_options=(
  # The rigid-body parts: no demos, extras, soft bodies or Bullet 3.
  [bullet]="-DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF
    -DUSE_GRAPHICAL_BENCHMARK=OFF"
  [libsdl2]="-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF"
  # Outline fonts only (the text face): the colour emoji are baked into pictures natively.
  # Its gzip reader uses our zlib, not a second copy of its own.
  [freetype]="-DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY=$prefix/lib/libz.a -DZLIB_INCLUDE_DIR=$prefix/include
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
  [libsdl2-ttf]="-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
    -DSDL2_DIR=$prefix/lib/cmake/SDL2 -Dfreetype_DIR=$prefix/lib/cmake/freetype"
  # The game makes its own sounds as PCM: no decoders.
  [libsdl2-mixer]="-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR=$prefix/lib/cmake/SDL2"
)
declare -A cmake_targets=([bullet]="LinearMath BulletCollision BulletDynamics")

# The amalgamation is made by the source tree's own (native) tools, then compiled once; one
# thread and no extension loading, as the browser has neither.
compile_sqlite3() {
  local src=$1 bld=$2
  if [ ! -f "$bld/sqlite3.c" ]; then
    (cd "$bld" && "$src/configure" --disable-tcl >configure.log 2>&1 && make -j "$jobs" sqlite3.c >make.log 2>&1) ||
      { cat "$bld"/*.log >&2; return 1; }
  fi
  emcc -O2 -c "$bld/sqlite3.c" -o "$bld/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_OMIT_DEPRECATED
  archive libsqlite3.a "$bld/sqlite3.o"
  cp "$bld/sqlite3.h" "$bld/sqlite3ext.h" "$prefix/include/"
}

# Only the library itself, without its examples and shared build.
compile_zlib() {
  local src=$1 bld=$2 objs=()
  for f in adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -c "$src/$f.c" -o "$bld/$f.o"
    objs+=("$bld/$f.o")
  done
  archive libz.a "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

archive() {  # library name, objects
  local lib=$prefix/lib/$1
  shift
  rm -f "$lib"
  emar rcs "$lib" "$@"
}

# Bullet's own install wants every library built; these three and their headers are enough.
install_bullet() {
  local src=$1 bld=$2
  mkdir -p "$prefix/include/bullet"
  for lib in ${cmake_targets[bullet]}; do
    cp "$bld/src/$lib/lib$lib.a" "$prefix/lib/"
    (cd "$src/src" && find "$lib" -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  done
  cp "$src"/src/btBulletCollisionCommon.h "$src"/src/btBulletDynamicsCommon.h "$prefix/include/bullet/"
}

build_library() {
  local pkg=$1
  built "$pkg" && return 0
  local src bld=$root/build/$pkg
  src=$(fetch "$pkg")
  mkdir -p "$bld"
  if [ -z "${cmake_options[$pkg]:-}" ]; then
    "compile_$pkg" "$src" "$bld"
  else
    local options targets
    read -r -d '' -a options <<<"${cmake_options[$pkg]}" || true
    read -r -a targets <<<"${cmake_targets[$pkg]:-}"
    cmake_web "$src" "$bld" "${options[@]}"
    cmake --build "$bld" -j "$jobs" ${targets[@]+--target "${targets[@]}"} >"$bld.build.log" 2>&1 ||
      { tail -40 "$bld.build.log" >&2; return 1; }
    if declare -F "install_$pkg" >/dev/null; then
      "install_$pkg" "$src" "$bld"
    else
      cmake --install "$bld" >>"$bld.build.log" 2>&1 || { tail -40 "$bld.build.log" >&2; return 1; }
    fi
  fi
  stamp "$pkg"
}

# The header-only libraries come from the desktop's own Debian packages.
copy_headers() {
  cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
  # The GL declarations the renderer is written against; the browser binds them to WebGL 2.
  mkdir -p "$prefix/include/GL"
  cp /usr/include/GL/glcorearb.h "$prefix/include/GL/"
}

command -v emcc >/dev/null || { echo "build-web-deps: no emcc: run scripts/install-web-deps.sh" >&2; exit 1; }
copy_headers
for pkg in "${order[@]}"; do build_library "$pkg"; done
echo "build-web-deps: ready in ${prefix#"$PWD/"}"
