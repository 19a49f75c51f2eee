#!/usr/bin/env bash
# Builds the Debian package of qm590 into build-package/ (qm590_VERSION_ARCH.deb).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup"
cmake -S "$here" -B "$here/build-package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX=/usr -DQM590_TESTS=OFF -DQM590_BENCH=OFF >/dev/null
cmake --build "$here/build-package"
(cd "$here/build-package" && cpack -G DEB >/dev/null)
ls "$here"/build-package/*.deb
