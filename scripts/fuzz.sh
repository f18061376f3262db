#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $KOB_FUZZ_BUILD_DIR) and runs each
# for KOB_FUZZ_SECONDS (default 20) from its corpus in fuzz/corpus/<target> when there is one.
# A crash, a sanitizer report or a leak fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KOB_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${KOB_FUZZ_SECONDS:-20}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DKOB_FUZZ=ON -DKOB_BUILD_GUI=OFF -DKOB_BUILD_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "$build"/bin/fuzz_*; do
  name=$(basename "$target")
  corpus="$work/$name"
  mkdir -p "$corpus"
  [ -d "$here/fuzz/corpus/$name" ] && cp -r "$here/fuzz/corpus/$name/." "$corpus/"
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -artifact_prefix="$work/" "$corpus" \
      >"$work/$name.log" 2>&1; then
    tail -40 "$work/$name.log" >&2
    for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
      [ -e "$crash" ] && { echo "input: $crash" >&2; od -c "$crash" | head -20 >&2; }
    done
    echo "$name failed" >&2
    exit 1
  fi
  grep -E '^Done|^#[0-9]+.*DONE' "$work/$name.log" | tail -1 || true
done
