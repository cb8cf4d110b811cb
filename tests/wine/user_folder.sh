#!/usr/bin/env bash
# A Windows account whose name is not ASCII (Jürgen): the program finds its folder under
# C:\users\Jürgen\AppData\Roaming and names it rightly, for the settings, the spell history and
# the pad mappings alike, and a file it saves there lands under that name: a practice played in
# a window counts its try in spell_history.ini, written as the window closes. A prefix of its
# own, made with the Unix user name that Wine gives the Windows account.
#   user_folder.sh WORK LINUX_WINDOW_TESTS_FOLDER
set -u
work="$1"
checks="$2"
source "$(dirname "$0")/wine_session.sh"
source "$checks/window_session.sh"
export WINEPREFIX="$work/prefix-jurgen" USER='Jürgen' LOGNAME='Jürgen'
rm -rf "$WINEPREFIX"
wineboot --init 2>/dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /t REG_SZ /d N /f >/dev/null 2>&1
roaming="$WINEPREFIX/drive_c/users/Jürgen/AppData/Roaming"
[ -d "$roaming" ] || { echo "FAIL: Wine made no user folder named Jürgen: $(ls "$WINEPREFIX/drive_c/users")"; exit 1; }
info=$(cd "$game_folder" && wine kelvaro.exe --info 2>/dev/null | tr -d '\r')
echo "$info" | grep -E '^(settings|spell history|pad mapping file):'
want='C:\users\Jürgen\AppData\Roaming\kelvaro'
failed=0
for line in "settings: $want\\settings.ini" "spell history: $want\\spell_history.ini" \
  "pad mapping file: $want\\gamecontrollerdb.txt (there is none)"; do
  grep -qxF "$line" <<<"$info" || { echo "FAIL: --info does not say: $line"; failed=1; }
done

# A try of spell 1 in a window, then Alt+F4: the history is saved under the account's name.
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run"; exit 1; }
title='Kelvaro　～ Omrisel.　Ver 1.00'
(cd "$game_folder" && exec timeout -k 5 120 wine kelvaro.exe --windowed --practice 1 >/dev/null 2>&1) &
pid=$!
game=$(wait_for_window "$title") || { echo "FAIL: no window titled $title"; failed=1; }
if [ "$failed" -eq 0 ]; then
  game=${game%% *}
  wait_until_viewable "$game" && xdotool windowfocus --sync "$game"
  # The try counts as the spell begins, after the stage's opening (about eight seconds).
  sleep 14
  xdotool key --window "$game" alt+F4
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the practice in a window ended with status $status"; failed=1; }
history="$roaming/kelvaro/spell_history.ini"
if grep -qE "^practice_tries *= *1" "$history" 2>/dev/null; then
  echo "saved: $history"
else
  echo "FAIL: no try counted in $history: $(cat "$history" 2>&1 | head -20)"
  failed=1
fi
wineserver -k 2>/dev/null
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
