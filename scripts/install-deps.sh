#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kobaltrine need, and only
# those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-qpa-plugins libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  nlohmann-json3-dev libmagic-dev libssl-dev qtkeychain-qt6-dev libsecret-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
case "${1:-}" in
  --tests) packages+=(xauth microsocks clang libclang-rt-dev dbus-daemon dbus-bin gnome-keyring clang-format) ;;
  --package) packages+=(dpkg-dev lintian appstream desktop-file-utils) ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
