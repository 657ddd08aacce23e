#!/usr/bin/env bash
# Maps two empty folders of the build tree as drives T: and U: of the tests' Wine prefix, for
# the DOS file system tests (tests/win32/drive_fixture.h):
#
#     map_test_drives.sh WINE_RUN PREFIX FOLDER
#
# The prefix is set up first when it is new (by running a command in it through wine-run).
set -euo pipefail
wine_run=$1 prefix=$2 folder=$3
"$wine_run" "$prefix" cmd.exe /c exit 0 >/dev/null
mkdir -p "$folder/T" "$folder/U"
ln -sfn "$(realpath "$folder/T")" "$prefix/dosdevices/t:"
ln -sfn "$(realpath "$folder/U")" "$prefix/dosdevices/u:"
