#!/usr/bin/env bash
# Kept runs in the real window, driven by key presses as a person would: a short fight is
# played and given up, R at the title opens the list of replays with that run on it, the focus
# key watches it, held it runs fast to the end and the list returns; Escape goes back to the
# title. The run is on the player's shelf, and --replay of its file opens the same viewer without
# the full-screen question and ends with the run's verdict.
#
# usage: replays_window_test.sh PROGRAM ASSET_FOLDER
set -u
program="$1"
assets="$2"
here="$(cd "$(dirname "$0")" && pwd)"
run_folder="$(dirname "$program")"
title='Kelvaro　～ Omrisel.　Ver 1.00'
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
replays="$XDG_DATA_HOME/kelvaro/replays"
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run"; exit 1; }

source "$here/window_session.sh"
pid=""
fail() {
  echo "FAIL: $*"
  [ -n "$pid" ] && show_program_state "$pid"
  echo "--- the program printed:"
  head -20 "$work/out.txt" 2>/dev/null
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  exit 1
}
press() { xdotool keydown "$1" sleep 0.15 keyup "$1"; sleep 0.3; }
shot_folder="$run_folder/snapshot"
shots=()
check_shot() {  # WHAT SHOT
  [ -n "$2" ] || fail "P wrote no screenshot for the $1 screen"
  shots+=("$2")
  python3 "$here/shot_check.py" "$1" "$2" "$assets/title.tga" || fail "the screenshot is not the $1 screen"
}
start_game_window() {
  game=$(wait_for_window "$title") || fail "no window titled $title"
  game=${game%% *}
  wait_until_viewable "$game" || fail "the game's window never showed"
  xdotool windowfocus --sync "$game" || fail "the game's window cannot take the focus"
  sleep 1
}

# --- A short fight, given up from the pause menu.
(cd "$work" && exec timeout -k 2 120 "$program" --windowed > "$work/out.txt" 2>&1) &
pid=$!
start_game_window
press shift
sleep 3
press Escape
press Down
press Down
press shift                     # back to the title: the run ends, given up
sleep 0.5
runs=("$replays"/*.krec)
[ "${#runs[@]}" -eq 1 ] && [ -f "${runs[0]}" ] || fail "not one kept run in $replays: ${runs[*]}"
grep -c '^[0-9]' "$replays/index.txt" | grep -qx 1 || fail "the index does not list one run"
# The run's line: not marked, its size and last change, whole, given up (3), a full fight (0).
grep -Eq '^[0-9]+-[0-9]+ 0 [0-9]+ [0-9]+ 1 0 [0-9]+ 0 3 ' "$replays/index.txt" ||
  { cat "$replays/index.txt"; fail "the index does not say the fight was given up"; }

press r                         # the list
check_shot replays "$(screenshot)"
press shift                     # watch it
sleep 0.5
check_shot watch "$(screenshot)"
# Held, the focus key runs it fast to its end; the end rests two seconds' worth of frames, then
# the list returns (however fast this display shows frames: looked for, not waited out).
xdotool keydown shift
sleep 3
xdotool keyup shift
back=""
for _ in $(seq 60); do
  shot=$(screenshot) || fail "P wrote no screenshot while watching"
  shots+=("$shot")
  if python3 "$here/shot_check.py" replays "$shot" "$assets/title.tga" > /dev/null; then
    back=yes
    break
  fi
  sleep 0.5
done
[ -n "$back" ] || fail "the list did not return after the run's end"
press Escape                    # back to the title
check_shot title "$(screenshot)"
end_program_expecting_success
grep -q "replay\|differs" "$work/out.txt" && fail "the program reported a problem"
runs=("$replays"/*.krec)
[ "${#runs[@]}" -eq 1 ] || fail "watching kept a run of its own: ${runs[*]}"

# --- The same run from the command line: the viewer, no question, the run's verdict.
pid=""
(cd "$work" && exec timeout -k 2 60 "$program" --replay "${runs[0]}" > "$work/digests.txt" 2> "$work/out.txt") &
pid=$!
for _ in $(seq 300); do
  [ -n "$(find_window "Kelvaro")" ] && fail "the full-screen question was asked for a replay"
  [ -n "$(find_window "$title")" ] && break
  sleep 0.1
done
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "--replay of the kept run gave exit code $status"
grep -q "^kelvaro: replay ok: " "$work/out.txt" || fail "the replay did not check out"
grep -q "^end update" "$work/digests.txt" || fail "no end digest was printed"
rm -f "${shots[@]}"
echo "PASS"
