#!/usr/bin/env bash
# Plays the real program as a person would, on the X display the test runner provides: answers
# the full-screen question No, starts a game with Shift, plays a few seconds, takes screenshots
# with P of the fight, the pause menu and the title it returns to, and closes the window. The
# run is recorded, and its headless replay must print the same state digests.
#
# A second run starts in spell practice at the fifth spell, plays until that spell ends (the
# player runs through the boss until the continue prompt, and answers No), sees the result over
# the title and then the title itself, finds the try in the spell history, and replays its
# recording headless to the same digests.
#
# usage: play_e2e.sh PROGRAM ASSET_FOLDER [SCREENSHOT_FOLDER]
# The screenshots are looked for in SCREENSHOT_FOLDER, by default the "snapshot" folder beside
# the program (where a run folder keeps them). Without it the runs keep their settings and
# history in folders of the test's own; with it the caller has chosen the player's folders
# (an installed game's screenshots go to the player's data folder, beside the history).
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
if [ $# -lt 3 ]; then
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
fi
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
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
shot_folder="$shots"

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

# --- Spell practice from the command line, to the spell's end and back to the title.
shot_check() { python3 "$here/shot_check.py" "$1" "$2" "$assets/title.tga"; }
(cd "$work" && exec timeout -k 2 600 "$program" --practice 5 --windowed --record "$work/practice.rec" \
  > "$work/window.txt") &
pid=$!
game=$(wait_for_window "$title") || fail "no window for the practice run"
game=${game%% *}
wait_until_viewable "$game" || fail "the practice's window never showed"
xdotool windowfocus --sync "$game" || fail "the practice's window cannot take the focus"
# The boss of the fifth spell stands at the middle of the field, right above the player. The
# player runs up through it and back down, again and again: once the invincibility after each
# coming back is over, the boss (or a bullet) takes a life. Three lives gone, the continue
# prompt covers the field. (Only the arrows are pressed: at the prompt they move its cursor,
# which is read from the screen before the answer is given.) Each run across the field lasts
# until the game has printed its next digest, 300 updates on: long enough to cross the field
# however slowly this build draws its frames (a sanitizer build on a busy machine managed
# fewer than ten a second), where a fixed time would leave a slow player short of the boss.
digests() { grep -c digest "$work/window.txt"; }
hold_for_300_updates() {
  local before
  before=$(digests)
  xdotool keydown "$1"
  for _ in $(seq 900); do
    [ "$(digests)" -gt "$before" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  xdotool keyup "$1"
}
prompt=""
for _ in $(seq 10); do
  for key in Up Down; do
    hold_for_300_updates $key
    shot=$(screenshot) || fail "P in practice wrote no screenshot"
    if shot_check menu "$shot" > /dev/null; then prompt="$shot"; break 2; fi
    rm -f "$shot"
  done
done
[ -n "$prompt" ] || fail "the practice never reached the continue prompt"
answer=$(python3 "$here/shot_check.py" continue "$prompt") || fail "no continue prompt on the screen"
rm -f "$prompt"
if [ "$answer" = yes ]; then
  press Down
  shot=$(screenshot) || fail "P at the continue prompt wrote no screenshot"
  answer=$(python3 "$here/shot_check.py" continue "$shot")
  rm -f "$shot"
fi
[ "$answer" = no ] || fail "the continue prompt's cursor did not come to No"
press shift                    # "No": the practice is given up
sleep 0.3
result_shot=$(screenshot) || fail "P over the practice's result wrote no screenshot"
shot_check result "$result_shot" || fail "the title does not show the practice's result"
rm -f "$result_shot"
# The result shows for 180 updates, then the title alone.
after_shot=""
for _ in $(seq 60); do
  sleep 1
  shot=$(screenshot) || fail "P back at the title wrote no screenshot"
  if shot_check title "$shot" > /dev/null; then after_shot="$shot"; break; fi
  rm -f "$shot"
done
[ -n "$after_shot" ] || fail "the title did not come back after the practice"
rm -f "$after_shot"
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: practice run's exit code $status"; exit 1; }
history="$data_home/kelvaro/spell_history.ini"
grep -A4 -x "\[spell5\]" "$history" | grep -qx "practice_tries = 1" ||
  { cat "$history"; echo "FAIL: the spell history does not count the practice"; exit 1; }
"$program" --replay "$work/practice.rec" --headless > "$work/headless.txt" ||
  { echo "FAIL: the practice's headless replay failed"; exit 1; }
if ! diff <(grep digest "$work/window.txt") <(grep digest "$work/headless.txt"); then
  echo "FAIL: the practice replay's digests differ from the window run's"
  exit 1
fi
grep -c digest "$work/window.txt" | xargs echo "digests in the practice run:"
echo "PASS"
