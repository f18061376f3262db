#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests, and runs every test.
#
#   ./scripts/test.sh [--peers DIR]
#
# The interop suite runs against real servers started from DIR (a folder with start.sh and
# stop.sh, as ../shared/peers beside the checkout is; KOB_PEERS names one too). Without one
# it is skipped with a line that says so, and everything else runs as ever.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
peers=${KOB_PEERS:-}
while [ $# -gt 0 ]; do
  case "$1" in
    --peers) peers=${2:?--peers needs a folder}; shift 2 ;;
    *) echo "usage: $0 [--peers DIR]" >&2; exit 2 ;;
  esac
done
if [ -z "$peers" ] && [ -x "$here/../shared/peers/start.sh" ]; then peers=$here/../shared/peers; fi
"$here/scripts/install-deps.sh" --tests
# The tree is formatted as .clang-format says; a file that is not fails the run at once.
"$here/scripts/check-format.sh"
werror=OFF
if [ "${CI:-}" = "true" ]; then
  werror=ON
  # CI has no display.
  export QT_QPA_PLATFORM=offscreen
fi
# The benchmarks are built too (never run here), so that they keep compiling.
"$here/scripts/build.sh" -DKOB_BUILD_TESTS=ON -DKOB_BUILD_BENCH=ON -DKOB_WERROR=$werror
build=${KOB_BUILD_DIR:-$here/build}
if [ -n "$peers" ]; then
  peers=$(cd "$peers" && pwd)
  running=$build/peers
  # Stopped on every way out, a failed start included.
  trap '"$peers/stop.sh" "$running" >/dev/null 2>&1 || true' EXIT
  trap 'exit 130' INT TERM
  echo "Starting the real servers from $peers"
  "$peers/start.sh" "$running" >/dev/null
  set -a
  # shellcheck disable=SC1091
  . "$running/peers.env"
  set +a
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
# A short run of every fuzz target, so that a crash they find fails the run too.
"$here/scripts/fuzz.sh"
