#!/usr/bin/env bash
# A new player's first session on Windows: in a prefix of its own where %APPDATA%\kelvaro does
# not exist yet, the game is started, a fight begun with Shift and the window closed with
# Alt+F4 a few seconds in. The run is kept under %APPDATA%\kelvaro\replays, named in the
# list's index, and replays headless from there; nothing was said about a folder that could
# not be made.
#   first_session.sh WORK LINUX_WINDOW_TESTS_FOLDER
set -u
work="$1"
checks="$2"
source "$(dirname "$0")/wine_session.sh"
source "$checks/window_session.sh"
export WINEPREFIX="$work/prefix-first-session"
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run"; exit 1; }
WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null
rm -rf "$WINEPREFIX"
wineboot --init 2>/dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /t REG_SZ /d N /f >/dev/null 2>&1
roaming=$(appdata)
[ -d "$roaming" ] || { echo "FAIL: the fresh prefix has no $roaming"; exit 1; }
[ -e "$roaming/kelvaro" ] && { echo "FAIL: the fresh prefix already has $roaming/kelvaro"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

title='Kelvaro　～ Omrisel.　Ver 1.00'
said="$work/first_session.txt"
(cd "$game_folder" && exec timeout -k 5 120 wine kelvaro.exe --windowed >"$said" 2>&1) &
pid=$!
game=$(wait_for_window "$title") || fail "no window titled $title"
if [ "$failed" -eq 0 ]; then
  game=${game%% *}
  wait_until_viewable "$game" && xdotool windowfocus --sync "$game"
  sleep 2
  # Shift at the title begins a fight; the run is kept from its first update.
  xdotool keydown shift sleep 0.25 keyup shift
  sleep 4
  xdotool key --window "$game" alt+F4
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the session ended with status $status"
if grep -q "cannot" "$said"; then
  fail "the game said: $(tr -d '\r' <"$said")"
fi

replays="$roaming/kelvaro/replays"
runs=$(ls "$replays"/*.krec 2>/dev/null)
if [ "$(wc -w <<<"$runs")" -ne 1 ]; then
  fail "not one run kept in $replays: $(ls -la "$replays" 2>&1 | head -10)"
else
  run=$(basename "$runs")
  echo "kept: $replays/$run"
  grep -q "^${run%.krec} " "$replays/index.txt" 2>/dev/null ||
    fail "the index does not list ${run%.krec}: $(head -5 "$replays/index.txt" 2>&1)"
  # Watched again from where the game keeps it, as the list would find it.
  windows_path="C:\\users\\${USER:-$(id -un)}\\AppData\\Roaming\\kelvaro\\replays\\$run"
  replay=$(cd "$game_folder" && wine kelvaro.exe --replay "$windows_path" --headless 2>&1 |
    tr -d '\r')
  replay_status=${PIPESTATUS[0]}
  grep -q "digest" <<<"$replay" || fail "the kept run printed no digest: $(head -5 <<<"$replay")"
  [ "$replay_status" -eq 0 ] || fail "the kept run replays with status $replay_status: $replay"
fi
wineserver -k 2>/dev/null
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
