#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kobaltrine. Arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" -DKOB_BUILD_TESTS=OFF
exec "${KOB_BUILD_DIR:-$here/build}/bin/kobaltrine" "$@"
