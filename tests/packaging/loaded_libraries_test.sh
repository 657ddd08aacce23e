#!/usr/bin/env bash
# The mopak2 tool loads the C library alone: every library more (the C++ runtime, the maths
# library for one function, a library of the project's) makes each run start measurably later.
#
#   loaded_libraries_test.sh PROGRAM
set -euo pipefail
# (The dynamic loader, which some linkers name too, is loaded anyway.)
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux' |
  sort | tr '\n' ' ')
case "$needed" in
  "libc.so.6 ")
    echo "$1 loads only: $needed" ;;
  *)
    echo "FAIL: $1 loads $needed(only the C library is expected)" >&2
    exit 1 ;;
esac
