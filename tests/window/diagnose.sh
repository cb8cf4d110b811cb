# Sourced by the program tests: what a stuck program was doing, for the test's output.
# $1: the pid of the `timeout` that runs the program.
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
