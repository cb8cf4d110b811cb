# Sourced by the Windows build's tests: Wine in the test prefix that make_prefix.sh made, with
# Mono and Gecko declined and no sound card. $work is the tests' folder (the prefix and the
# unpacked zip).
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" SDL_AUDIODRIVER=dummy
game_folder="$work/unpacked/kelvaro-1.00-windows-x64"
# The prefix's user folder: the Windows account is named after the Unix one.
appdata() { echo "$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming"; }
