#!/usr/bin/env bash
# Plays the real program as a person would, on the X display the test runner provides: answers
# the full-screen question No, starts a game with Shift, plays a few seconds, takes screenshots
# with P of the fight, the pause menu and the title it returns to, and closes the window. The
# run is recorded, and its headless replay must print the same state digests.
#
# usage: play_e2e.sh PROGRAM ASSET_FOLDER [SCREENSHOT_FOLDER]
# The screenshots are looked for in SCREENSHOT_FOLDER, by default the "snapshot" folder beside
# the program (where a run folder keeps them).
set -u
program="$1"
assets="$2"
here="$(cd "$(dirname "$0")" && pwd)"
run_folder="$(dirname "$program")"
shots="${3:-$run_folder/snapshot}"
title='Kelvaro　～ Omrisel.　Ver 1.00'
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run"; exit 1; }
[ $# -ge 3 ] || [ -d "$shots" ] || { echo "FAIL: no snapshot folder next to the program"; exit 1; }

source "$here/window_session.sh"
fail() {
  echo "FAIL: $*"
  show_program_state "$pid"
  echo "--- the program printed:"
  cat "$work/window.txt" 2>/dev/null | head -20
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 1
}
# A key held long enough for the game to see it on a few frames even in a slow build (0.25 s,
# 15 frames at full speed), and short of the menus' auto-repeat (20 frames): a held Down that
# repeats moves the cursor one line too far. One xdotool does the press and the release: on a
# busy machine starting a second one took up to half a second, and the key stayed down that
# long.
press() { xdotool keydown "$1" sleep 0.25 keyup "$1"; sleep 0.25; }
newest_shot() { ls "$shots"/zelvor*.bmp 2>/dev/null | sort -V | tail -n 1; }
# Presses P and echoes the screenshot it wrote; fails if no new file appeared.
screenshot() {
  local before after
  before=$(newest_shot)
  press p
  for _ in $(seq 20); do
    after=$(newest_shot)
    [ -n "$after" ] && [ "$after" != "$before" ] && { echo "$after"; return 0; }
    sleep 0.1
  done
  return 1
}

(cd "$work" && exec timeout -k 2 120 "$program" --record "$work/run.rec" > "$work/window.txt") &
pid=$!

box=$(wait_for_window "Kelvaro") || fail "the full-screen question did not appear"
# The box may take a moment to listen after it shows: answer again until the game's window is up.
game=""
for _ in $(seq 80); do
  box=$(find_window "Kelvaro")
  [ -n "$box" ] && xdotool mousemove --window "$box" 10 10 windowfocus --sync "$box" key Escape 2>/dev/null
  game=$(find_window "$title")
  [ -n "$game" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at the full-screen question"
  sleep 0.5
done
[ -n "$game" ] || fail "no window titled $title"
wait_until_viewable "$game" || fail "the game's window never showed"
xdotool windowfocus --sync "$game" || fail "the game's window cannot take the focus"
sleep 1

title_shot=$(screenshot) || fail "P at the title wrote no screenshot"
press shift
xdotool keydown Up
sleep 2
xdotool keydown Left shift
sleep 2
xdotool keyup Left
xdotool keydown Right
sleep 2
xdotool keyup Right Up shift
sleep 0.5
play_shot=$(screenshot) || fail "P in play wrote no screenshot"
press Escape
sleep 0.3
pause_shot=$(screenshot) || fail "P in the pause menu wrote no screenshot"
# "タイトルに戻る" is the third line: down twice, then confirm.
press Down
press Down
press shift
sleep 0.5
back_shot=$(screenshot) || fail "P back at the title wrote no screenshot"

kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
# Closing the window: SDL turns SIGTERM into the same quit message a closed window sends.
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; exit 1; }
echo "screenshots: $title_shot $play_shot $pause_shot $back_shot"

python3 "$here/e2e_check.py" "$title_shot" "$play_shot" "$pause_shot" "$back_shot" \
  "$assets/title.tga" "$assets/background_frame.tga" || exit 1
rm -f "$title_shot" "$play_shot" "$pause_shot" "$back_shot"

# The recorded run, replayed with no window, must pass through the same states.
"$program" --replay "$work/run.rec" --headless > "$work/headless.txt" || fail "headless replay failed"
grep -c digest "$work/window.txt" | xargs echo "digests in the window run:"
if ! diff <(grep digest "$work/window.txt") <(grep digest "$work/headless.txt"); then
  echo "FAIL: the headless replay's digests differ from the window run's"
  exit 1
fi
[ "$(grep -c digest "$work/window.txt")" -ge 2 ] || { echo "FAIL: too few digests"; exit 1; }
echo "PASS"
