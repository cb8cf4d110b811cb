#!/usr/bin/env bash
# A Windows account whose name is not ASCII (Jürgen): the program finds its folder under
# C:\users\Jürgen\AppData\Roaming and names it rightly, for the settings, the spell history and
# the pad mappings alike, and a file it saves there lands under that name. A prefix of its own,
# made with the Unix user name that Wine gives the Windows account.
#   user_folder.sh WORK
set -u
work="$1"
source "$(dirname "$0")/wine_session.sh"
export WINEPREFIX="$work/prefix-jurgen" USER='Jürgen' LOGNAME='Jürgen'
rm -rf "$WINEPREFIX"
wineboot --init 2>/dev/null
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
wineserver -k 2>/dev/null
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
