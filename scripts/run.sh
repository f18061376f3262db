#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kobaltrine. Arguments go to the program. With
# none, the program connects to the demo server, which this script starts on a free loopback
# port and ends when the program ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" -DKOB_BUILD_TESTS=OFF
bin=${KOB_BUILD_DIR:-$here/build}/bin

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no desktop to show the program on (DISPLAY is not set)" >&2
  exit 1
fi
[ $# -gt 0 ] && exec "$bin/kobaltrine" "$@"

work=$(mktemp -d "${TMPDIR:-/tmp}/kobaltrine-demo.XXXXXX")
demo=""
cleanup() {
  if [ -n "$demo" ]; then
    kill "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# --exit-with-parent ends the server even if this script is killed before it can clean up.
"$bin/kobaltrine-demo-server" --port-file "$work/port" --exit-with-parent >"$work/log" 2>&1 &
demo=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/port" ]; then
  echo "run.sh: the demo server did not start:" >&2
  cat "$work/log" >&2
  exit 1
fi
port=$(cat "$work/port")
echo "Demo server on 127.0.0.1:$port; it ends when Kobaltrine does."
status=0
"$bin/kobaltrine" "hotline://127.0.0.1:$port/" || status=$?
exit "$status"
