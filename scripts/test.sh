#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --tests
werror=OFF
if [ "${CI:-}" = "true" ]; then
  werror=ON
  # CI has no display.
  export QT_QPA_PLATFORM=offscreen
fi
# The benchmarks are built too (never run here), so that they keep compiling.
"$here/scripts/build.sh" -DKOB_BUILD_TESTS=ON -DKOB_BUILD_BENCH=ON -DKOB_WERROR=$werror
ctest --test-dir "${KOB_BUILD_DIR:-$here/build}" --output-on-failure -j "$(nproc)" --timeout 600
# A short run of every fuzz target, so that a crash they find fails the run too.
"$here/scripts/fuzz.sh"
