#!/usr/bin/env bash
# The Windows program in a real window under Wine, on the X display the test runner provides,
# played as a person would: the full-screen question answered No, the title, Shift starts a
# game, the arrows move, P writes snapshot\zelvor001.bmp beside the program, Escape opens the
# pause menu, its third line goes back to the title, the options screen changes the display at
# start, Alt+F4 closes the window and the program exits 0; settings.ini then keeps the change in
# the prefix's AppData\Roaming\kelvaro\. The screenshots are held against the layout of each
# screen (shot_check.py, as for the Linux window tests): the frame that a key press by hand lands
# on cannot be told in advance.
#   window.sh WORK TITLE_TGA LINUX_WINDOW_TESTS_FOLDER
set -u
work="$1"
title_tga="$2"
checks="$3"
source "$(dirname "$0")/wine_session.sh"
source "$checks/window_session.sh"
title='Kelvaro　～ Omrisel.　Ver 1.00'
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run"; exit 1; }
fail() {
  echo "FAIL: $*"
  echo "--- the program printed:"
  head -20 "$work/window.txt" 2>/dev/null
  echo "--- windows on the display:"
  xwininfo -root -tree | grep -E '^ +0x' | grep -v '(has no name)' | head -20
  kill -TERM "$pid" 2>/dev/null
  wineserver -k 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 1
}
press() { xdotool keydown "$1" sleep 0.25 keyup "$1"; sleep 0.25; }
shot_folder="$game_folder/snapshot"
rm -rf "$shot_folder"/zelvor*.bmp "$(appdata)/kelvaro"
check() { python3 "$checks/shot_check.py" "$1" "$2" "$title_tga" || fail "$2 is no $1 screen"; }

(cd "$game_folder" && exec timeout -k 5 240 wine kelvaro.exe >"$work/window.txt" 2>&1) &
pid=$!

wait_for_window "Kelvaro" >/dev/null || fail "the full-screen question did not appear"
game=""
for _ in $(seq 120); do
  box=$(find_window "Kelvaro")
  [ -n "$box" ] && xdotool windowfocus --sync "$box" key Escape 2>/dev/null
  game=$(find_window "$title")
  [ -n "$game" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at the full-screen question"
  sleep 0.5
done
[ -n "$game" ] || fail "no window titled $title"
wait_until_viewable "$game" || fail "the game's window never showed"
xdotool windowfocus --sync "$game" || fail "the game's window cannot take the focus"
sleep 2

first=$(screenshot) || fail "P at the title wrote no screenshot"
[ "$(basename "$first")" = zelvor001.bmp ] || fail "the first screenshot is $first"
check title "$first"
press shift
xdotool keydown Up
sleep 1.5
xdotool keydown Left
sleep 1.5
xdotool keyup Left Up
play=$(screenshot) || fail "P in the game wrote no screenshot"
check play "$play"
press Escape
sleep 0.5
paused=$(screenshot) || fail "P in the pause menu wrote no screenshot"
check menu "$paused"
press Down
press Down
press shift
sleep 2
back=$(screenshot) || fail "P back at the title wrote no screenshot"
check title "$back"
# A setting changed, to be kept: the display at start becomes a window.
press o
press Right
press Escape
sleep 0.5

xdotool key --window "$game" alt+F4
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "closing the window: exit status $status"
settings="$(appdata)/kelvaro/settings.ini"
[ -f "$settings" ] || fail "no $settings"
grep -q "^mode = window" "$settings" || fail "$settings does not keep the display at start: $(cat "$settings")"
echo "screenshots: $(cd "$shot_folder" && ls zelvor*.bmp | tr '\n' ' ')"
echo "settings: $settings"
echo PASS
