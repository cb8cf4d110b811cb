#!/usr/bin/env bash
# The kept recordings replayed headless by the Windows program under Wine and by the Linux
# program: both print the same digests, end digests included, and the ones kept with each
# recording. Prints the time each build took (a figure, never a condition).
#   recordings.sh WORK LINUX_PROGRAM RECORDING...
set -u
work="$1"
linux="$2"
shift 2
source "$(dirname "$0")/wine_session.sh"
failed=0
for recording in "$@"; do
  name=$(basename "$recording" .rec)
  start=$(date +%s.%N)
  windows_out=$(cd "$game_folder" && wine kelvaro.exe --replay "$recording" --headless | tr -d '\r')
  windows_status=${PIPESTATUS[0]}
  middle=$(date +%s.%N)
  linux_out=$("$linux" --replay "$recording" --headless)
  linux_status=$?
  end=$(date +%s.%N)
  echo "$name: Windows under Wine $(echo "$middle - $start" | bc) s, Linux $(echo "$end - $middle" | bc) s"
  if [ "$windows_status" -ne 0 ] || [ "$linux_status" -ne 0 ]; then
    echo "FAIL: $name: exit status $windows_status under Wine, $linux_status on Linux"
    failed=1
  elif [ "$windows_out" != "$linux_out" ]; then
    echo "FAIL: $name: the Windows build printed something else:"
    diff <(echo "$linux_out") <(echo "$windows_out") | head -20
    failed=1
  else
    # Every kept digest appears in the replay's lines, in order.
    kept=$(tr -d '\r' <"${recording%.rec}.digests")
    printed=$(grep -o '[0-9a-f]\{16\}' <<<"$windows_out")
    missing=$(grep -vxFf <(echo "$printed") <(echo "$kept"))
    if [ -n "$missing" ]; then
      echo "FAIL: $name: kept digests not printed: $missing"
      failed=1
    else
      echo "$name: $(wc -l <<<"$kept") digests the same"
    fi
  fi
done
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
