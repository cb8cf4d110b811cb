#!/usr/bin/env bash
# The real program where it cannot run, on the X display of the test runner (xvfb-run):
#  - no window can be opened (no display, a wrong display, a video driver that shows nothing):
#    one line on standard error says what was tried and why it failed, exit status 255;
#  - its asset archive is missing, empty, truncated, unreadable, a folder or damaged: one line
#    names the file and the reason, exit status 5, and no question is asked;
#  - killed while the full-screen question is up: the question's box goes with it.
#
# usage: startup_failures.sh PROGRAM
set -u
program="$1"
run_folder="$(dirname "$program")"
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run"; exit 1; }
export SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
# The player's settings and history in folders of the test's own.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
failures=0
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  # Boxes a failed case left behind belong to copies of the program in $work.
  for stray in $(pgrep -f "^$work/" 2>/dev/null); do kill -KILL "$stray" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
box_count() { xwininfo -root -tree | grep -c '"Kelvaro": ' ; }

# Runs "$@" with a time limit; sets `status` and `said` (standard error).
run() {
  timeout -k 2 60 "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null
  status=$?
  said="$(cat "$work/err.txt")"
}

# Expects exactly one line of the program's own on standard error, holding every given part.
expect_one_line() {
  local case_name="$1"
  shift
  local lines
  lines=$(grep -c '^kelvaro: ' "$work/err.txt")
  [ "$lines" -eq 1 ] || fail "$case_name: $lines lines of the program's on standard error: $said"
  for part in "$@"; do
    grep -qF -- "$part" "$work/err.txt" || fail "$case_name: \"$part\" not said in: $said"
  done
}

# Ends copies of the program that a failed case left running, and waits for their boxes to go.
end_strays() {
  for stray in $(pgrep -f "^$work/" 2>/dev/null); do kill -KILL "$stray" 2>/dev/null; done
  for _ in $(seq 50); do
    [ "$(box_count)" -eq 0 ] && return
    sleep 0.1
  done
}

# --- No window can be opened --------------------------------------------------------------------
# usage: no_window_case NAME PART... -- ENVIRONMENT...
no_window_case() {
  local case_name="$1"
  shift
  local parts=()
  while [ "$1" != "--" ]; do parts+=("$1"); shift; done
  shift
  run env "$@" "$program"
  echo "$case_name: status $status: $said"
  [ "$status" -eq 255 ] || fail "$case_name: exit status $status, expected 255"
  expect_one_line "$case_name" "kelvaro: the game cannot start: " "${parts[@]}"
  [ "$(box_count)" -eq 0 ] || fail "$case_name: the full-screen question was shown"
}
no_window_case "no display" 'no window can be opened: tried x11 (x11 not available)' \
  'with DISPLAY unset' -- -u DISPLAY -u WAYLAND_DISPLAY
no_window_case "wrong display" 'tried x11 (x11 not available)' 'with DISPLAY=":4711"' \
  -- -u WAYLAND_DISPLAY DISPLAY=:4711
no_window_case "dummy driver" 'SDL_VIDEODRIVER="dummy" names no video driver that shows a window' \
  '--replay FILE --headless' -- SDL_VIDEODRIVER=dummy
no_window_case "offscreen driver" 'SDL_VIDEODRIVER="offscreen" names no video driver' \
  -- SDL_VIDEODRIVER=offscreen
no_window_case "a named driver that fails" \
  'tried the drivers SDL_VIDEODRIVER="wayland" names: wayland (wayland not available)' \
  -- -u WAYLAND_DISPLAY SDL_VIDEODRIVER=wayland

# --- A broken archive -----------------------------------------------------------------------------
# A copy of the program in a folder of its own: the program reads its assets from its folder.
game="$work/game"
mkdir -p "$game"
chmod 755 "$work" "$game"
cp "$program" "$game/kelvaro"
archive="$game/zelvor.dat"
intact="$work/intact.dat"
cp "$run_folder/zelvor.dat" "$intact"
size=$(stat -c %s "$intact")

# Flips bit 4 of the bytes at the given offsets.
flip() {
  python3 - "$archive" "$@" <<'PY'
import sys
path, offsets = sys.argv[1], [int(o) for o in sys.argv[2:]]
data = bytearray(open(path, 'rb').read())
for o in offsets:
    data[o] ^= 0x10
open(path, 'wb').write(data)
PY
}

# usage: broken_case NAME MAKE PART...
broken_case() {
  local case_name="$1" make="$2"
  shift 2
  rm -rf "$archive"
  eval "$make"
  if [ "$case_name" = "unreadable" ] && [ "$(id -u)" -eq 0 ]; then
    # The super-user reads anything: the program runs as nobody instead.
    run setpriv --reuid=nobody --regid=nogroup --clear-groups "$game/kelvaro"
  else
    run "$game/kelvaro"
  fi
  echo "$case_name: status $status: $said"
  [ "$status" -eq 5 ] || fail "$case_name: exit status $status, expected 5"
  expect_one_line "$case_name" "kelvaro: a file the game needs cannot be read: " "$@"
  [ "$(box_count)" -eq 0 ] || fail "$case_name: the full-screen question was shown"
  end_strays
}
# No archive beside the program, or a folder in its place: that is no data folder at all, and
# the program names the folders it looked in before anything shows.
no_data_case() {
  local case_name="$1" make="$2"
  rm -rf "$archive"
  eval "$make"
  run "$game/kelvaro"
  echo "$case_name: status $status: $said"
  [ "$status" -eq 1 ] || fail "$case_name: exit status $status, expected 1"
  grep -q "^kelvaro: cannot find the game's data (zelvor.dat)" <<< "$said" ||
    fail "$case_name: the missing data is not named"
  grep -qx "  $game" <<< "$said" || fail "$case_name: the program's folder is not named"
  [ "$(box_count)" -eq 0 ] || fail "$case_name: the full-screen question was shown"
  end_strays
}
no_data_case "missing" ":"
no_data_case "a folder" "mkdir '$archive'"
broken_case "empty" ": > '$archive'" "$archive: empty"
broken_case "truncated" "head -c $((size / 2)) '$intact' > '$archive'" "$archive: truncated"
broken_case "unreadable" "cp '$intact' '$archive'; chmod 000 '$archive'" \
  "$archive: Permission denied"
broken_case "flipped bits" \
  "cp '$intact' '$archive'; flip $((size / 3)) $((size / 3 + 1000)) $((size / 3 + 2000))" \
  "$archive, entry " ": damaged: "

# --- Killed while the question is up --------------------------------------------------------------
cp "$intact" "$archive"
# (SIGINT is not among them: a program started in the background of a script ignores it.)
for signal in TERM HUP KILL; do
  "$game/kelvaro" >/dev/null 2>&1 </dev/null &
  program_pid=$!
  shown=0
  for _ in $(seq 300); do
    [ "$(box_count)" -gt 0 ] && { shown=1; break; }
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$shown" -ne 1 ]; then
    fail "SIG$signal: the full-screen question did not appear"
    kill -KILL "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=""
    continue
  fi
  kill -"$signal" "$program_pid"
  ended=0
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  [ "$ended" -eq 1 ] || fail "SIG$signal while the question is up: the program goes on"
  wait "$program_pid" 2>/dev/null
  program_pid=""
  gone=0
  for _ in $(seq 50); do
    [ "$(box_count)" -eq 0 ] && { gone=1; break; }
    sleep 0.1
  done
  [ "$gone" -eq 1 ] || fail "SIG$signal while the question is up: the box was left behind"
  echo "SIG$signal while the question is up: program ended $ended, box gone $gone"
  end_strays
done

[ "$failures" -eq 0 ] || { echo "FAIL: $failures failure(s)"; exit 1; }
echo "PASS"
