# Sourced by the tests that run the real program on the X display of the test runner. They set
# `pid` to the `timeout` that runs the program.

# The line of the window tree for the top-level window with exactly this name (id, name and
# geometry), and its id alone.
find_window_line() {
  xwininfo -root -tree | awk -v name="\"$1\":" 'index($0, name) { print $1, $0; exit }'
}
find_window() {
  local line
  line=$(find_window_line "$1")
  echo "${line%% *}"
}

# Waits for the window's line; start-up under a sanitizer build on a busy machine can take many
# seconds.
wait_for_window() {
  for _ in $(seq 400); do
    found=$(find_window_line "$1")
    if [ -n "$found" ]; then echo "$found"; return 0; fi
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; return 1; }
    sleep 0.1
  done
  return 1
}

# Waits until the window is mapped and viewable. The game names its window before it shows it
# (a GL start on a CPU rasteriser under the sanitizers takes seconds), and focus or keys sent to
# a window not yet shown go nowhere.
wait_until_viewable() {
  for _ in $(seq 400); do
    xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; return 1; }
    sleep 0.1
  done
  echo "the window $1 never showed" >&2
  return 1
}

# The newest screenshot in the caller's $shot_folder.
newest_shot() { ls "$shot_folder"/zelvor*.bmp 2>/dev/null | sort -V | tail -n 1; }
# Presses P with the caller's `press` and echoes the screenshot it wrote; fails if no new file
# appeared within two seconds.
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

# Ends the program with SIGTERM, as closing it would, and fails the test (with the caller's
# `fail`) unless it ended with status 0 (`timeout` passes the program's status on).
end_program_expecting_success() {
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "exit code $status"
}

# What a stuck program was doing, for the test's output. $1: the pid of its `timeout`.
show_program_state() {
  local program_pid
  program_pid=$(pgrep -P "$1" | head -n 1)
  [ -n "$program_pid" ] || return 0
  echo "--- the program (pid $program_pid) waits in: $(cat /proc/"$program_pid"/wchan 2>/dev/null)"
  if command -v gdb >/dev/null; then
    timeout 30 gdb -p "$program_pid" -batch -ex "thread apply all bt 20" 2>/dev/null |
      grep -E '^(#|Thread)' | head -60
  fi
  echo "--- windows on the display:"
  xwininfo -root -tree | grep -E '^ +0x' | grep -v '(has no name)' | head -20
}
