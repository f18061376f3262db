#!/bin/sh
# answers.sh PROGRAM OPTION PATTERN: PROGRAM OPTION exits 0 without a display and prints what
# the shell pattern PATTERN matches.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" "$2") || exit 1
case $out in
  $3) exit 0 ;;
  *) printf '%s\n' "$out"; exit 1 ;;
esac
