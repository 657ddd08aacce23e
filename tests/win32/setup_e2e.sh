#!/usr/bin/env bash
# Installs the sample product from a Windows build's diskettes with SETUP.EXE under Wine, the
# dialog driven as a user would, with keys and clicks through the X server (xdotool): Tab to the
# destination field, type it, click Start, put the second diskette into drive A: when asked (the
# drive is a link to a diskette folder, changed at the prompt), answer the success message and
# the help viewer. Then the installation checks (installation_check_test.cpp) run in the same
# Wine prefix.
#
#     setup_e2e.sh BUILD SOURCE CHECKER [SCREENSHOT.png]
#
# BUILD is the build tree (its examples/ hold the diskettes), SOURCE the source tree, CHECKER the
# checks' program. Run it on an X display of its own (xvfb-run). With SCREENSHOT (and
# ImageMagick's import) the screen is saved as the dialog first shows.
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
checker=$(realpath "$3")
screenshot=${4:-}
destination='C:\APPS\KIVO'
for tool in xdotool wine; do
  command -v "$tool" >/dev/null || { echo "setup_e2e: $tool is not installed (scripts/deps)" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "setup_e2e: no X display (run it with xvfb-run)" >&2; exit 1; }

work=$build/e2e
prefix=$work/prefix
run() { "$source/scripts/wine-run" "$prefix" "$@"; }
stop() { "$source/scripts/wine-run" --stop "$prefix"; }
fail() {
  echo "setup_e2e: $*" >&2
  echo "setup_e2e: the windows on the screen:" >&2
  for id in $(xdotool search --name '.' 2>/dev/null); do
    pid=$(xdotool getwindowpid "$id" 2>/dev/null || echo "?")
    echo "  $id \"$(xdotool getwindowname "$id" 2>/dev/null)\" of $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
  done
  if command -v import >/dev/null; then import -window root "$work/failure.png" 2>/dev/null || true; fi
  exit 1
}
trap stop EXIT

rm -rf "$work"
mkdir -p "$work"
# Copies keep the diskettes' dates and times, which the installer gives to the files it installs.
cp -a "$build/examples/DISK1" "$build/examples/DISK2" "$work/"
run cmd /c exit 0 || fail "the Wine prefix $prefix cannot be set up"
insert() { ln -sfn "$work/DISK$1" "$prefix/dosdevices/a:"; }
insert 1

# Window ids of the given exact title, one a line.
windows_named() { xdotool search --name "^$1\$" 2>/dev/null || true; }
# Waits up to $2 seconds for a window titled $1 whose id is not in $3; prints its id.
wait_window() {
  local deadline=$((SECONDS + $2)) id
  while [ $SECONDS -lt $deadline ]; do
    for id in $(windows_named "$1"); do
      if ! grep -qx "$id" <<<"${3:-}"; then echo "$id"; return 0; fi
    done
    sleep 0.5
  done
  return 1
}
# Waits up to $3 seconds (default 10) for window $1 titled $2 to close.
gone() {
  local deadline=$((SECONDS + ${3:-10}))
  while [ $SECONDS -lt $deadline ]; do
    windows_named "$2" | grep -qx "$1" || return 0
    sleep 0.5
  done
  return 1
}
# Geometry of a window as X Y WIDTH HEIGHT.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Answers a message box with its default button: raised, the pointer over it (the keys go to the
# window under the pointer: there is no window manager), Return pressed, and clicked on its button
# row when the key did not close it. Windows that other programs open meanwhile (the folders
# Program Manager shows) may cover it again, so it is tried a few times.
answer_box() {
  local id=$1 title=$2 x y w h attempt
  for attempt in 1 2 3 4 5; do
    xdotool windowraise "$id" 2>/dev/null || return 0
    sleep 1
    read -r x y w h < <(geometry "$id") || return 0
    xdotool mousemove $((x + w / 2)) $((y + h / 3)) sleep 0.3 key Return
    gone "$id" "$title" 3 && return 0
    xdotool windowraise "$id" 2>/dev/null || return 0
    xdotool mousemove $((x + w / 2)) $((y + h - 22)) sleep 0.3 click 1
    gone "$id" "$title" 3 && return 0
  done
  return 1
}

run start /wait /d 'A:\' 'A:\SETUP.EXE' >"$work/setup.log" 2>&1 &
setup_pid=$!

caption='Kivoshow Sample Setup'
dialog=$(wait_window 'Application Setup' 60) || fail "the setup dialog did not open"
main=$(windows_named "$caption")
sleep 1
if [ -n "$screenshot" ] && command -v import >/dev/null; then import -window root "$screenshot"; fi
read -r x y w h < <(geometry "$dialog")
# Dialog units to pixels, from the template's size (199 by 162).
px() { echo $((x + $1 * w / 199)); }
py() { echo $((y + $1 * h / 162)); }
# Tab from the source field to the destination field (which selects its text), type over it,
# then click Start.
xdotool mousemove "$(px 100)" "$(py 40)" sleep 0.3 key Tab sleep 0.3 type --delay 50 "$destination"
xdotool mousemove "$(px 66)" "$(py 89)" sleep 0.3 click 1

prompt=$(wait_window "$caption" 120 "$main") || fail "no prompt for the second diskette"
insert 2
answer_box "$prompt" "$caption" || fail "the diskette prompt could not be answered"

# Then the messages of the end of the installation (the package list kept, the success) and the
# help viewer, which opens the product's help file; the sample's is no real help file, so the
# viewer reports it. Every box of the installer's and of the viewer's is answered until the
# program has ended.
messages=0
helped=0
deadline=$((SECONDS + 120))
while kill -0 "$setup_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  for id in $(xdotool search --name '.' 2>/dev/null); do
    [ "$id" = "$main" ] || [ "$id" = "$dialog" ] && continue
    pid=$(xdotool getwindowpid "$id" 2>/dev/null) || continue
    program=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
    title=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    if [[ $program == *SETUP.EXE* && $title == "$caption" ]]; then
      answer_box "$id" "$title" || fail "a message of the installation could not be answered"
      messages=$((messages + 1))
    elif [[ $program == *winhlp32* ]]; then
      helped=1
      answer_box "$id" "$title" || true
    fi
  done
  sleep 0.5
done
kill -0 "$setup_pid" 2>/dev/null && fail "SETUP.EXE did not end"
status=0
wait "$setup_pid" || status=$?
# 6: installed, but a step after the copy failed (the checker tells which Program Manager item
# was refused, and that it is the only one).
[ "$status" -eq 0 ] || [ "$status" -eq 6 ] ||
  fail "SETUP.EXE ended with exit code $status ($(cat "$work/setup.log"))"
[ "$messages" -ge 1 ] || fail "no success message was shown"
[ "$helped" -eq 1 ] || fail "the help viewer was not opened"

KIVO_DEST="$destination\\" KIVO_DISKS="$work" KIVO_PRODUCT="$source/examples/product" KIVO_SETUP_EXIT="$status" \
  run "$checker" || fail "the installation checks failed"
echo "setup_e2e: the sample product was installed and checked"
