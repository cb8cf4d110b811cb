#!/usr/bin/env bash
# Recordings of the real program kept through the ways a run can stop, on the X display the test
# runner provides: stopped while the full-screen question is up (no file at all), a hang-up
# (SIGHUP), a closed standard output, and a crash (SIGKILL) after a stored digest. Each kept
# recording is replayed headless and must check out.
#
# usage: record_stops.sh PROGRAM
set -u
program="$(realpath "$1")"
work="$(mktemp -d)"
# The player's settings and history in folders of the test's own.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# The display's last client leaving resets the server, and a program connecting at that instant
# is dropped: one client stays connected from here to the end, across the programs started.
xev -root >/dev/null 2>&1 &
holder=$!
trap 'kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run"; exit 1; }
source "$(dirname "$0")/window_session.sh"
title='Kelvaro　～ Omrisel.　Ver 1.00'
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}
# The program's own pid under its `timeout`.
program_pid() { pgrep -P "$pid" | head -n 1; }
stop_program() {
  kill -KILL "$(program_pid)" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# Starts a recording into $1; $2 "closed" runs it with a standard output nobody reads.
start_recording() {
  if [ "${2:-}" = closed ]; then
    (cd "$work" && exec timeout -k 2 90 python3 -c '
import os, sys
read_end, write_end = os.pipe()
os.close(read_end)
os.dup2(write_end, 1)
os.execv(sys.argv[1], sys.argv[1:])' "$program" --record "$1" 2>"$work/stderr.txt") &
  else
    (cd "$work" && exec timeout -k 2 90 "$program" --record "$1" >"$work/stdout.txt" \
      2>"$work/stderr.txt") &
  fi
  pid=$!
}

# Answers the full-screen question No until the game's window shows.
answer_no() {
  wait_for_window "Kelvaro" >/dev/null || return 1
  for _ in $(seq 80); do
    local box
    box=$(find_window "Kelvaro")
    [ -n "$box" ] && xdotool mousemove --window "$box" 10 10 windowfocus --sync "$box" key Escape \
      2>/dev/null
    [ -n "$(find_window "$title")" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# Waits until the run has stored its first digest (the game prints it as it stores it): how long
# that takes depends on the build and on the machine's load, never on a fixed sleep.
wait_for_first_digest() {
  for _ in $(seq 1500); do
    grep -q '^update 300 ' "$work/stdout.txt" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Replays $1 headless; echoes the exit status, the replay's output in $work/replay.txt.
replay() {
  "$program" --replay "$1" --headless >"$work/replay.txt" 2>"$work/replay_err.txt"
  echo $?
}

# 1. Stopped while the question is up: no recording, not even an empty one.
start_recording asked.rec
if wait_for_window "Kelvaro" >/dev/null; then
  kill -TERM "$pid"
  wait "$pid"
  [ -e "$work/asked.rec" ] && fail "a run stopped at the question left \"asked.rec\" behind"
else
  fail "the full-screen question did not appear"
  stop_program
fi

# 2. A hang-up ends the run as a closed window does: the recording is whole and replays.
start_recording hangup.rec
if answer_no && wait_for_first_digest; then
  kill -HUP "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "SIGHUP: exit $status, expected 0 ($(cat "$work/stderr.txt"))"
  status=$(replay "$work/hangup.rec")
  [ "$status" -eq 0 ] || fail "the recording kept through SIGHUP replays with exit $status: \
$(cat "$work/replay_err.txt")"
  diff <(grep digest "$work/stdout.txt") <(grep digest "$work/replay.txt") >/dev/null ||
    fail "the replay of the SIGHUP recording printed other digests"
  grep -q '^end update' "$work/stdout.txt" || fail "SIGHUP: the run did not end through its end"
else
  fail "no game window or no first digest for the SIGHUP run"
  stop_program
fi

# 3. A standard output that nobody reads ends the run at the first digest, the recording whole.
start_recording closed.rec closed
if answer_no; then
  for _ in $(seq 1500); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "with its standard output closed the run went on past its first digest"
    kill -TERM "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "closed standard output: exit $status, expected 0"
  status=$(replay "$work/closed.rec")
  [ "$status" -eq 0 ] || fail "the recording kept through a closed standard output replays \
with exit $status: $(cat "$work/replay_err.txt")"
else
  fail "no game window for the run with a closed standard output"
  stop_program
fi

# 4. A crash after a stored digest: what was flushed there is kept and replays as far as it goes.
start_recording crash.rec
if answer_no && wait_for_first_digest; then
  kill -KILL "$(program_pid)"
  wait "$pid" 2>/dev/null
  status=$(replay "$work/crash.rec")
  [ "$status" -eq 4 ] || fail "the crashed recording replays with exit $status, expected 4"
  grep -Eq 'ends after update ([3-9][0-9][0-9]|[0-9]{4,}) ' "$work/replay_err.txt" ||
    fail "the crashed recording does not say where it ends past update 300: \
$(cat "$work/replay_err.txt")"
  grep -q '^update 300 ' "$work/replay.txt" || fail "the crashed recording's first digest is lost"
else
  fail "no game window or no first digest for the crashed run"
  stop_program
fi

[ "$failed" -eq 0 ] || exit 1
echo "PASS"
