#!/usr/bin/env bash
# Runs the real program on the X display the test runner provides (xvfb-run): answers the
# full-screen question No as a person would, expects the game's window at the largest whole
# multiple of 640 x 480 that fits the screen, with the game's icon, lets the game run, closes it
# and expects a clean exit with code 0.
set -u
program="$1"
title='Kelvaro　～ Omrisel.　Ver 1.00'
if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL: no X display; run the window tests under xvfb-run"
  exit 1
fi
export SDL_AUDIODRIVER=dummy
# Settings and history in folders of the test's own, never the tester's.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

source "$(dirname "$0")/window_session.sh"
fail() {
  echo "FAIL: $*"
  show_program_state "$pid"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  exit 1
}

timeout -k 2 60 "$program" &
pid=$!

# Under Xvfb there is no window manager: the box waits until it is answered.
box=$(wait_for_window "Kelvaro") || fail "the full-screen question did not appear"
box=${box%% *}
xdotool mousemove --window "$box" 10 10 windowfocus --sync "$box" key Escape

game=$(wait_for_window "$title") || fail "no game window titled $title"
echo "game window: $game"
# No window manager here: the whole screen is usable and windows have no frame.
read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w, h}')
scale=1
while [ $((640 * (scale + 1))) -le "$screen_w" ] && [ $((480 * (scale + 1))) -le "$screen_h" ] && [ "$scale" -lt 8 ]; do
  scale=$((scale + 1))
done
size="$((640 * scale))x$((480 * scale))"
case "$game" in
  *" $size+"*) ;;
  *) fail "answering No on a ${screen_w}x${screen_h} screen must give a $size window, got: $game" ;;
esac

# The icon the window shows in task bars and switchers: the 256-pixel picture beside the
# program, as the window's _NET_WM_ICON (width, height, then the pixels).
icon=$(xprop -id "${game%% *}" -notype 32c _NET_WM_ICON | head -c 64)
case "$icon" in
  "_NET_WM_ICON = 256, 256, "*) ;;
  *) fail "the game window has no 256 x 256 icon: ${icon:-no answer}" ;;
esac

# A few seconds of the loading screen and the title; the program must still be running.
sleep 3
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"

# SDL turns SIGTERM into the same quit message a closed window sends. (xdotool windowclose
# destroys the window under the program's feet and ends it with an X error.)
end_program_expecting_success
echo "PASS"
