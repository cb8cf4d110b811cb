#!/usr/bin/env bash
# The real program on X servers with no window manager (each an Xvfb started here):
#  - a bare one: the full-screen question takes the keyboard, so that Return answers it with
#    the pointer elsewhere, and the game starts full screen;
#  - one a window manager left by being killed: its mark stays on the root window, yet nobody
#    makes the window full screen, so F11 must cover the screen as on a bare server.
#
# usage: bare_server_test.sh PROGRAM
set -u
here="$(cd "$(dirname "$0")" && pwd)"
export SDL_AUDIODRIVER=dummy
title='Kelvaro　～ Omrisel.　Ver 1.00'

if [ "${1:-}" != "--on-screen" ]; then
  program="$1"
  status=0
  screen() { xvfb-run -a -s "-noreset -screen 0 1600x1200x24" bash "$0" --on-screen "$@"; }
  screen question "$program" || status=1
  screen stale "$program" || status=1
  [ "$status" -eq 0 ] && echo "PASS"
  exit "$status"
fi

# --- On one screen: --on-screen MODE PROGRAM ---
mode="$2" program="$3"
source "$here/window_session.sh"
work="$(mktemp -d)"
# The player's settings and history in folders of the test's own.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
wm=""
pid=""
trap 'rm -rf "$work"; [ -n "$wm" ] && kill -KILL "$wm" 2>/dev/null' EXIT
fail() {
  echo "FAIL ($mode): $*"
  [ -n "$pid" ] && show_program_state "$pid"
  [ -f "$work/out.txt" ] && { echo "--- the program printed:"; head -20 "$work/out.txt"; }
  [ -n "$pid" ] && { kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  exit 1
}
# Starts the program in the background.
launch() {
  (cd "$work" && exec timeout -k 10 150 "$program" > "$work/out.txt") &
  pid=$!
}
# "WIDTHxHEIGHT+X+Y" of a window's inside, on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w "x" h "+" x "+" y}'
}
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
root_check_window() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -o '0x[0-9a-f]*'; }

case "$mode" in
  question)
    launch
    wait_for_window "Kelvaro" > /dev/null || fail "no full-screen question"
    box=$(find_window "Kelvaro")
    wait_until_viewable "$box" || fail "the question never showed"
    # The box is in the middle of the screen; the pointer goes to a corner, away from it.
    xdotool mousemove 0 0 || fail "xdotool could not move the pointer"
    box_has_keyboard() {
      focus=$(xdotool getwindowfocus -f 2> /dev/null)
      [[ "$focus" =~ ^[0-9]+$ ]] && [ "$focus" -eq "$((box))" ]
    }
    for _ in $(seq 100); do
      box_has_keyboard && break
      sleep 0.1
    done
    # 1 is PointerRoot: keys go to whatever window is under the pointer.
    box_has_keyboard ||
      fail "the question $box does not have the keyboard (the focus: ${focus:-none}, 1 is the window under the pointer)"
    # Return is Yes: the game starts full screen.
    xdotool key Return || fail "xdotool could not press Return"
    wait_for_window "$title" > /dev/null || fail "no window titled $title after Return"
    game=$(find_window "$title")
    wait_until_viewable "$game" || fail "the game's window never showed"
    wait_for_place "$game" 1600x1200+0+0
    echo "question: answered Return with the pointer at 0,0; the game covers $(geometry "$game")"
    end_program_expecting_success
    pid=""
    ;;
  stale)
    openbox --sm-disable > /dev/null 2>&1 &
    wm=$!
    for _ in $(seq 100); do
      [ -n "$(root_check_window)" ] && break
      sleep 0.1
    done
    mark=$(root_check_window)
    [ -n "$mark" ] || fail "the window manager did not start"
    # Killed, it cannot take its mark away; the window the mark names goes with its connection.
    kill -KILL "$wm"
    wait "$wm" 2> /dev/null
    wm=""
    [ "$(root_check_window)" = "$mark" ] || fail "the root window lost the mark: $(xprop -root _NET_SUPPORTING_WM_CHECK)"
    for _ in $(seq 50); do
      xwininfo -id "$mark" > /dev/null 2>&1 || break
      sleep 0.1
    done
    xwininfo -id "$mark" > /dev/null 2>&1 && fail "the window manager's window $mark outlived it"
    echo "stale: the root names $mark, which is gone"

    launch
    wait_for_window "Kelvaro" > /dev/null || fail "no full-screen question"
    box=$(find_window "Kelvaro")
    wait_until_viewable "$box" || fail "the question never showed"
    xdotool mousemove --window "$box" 10 10 windowfocus --sync "$box" key Escape ||
      fail "xdotool could not answer the question"
    wait_for_window "$title" > /dev/null || fail "no window titled $title"
    game=$(find_window "$title")
    wait_until_viewable "$game" || fail "the game's window never showed"
    wait_for_place "$game" 1280x960+160+120
    press_in_game F11
    wait_for_place "$game" 1600x1200+0+0
    press_in_game F11
    wait_for_place "$game" 1280x960+160+120
    echo "stale: F11 to full screen and back"
    end_program_expecting_success
    pid=""
    ;;
esac
