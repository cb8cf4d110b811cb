#!/usr/bin/env bash
# The options screen in the real window, driven by key presses as a person would, with a
# configuration folder of the test's own. O at the title opens the screen; the display is set
# to open in a window, the window is made 1x at once, the music is turned down, the screen is
# looked at in Japanese at 1x and put back to English, F11 pressed while a rebinding waits
# switches nothing and binds nothing, and focus is given Z as a second key by pressing Z.
# Leaving writes the settings file; Z then starts a game.
# A second start of the program reads the file back: no question, the game's window at once, Z
# still starting games; and --info shows the present path the file asks for.
#
# usage: options_window_test.sh PROGRAM ASSET_FOLDER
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
settings="$XDG_CONFIG_HOME/kelvaro/settings.ini"
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run"; exit 1; }

source "$here/window_session.sh"
fail() {
  echo "FAIL: $*"
  show_program_state "$pid"
  echo "--- the program printed:"
  head -20 "$work/out.txt" 2>/dev/null
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 1
}
# One press, held for a few frames, from a single xdotool process so that no start-up of a
# second process can stretch the hold into the menus' auto-repeat.
press() { xdotool keydown "$1" sleep 0.15 keyup "$1"; sleep 0.2; }
shot_folder="$run_folder/snapshot"
shots=()
check_shot() {  # WHAT SHOT
  shots+=("$2")
  python3 "$here/shot_check.py" "$1" "$2" "$assets/title.tga" || fail "the screenshot is not the $1 screen"
}
start_game_window() {  # waits for the game's window and gives it the keyboard
  game=$(wait_for_window "$title") || fail "no window titled $title"
  game=${game%% *}
  wait_until_viewable "$game" || fail "the game's window never showed"
  xdotool windowfocus --sync "$game" || fail "the game's window cannot take the focus"
  sleep 1
}

pid=""
# --- Command lines the program refuses, before any window opens.
for arguments in "--practice 6" "--practice" "--practice 1x" "--windowed --fullscreen" \
  "--practice 2 --replay $work/none.rec"; do
  # shellcheck disable=SC2086
  "$program" $arguments > /dev/null 2> "$work/refused.txt"
  status=$?
  [ "$status" -eq 2 ] || fail "\"$arguments\" gave exit code $status, not 2"
  grep -q "^kelvaro: " "$work/refused.txt" || fail "\"$arguments\" was refused without a reason"
done

# --- First start: no settings file, so the question comes; answered No.
(cd "$work" && exec timeout -k 2 90 "$program" > "$work/out.txt" 2>&1) &
pid=$!
wait_for_window "Kelvaro" > /dev/null || fail "the full-screen question did not appear"
for _ in $(seq 80); do
  box=$(find_window "Kelvaro")
  [ -n "$box" ] && xdotool mousemove --window "$box" 10 10 windowfocus --sync "$box" key Escape 2>/dev/null
  [ -n "$(find_window "$title")" ] && break
  sleep 0.5
done
start_game_window

press o
check_shot options "$(screenshot)" || fail "P on the options screen wrote no screenshot"
press Right                    # display at start: Window
press Down
press Right                    # window size: from the largest that fits to 1x, at once
sleep 0.5
case "$(find_window_line "$title")" in
  *" 640x480+"*) ;;
  *) fail "the window did not take 1x at once: $(find_window_line "$title")" ;;
esac
for _ in 1 2 3; do press Down; done
press Left                     # music volume: 95
press Down
press Down
press Left                     # language: from English round to Japanese
check_shot options "$(screenshot)" || fail "the options screen in Japanese at 1x"
press Right                    # and back to English
press Down
press shift                    # the controls page
for _ in 1 2 3 4; do press Down; done
press shift                    # focus / confirm: waits for its new key
sleep 0.3
press F11                      # refused: the window stays a 1x window
sleep 0.5
case "$(find_window_line "$title")" in
  *" 640x480+"*) ;;
  *) fail "F11 during a rebinding switched the window: $(find_window_line "$title")" ;;
esac
press shift                    # focus / confirm again
sleep 0.3
press z
press Escape                   # back to the main page
press Escape                   # back to the title: the settings are written
sleep 0.5
[ -f "$settings" ] || fail "no settings file at $settings"
for line in "mode = window" "scale = 1" "music = 95" "focus = LeftShift, Z"; do
  grep -qx "$line" "$settings" || { cat "$settings"; fail "the settings file lacks \"$line\""; }
done
check_shot title "$(screenshot)"
press z                        # Z starts a game as Shift does
sleep 1
check_shot play "$(screenshot)"
end_program_expecting_success

# --- Second start: the settings answer the question and size the window; Z is still a focus
# key.
(cd "$work" && exec timeout -k 2 60 "$program" > "$work/out.txt" 2>&1) &
pid=$!
for _ in $(seq 400); do
  [ -n "$(find_window "Kelvaro")" ] && fail "the question was asked although the settings answer it"
  [ -n "$(find_window "$title")" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
case "$(find_window_line "$title")" in
  *" 640x480+"*) ;;
  *) fail "the window did not open at the 1x of the settings: $(find_window_line "$title")" ;;
esac
start_game_window
press z
sleep 1
check_shot play "$(screenshot)"
end_program_expecting_success
[ -s "$work/out.txt" ] && { cat "$work/out.txt"; fail "the program reported problems with its files"; }
rm -f "${shots[@]}"

# --- The present path, a setting of the file alone, is what the next start chooses; the
# window's size still comes from the file.
sed -i 's/^present = auto$/present = gpu/' "$settings"
grep -qx "present = gpu" "$settings" || { cat "$settings"; fail "the settings file has no present line"; }
(cd "$work" && "$program" --info > "$work/info.txt" 2>&1) || { cat "$work/info.txt"; fail "--info failed"; }
grep -q "^choices: present gpu, scaling auto, window scale 1, vsync on$" "$work/info.txt" ||
  { cat "$work/info.txt"; fail "--info does not show the settings' choices"; }
echo "PASS"
