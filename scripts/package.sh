#!/usr/bin/env bash
# Builds the Debian package into build-package/ (or $KOB_PACKAGE_BUILD_DIR) and checks it, its
# desktop entry and its AppStream description with Debian's validators. Any complaint fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KOB_PACKAGE_BUILD_DIR:-$here/build-package}
"$here/scripts/install-deps.sh" --package
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOB_BUILD_TESTS=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$build"
rm -f "$build"/kobaltrine_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kobaltrine_*.deb)
echo "built $deb"

desktop-file-validate "$here/resources/org.kobaltrine.Kobaltrine.desktop"
appstreamcli validate --no-net "$build/resources/org.kobaltrine.Kobaltrine.metainfo.xml"
# Errors fail; warnings are shown.
lintian --fail-on error "$deb"
echo "package checks passed"
