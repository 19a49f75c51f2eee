#!/usr/bin/env bash
# Installs what is missing, builds, and starts qm590 in this terminal.
# Arguments go to the program: ./run.sh --com1 /dev/ttyUSB0
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup"
"$here/scripts/build" build >&2
exec "$here/build/qm590" "$@"
