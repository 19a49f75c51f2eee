#!/usr/bin/env bash
# Builds the Debian package of qm590: ./package.sh [BUILD_DIR] puts
# qm590_VERSION_ARCH.deb into BUILD_DIR (build-package/ unless told) and
# prints its path.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$here/build-package}
"$here/scripts/setup"
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM590_DEBIAN_LAYOUT=ON \
      -DCMAKE_INSTALL_PREFIX=/usr -DQM590_TESTS=OFF -DQM590_BENCH=OFF >/dev/null
cmake --build "$dir" >&2
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/*.deb
