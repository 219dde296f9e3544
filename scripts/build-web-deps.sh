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

build_sqlite() {
  built sqlite3 && return 0
  local src
  src=$(fetch sqlite3)
  # The amalgamation is made by the source tree's own (native) tools, then compiled once.
  local gen=$root/build/sqlite3-gen
  mkdir -p "$gen"
  if [ ! -f "$gen/sqlite3.c" ]; then
    (cd "$gen" && "$src/configure" --disable-tcl >configure.log 2>&1 && make -j "$jobs" sqlite3.c >make.log 2>&1) ||
      { cat "$gen"/*.log >&2; return 1; }
  fi
  # One thread, no extension loading: the browser has neither.
  emcc -O2 -c "$gen/sqlite3.c" -o "$gen/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_OMIT_DEPRECATED
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$gen/sqlite3.o"
  cp "$gen/sqlite3.h" "$gen/sqlite3ext.h" "$prefix/include/"
  stamp sqlite3
}

build_bullet() {
  built bullet && return 0
  local src
  src=$(fetch bullet)
  local bld=$root/build/bullet
  mkdir -p "$bld"
  # Only the rigid-body parts the game uses: no demos, extras, soft bodies or Bullet 3.
  cmake_web "$src" "$bld" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
  cmake --build "$bld" -j "$jobs" --target LinearMath BulletCollision BulletDynamics >"$bld.build.log" 2>&1 ||
    { tail -40 "$bld.build.log" >&2; return 1; }
  mkdir -p "$prefix/include/bullet"
  for lib in LinearMath BulletCollision BulletDynamics; do
    cp "$bld/src/$lib/lib$lib.a" "$prefix/lib/"
    (cd "$src/src" && find "$lib" -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  done
  cp "$src"/src/btBulletCollisionCommon.h "$src"/src/btBulletDynamicsCommon.h "$prefix/include/bullet/"
  stamp bullet
}

build_sdl2() {
  built libsdl2 && return 0
  local src
  src=$(fetch libsdl2)
  local bld=$root/build/sdl2
  mkdir -p "$bld"
  cmake_web "$src" "$bld" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_THREADS=OFF
  cmake --build "$bld" -j "$jobs" >"$bld.build.log" 2>&1 && cmake --install "$bld" >>"$bld.build.log" 2>&1 ||
    { tail -40 "$bld.build.log" >&2; return 1; }
  stamp libsdl2
}

build_freetype() {
  built freetype && return 0
  local src
  src=$(fetch freetype)
  local bld=$root/build/freetype
  mkdir -p "$bld"
  # Outline fonts only (the text face): the colour emoji are baked into pictures natively.
  # Its gzip reader uses our zlib, not a second copy of its own.
  cmake_web "$src" "$bld" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake --build "$bld" -j "$jobs" >"$bld.build.log" 2>&1 && cmake --install "$bld" >>"$bld.build.log" 2>&1 ||
    { tail -40 "$bld.build.log" >&2; return 1; }
  stamp freetype
}

build_sdl2_ttf() {
  built libsdl2-ttf && return 0
  local src
  src=$(fetch libsdl2-ttf)
  local bld=$root/build/sdl2_ttf
  mkdir -p "$bld"
  cmake_web "$src" "$bld" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype"
  cmake --build "$bld" -j "$jobs" >"$bld.build.log" 2>&1 && cmake --install "$bld" >>"$bld.build.log" 2>&1 ||
    { tail -40 "$bld.build.log" >&2; return 1; }
  stamp libsdl2-ttf
}

build_sdl2_mixer() {
  built libsdl2-mixer && return 0
  local src
  src=$(fetch libsdl2-mixer)
  local bld=$root/build/sdl2_mixer
  mkdir -p "$bld"
  # The game makes its own sounds as PCM: no decoders.
  cmake_web "$src" "$bld" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  cmake --build "$bld" -j "$jobs" >"$bld.build.log" 2>&1 && cmake --install "$bld" >>"$bld.build.log" 2>&1 ||
    { tail -40 "$bld.build.log" >&2; return 1; }
  stamp libsdl2-mixer
}

build_zlib() {
  built zlib && return 0
  local src
  src=$(fetch zlib)
  local bld=$root/build/zlib
  mkdir -p "$bld"
  local objs=()
  for f in adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -c "$src/$f.c" -o "$bld/$f.o"
    objs+=("$bld/$f.o")
  done
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  stamp zlib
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
build_zlib
build_sqlite
build_bullet
build_sdl2
build_freetype
build_sdl2_ttf
build_sdl2_mixer
echo "build-web-deps: ready in ${prefix#"$PWD/"}"
