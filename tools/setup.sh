#!/usr/bin/env bash
# Installs the Debian packages Tillvane needs (only those missing), then
# configures and builds into build/. Sourced by run.sh and test.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TILLVANE_BUILD_DIR:-$ROOT/build}"

PACKAGES=(cmake ninja-build ccache g++ pkg-config
  libsdl2-dev libbullet-dev libogg-dev libvorbis-dev libassimp-dev
  glslang-dev glslang-tools spirv-cross libspirv-cross-c-shared-dev
  libopenal-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libenet-dev
  libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth libpng-dev
  libgtest-dev libbenchmark-dev spirv-tools)
# Callers may need more (the fuzz build: clang and its sanitizer runtimes).
PACKAGES+=(${TILLVANE_EXTRA_PACKAGES:-})

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

CMAKE_ARGS=(-G Ninja -DCMAKE_BUILD_TYPE="${TILLVANE_BUILD_TYPE:-RelWithDebInfo}")
[ "${TILLVANE_WERROR:-OFF}" = "ON" ] && CMAKE_ARGS+=(-DTILLVANE_WERROR=ON)
cmake -S "$ROOT" -B "$BUILD" "${CMAKE_ARGS[@]}" ${TILLVANE_CMAKE_ARGS:-}
# TILLVANE_BUILD_TARGETS: build only these (default: everything).
cmake --build "$BUILD" -j "$(nproc)" ${TILLVANE_BUILD_TARGETS:+--target $TILLVANE_BUILD_TARGETS}
