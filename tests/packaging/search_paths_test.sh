#!/usr/bin/env bash
# No program or library of the build searches the current folder for the libraries it loads:
# an empty entry in an ELF file's search path (RUNPATH or RPATH), such as the one in
# "$ORIGIN:", means the current folder, so a program run from a folder holding a library of
# that name would load it.
#
#   search_paths_test.sh FILE...
set -euo pipefail
status=0
for f in "$@"; do
  path=$(readelf -d "$f" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  [ -z "$path" ] && continue
  case ":$path:" in
    *::*) echo "FAIL: $f searches the current folder for libraries (its path is $path)" >&2
          status=1 ;;
  esac
done
[ "$status" -eq 0 ] && echo "checked the search paths of $# files"
exit "$status"
