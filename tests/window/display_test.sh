#!/usr/bin/env bash
# The real program on screens of its own (each an Xvfb started here):
#  - a large screen with no window manager: the window opens at 3 x 640 x 480, on both present
#    paths, and --info says so; F11 then covers the whole screen and brings the window back,
#    as it does for a game started full screen;
#  - a screen with a window manager whose frame leaves no room for 2 x: the window stays 1 x;
#  - a screen with a window manager: a recorded run replayed in the window while F11 and
#    Alt+Enter switch to full screen and back, on both present paths; the window follows, and
#    the run passes through the same states as when it was recorded;
#  - a screen with a window manager: a replay whose window is closed long before the
#    recording's end prints no end digest (the recorded run did not end there) and says where
#    it stopped.
#  --info says whether a window manager runs, on the screens with one and without.
#
# usage: display_test.sh PROGRAM RECORDING DIGESTS
set -u
here="$(cd "$(dirname "$0")" && pwd)"
export SDL_AUDIODRIVER=dummy
title='Kelvaro　～ Omrisel.　Ver 1.00'

if [ "${1:-}" != "--on-screen" ]; then
  program="$1" recording="$2" digests="$3"
  status=0
  screen() { xvfb-run -a -s "-noreset -screen 0 $1x24" bash "$0" --on-screen "${@:2}"; }
  screen 2560x1600 large "$program" || status=1
  screen 1280x980 framed "$program" || status=1
  screen 1600x1200 toggles "$program" "$recording" "$digests" software || status=1
  screen 1600x1200 toggles "$program" "$recording" "$digests" gpu || status=1
  screen 1280x1024 closed "$program" || status=1
  [ "$status" -eq 0 ] && echo "PASS"
  exit "$status"
fi

# --- On one screen: --on-screen MODE PROGRAM [...] ---
mode="$2" program="$3"
source "$here/window_session.sh"
work="$(mktemp -d)"
# The player's settings and history in folders of the test's own.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
wm=""
trap 'rm -rf "$work"; [ -n "$wm" ] && kill "$wm" 2>/dev/null' EXIT
pid=""
fail() {
  echo "FAIL ($mode): $*"
  [ -n "$pid" ] && show_program_state "$pid"
  [ -f "$work/out.txt" ] && { echo "--- the program printed:"; head -20 "$work/out.txt"; }
  [ -n "$pid" ] && { kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  exit 1
}
start_window_manager() {
  openbox --sm-disable > /dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  fail "the window manager did not start"
}
# Starts the program with "$@" in the background.
launch() {
  (cd "$work" && exec timeout -k 10 150 "$program" "$@" > "$work/out.txt") &
  pid=$!
}
# Answers the full-screen question No and echoes the game window's id.
find_game() {
  wait_for_window "Kelvaro" > /dev/null || { echo "no full-screen question" >&2; return 1; }
  local game="" box
  for _ in $(seq 80); do
    box=$(find_window "Kelvaro")
    [ -n "$box" ] &&
      xdotool mousemove --window "$box" 10 10 windowfocus --sync "$box" key Escape 2> /dev/null
    game=$(find_window "$title")
    if [ -n "$game" ]; then
      wait_until_viewable "$game" || return 1
      echo "$game"
      return 0
    fi
    kill -0 "$pid" 2> /dev/null || { echo "the program ended" >&2; return 1; }
    sleep 0.5
  done
  return 1
}
# "WIDTHxHEIGHT+X+Y" of a window's inside, on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w "x" h "+" x "+" y}'
}
# Waits until the window's size is the one wanted.
wait_for_size() {
  for _ in $(seq 50); do
    case "$(geometry "$1")" in "$2"+*) return 0 ;; esac
    sleep 0.1
  done
  fail "the window should be $2, it is $(geometry "$1")"
}
# Waits until the window's size and place are the ones wanted.
wait_for_place() {
  for _ in $(seq 50); do
    [ "$(geometry "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "the window should be $2, it is $(geometry "$1")"
}
press_in_game() {
  xdotool windowfocus --sync "$game" key "$1" || fail "xdotool could not press $1 in the game's window"
}
stop_game() {
  # Past its start-up (the GPU path on a CPU rasteriser takes a while), into its loop.
  sleep 2
  kill -0 "$pid" 2> /dev/null || fail "the program ended by itself"
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "exit code $status"
}

case "$mode" in
  large)
    for path in software gpu; do
      KELVARO_PRESENT=$path "$program" --info > "$work/info.txt" || fail "--info failed"
      grep -q "^window: 1920x1440 (3 x 640x480)" "$work/info.txt" ||
        fail "--info on 2560x1600: $(cat "$work/info.txt")"
      grep -q "^present: $path" "$work/info.txt" || fail "--info: $(cat "$work/info.txt")"
      grep -q "^display mode: 2560x1600" "$work/info.txt" || fail "--info: $(cat "$work/info.txt")"
      grep -q "^window manager: none" "$work/info.txt" ||
        fail "--info with no window manager: $(cat "$work/info.txt")"
      KELVARO_PRESENT=$path launch
      game=$(find_game) || fail "no window titled $title"
      wait_for_size "$game" 1920x1440
      echo "$path: $(geometry "$game") on 2560x1600"
      # With nobody to make it full screen, the game moves the window over the screen itself.
      press_in_game F11
      wait_for_place "$game" 2560x1600+0+0
      press_in_game F11
      wait_for_place "$game" 1920x1440+320+80
      echo "$path: F11 to full screen and back with no window manager"
      stop_game
    done
    # Started full screen (no question then), and back to a window.
    launch --fullscreen
    game=""
    for _ in $(seq 80); do
      game=$(find_window "$title")
      [ -n "$game" ] && break
      sleep 0.5
    done
    [ -n "$game" ] || fail "no window titled $title"
    wait_until_viewable "$game" || fail "the window never showed"
    wait_for_place "$game" 2560x1600+0+0
    press_in_game F11
    wait_for_place "$game" 1920x1440+320+80
    echo "started full screen, then F11 to a window: $(geometry "$game")"
    stop_game
    ;;
  framed)
    start_window_manager
    "$program" --info > "$work/info.txt" || fail "--info failed"
    grep -q "^window manager: present" "$work/info.txt" ||
      fail "--info with a window manager: $(cat "$work/info.txt")"
    launch
    game=$(find_game) || fail "no window titled $title"
    # 2 x would be 960 high, and the frame adds more than the 20 pixels left.
    wait_for_size "$game" 640x480
    echo "framed: $(geometry "$game") on 1280x980 with a frame of $(xprop -id "$game" _NET_FRAME_EXTENTS)"
    stop_game
    ;;
  toggles)
    recording="$4" digests="$5" path="$6"
    start_window_manager
    export KELVARO_PRESENT=$path
    launch --replay "$recording"
    # A replay asks no full-screen question: the settings decide, and asked nothing, a window.
    game=$(wait_for_window "$title") || fail "no window titled $title"
    game=${game%% *}
    [ -n "$(find_window "Kelvaro")" ] && fail "the full-screen question was asked for a replay"
    wait_until_viewable "$game" || fail "the replay's window never showed"
    wait_for_size "$game" 1280x960
    # Both keys, both ways, twice over, while the recorded run plays on.
    for key in F11 alt+Return alt+Return F11; do
      press_in_game "$key"
      wait_for_size "$game" 1600x1200
      press_in_game "$key"
      wait_for_size "$game" 1280x960
    done
    press_in_game F11
    wait_for_size "$game" 1600x1200
    echo "$path: switched to full screen and back four times, now $(geometry "$game")"
    # The replay ends by itself and the program closes with it.
    wait "$pid"
    status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit code $status"
    if ! diff <(grep digest "$work/out.txt" | awk '{print $NF}') "$digests"; then
      fail "the run's states differ from the recording's"
    fi
    echo "$path: $(grep -c digest "$work/out.txt") digests as recorded"
    ;;
  closed)
    start_window_manager
    # Two hours at the title: the window is closed long before the recording ends.
    python3 -c 'import struct, sys
open(sys.argv[1], "wb").write(b"KELVREC1" + struct.pack("<I", 7) + bytes(2 * 400000))' \
      "$work/long.rec"
    (cd "$work" && exec timeout -k 10 150 "$program" --replay "$work/long.rec" --windowed \
      > "$work/out.txt" 2> "$work/err.txt") &
    pid=$!
    game=$(wait_for_window "$title") || fail "no window titled $title"
    game=${game%% *}
    wait_until_viewable "$game" || fail "the replay's window never showed"
    for _ in $(seq 1500); do
      grep -q '^update 300 ' "$work/out.txt" && break
      kill -0 "$pid" 2> /dev/null || fail "the replay ended by itself"
      sleep 0.1
    done
    grep -q '^update 300 ' "$work/out.txt" || fail "no first digest from the replay"
    # The window manager's own close, as a person closes a window.
    press_in_game alt+F4
    wait "$pid"
    status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit code $status: $(cat "$work/err.txt")"
    if grep -q '^end update' "$work/out.txt"; then
      fail "a replay closed part-way printed an end digest: $(tail -n 2 "$work/out.txt")"
    fi
    verdict=$(tail -n 1 "$work/err.txt")
    case "$verdict" in
      "kelvaro: replay stopped at update "*" of 400000 (the window was closed): "*) ;;
      *) fail "the closed replay's last word: $verdict" ;;
    esac
    echo "closed: $verdict"
    ;;
esac
