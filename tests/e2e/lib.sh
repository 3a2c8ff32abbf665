# Helpers for the end-to-end tests: a private tmux server (its own socket, no user
# configuration) with one 80 x 25 pane running a bare bash in a UTF-8 locale with
# TERM=xterm-256color; keys sent to it, text waited for by polling, the screen read with
# and without its colours, and the exit status and terminal modes of each command run.
# Everything goes away when the test ends, however it ends.
set -euo pipefail

: "${KESTRIAD_BUILD:?KESTRIAD_BUILD must name the build directory}"

E2E_DIR=$(mktemp -d)
E2E_SOCKET="kestriad-e2e-$$-$RANDOM"
E2E_PANE=e2e

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  # The pane's processes may still be on their way out; a leftover is not a failure.
  rm -rf "$E2E_DIR" 2>/dev/null || { sleep 0.2; rm -rf "$E2E_DIR" 2>/dev/null; } || true
}
trap e2e_cleanup EXIT

# What LD_PRELOAD must hold to put a test's library into program: a sanitizer runtime
# that the program loads as a library of its own must come first.
preload_for() {
  local program=$1 library=$2 runtime
  runtime=$(ldd "$program" | awk '/libasan\.so/ { print $3 }')
  echo "${runtime:+$runtime }$library"
}

# A program held just after a call of its own (tests/support/preload/park_shim.cpp), for
# a test that must act at that moment. park_at PROGRAM CALL NAME prints the environment
# to run the program with (one park at a time); wait_parked waits until it is held
# there; release_parked PID SIGNAL, after the test has sent the signal, waits until the
# program has taken it (it has left the pending set) and lets the program go on.
park_folder="$E2E_DIR/park"
park_at() {
  rm -rf "$park_folder"
  mkdir "$park_folder"
  mkfifo "$park_folder/parked" "$park_folder/released"
  printf '%q ' KESTRIAD_PARK_CALL="$2" KESTRIAD_PARK_NAME="$3" KESTRIAD_PARK_FIFO="$park_folder" \
    LD_PRELOAD="$(preload_for "$1" "$KESTRIAD_BUILD/tests/libkestriad_park_shim.so")"
}
wait_parked() {
  timeout 120 cat "$park_folder/parked" >/dev/null || fail "the program never came to $1"
}
release_parked() {
  local pid=$1 bit=$((1 << ($(kill -l "$2") - 1))) pending
  while pending=$(awk '/^ShdPnd:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) &&
    [ -n "$pending" ] && ((16#$pending & bit)); do
    sleep 0.01
  done
  echo >"$park_folder/released"
}

screen_text() { e2e_tmux capture-pane -p -t "$E2E_PANE"; }
screen_colours() { e2e_tmux capture-pane -e -p -t "$E2E_PANE"; }
# One row of the pane (1-based), as text or with its SGR sequences.
row_text() { screen_text | sed -n "${1}p"; }
row_colours() { screen_colours | sed -n "${1}p"; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- the pane:" >&2
  screen_colours | cat -v >&2 || true
  exit 1
}

# Waits until the pane's text matches the extended regular expression, or fails.
wait_for_text() {
  local pattern=$1 seconds=${2:-10} tries
  tries=$((seconds * 20))
  while ((tries-- > 0)); do
    screen_text | grep -Eq -- "$pattern" && return 0
    sleep 0.05
  done
  fail "no text matching '$pattern' within ${seconds}s"
}

# TERM is xterm-256color unless E2E_TERM names another. A command given runs the shell:
# another terminal inside the pane, say.
start_terminal() {
  e2e_tmux new-session -d -x 80 -y 25 -s "$E2E_PANE" \
    env -i PATH="$PATH" HOME="$E2E_DIR" HISTFILE=/dev/null TERM="${E2E_TERM:-xterm-256color}" LANG=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    PS1='$ ' "$@" bash --norc --noprofile
  wait_for_text '^\$'
}

send_keys() { e2e_tmux send-keys -t "$E2E_PANE" "$@"; }

# Runs a command line (no single quotes in it) in the pane on a cleared screen, noting
# the terminal modes before and after it and its exit status. It runs in a bash of its
# own, since the interactive one drops the rest of a line whose command SIGINT ended.
run_in_pane() {
  rm -f "$E2E_DIR/status" "$E2E_DIR/modes.before" "$E2E_DIR/modes.after"
  send_keys -l "clear; stty -g >$E2E_DIR/modes.before; bash -c '$1; echo \$? >$E2E_DIR/status.new'; stty -g >$E2E_DIR/modes.after; mv $E2E_DIR/status.new $E2E_DIR/status"
  send_keys Enter
}

# Waits for the command of run_in_pane to end and prints its exit status.
wait_for_status() {
  local tries=$((${1:-10} * 20))
  while ((tries-- > 0)); do
    if [ -f "$E2E_DIR/status" ]; then
      cat "$E2E_DIR/status"
      return 0
    fi
    sleep 0.05
  done
  fail "the command did not end"
}

# The terminal is as the command found it: the same modes, the normal screen.
expect_terminal_restored() {
  cmp -s "$E2E_DIR/modes.before" "$E2E_DIR/modes.after" ||
    fail "terminal modes changed: $(cat "$E2E_DIR/modes.before") -> $(cat "$E2E_DIR/modes.after")"
  [ "$(e2e_tmux display -p -t "$E2E_PANE" '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
}

# A pane's cells, for holding two terminals against each other: each row's text, then
# each row's colours as VGA values. The key prompt's end bars turn every 10 ms, so two
# screens caught a moment apart may show different frames of it: its ends are one mark.
cells() {
  e2e_tmux capture-pane -e -p -N -t "$1" | "$KESTRIAD_BUILD/tests/screen_cells" |
    sed -E 's#(│|/|─|\\)(···Press a key···)(│|/|─|\\)#*\2*#'
}

# Whether the two panes come to show the same cells within about TENTHS tenths of a second.
cells_settle() {  # pane, pane, tenths
  for _ in $(seq "$3"); do
    [ "$(cells "$1")" = "$(cells "$2")" ] && return 0
    sleep 0.1
  done
  return 1
}

# The two panes settle to the same cells within a few seconds, or the test fails
# showing how they differ.
same_cells() {  # pane, pane, what is compared
  cells_settle "$1" "$2" 50 && return 0
  diff <(cells "$1") <(cells "$2") >&2 || true
  fail "$3: the panes $1 and $2 show different cells"
}

expect_equal() {
  [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"
}

# The row holds this text in these colours (SGR parameters as tmux writes them).
expect_row_colours() {
  local row=$1 parameters=$2 text=$3
  row_colours "$row" | grep -qF -- $'\e['"${parameters}m${text}" ||
    fail "row $row lacks '$text' in colours $parameters"
}

# The BBS Searcher of the sample files: the sample's article and record files copied
# into a folder of the test's own (named in $work), Kestriad started there in the
# terminal, and the searcher opened from its menu.
open_sample_searcher() {
  local sample="$KESTRIAD_BUILD/sample" file
  for file in KESTRIAD.DAT bbs.dat; do
    [ -f "$sample/$file" ] || fail "the build has no $sample/$file"
  done
  work="$E2E_DIR/work"
  mkdir -p "$work"
  cp "$sample/KESTRIAD.DAT" "$sample/bbs.dat" "$work/"
  start_terminal
  run_in_pane "cd $work && KESTRIAD=DEBUG/Q $KESTRIAD_BUILD/kestriad"
  wait_for_text 'BBS Finder'
  send_keys Up Enter
  wait_for_text 'BBS Searcher v1\.91'
}

# Waits for the results.txt that FIND writes in $work to end with its flags key.
wait_for_report() {
  for _ in $(seq 100); do grep -qs '^Flags Key:' "$work/results.txt" && return 0; sleep 0.1; done
  fail "no finished results.txt"
}

# From FIND, QUIT the searcher and then Exit from the menu (left of Kestriad on the
# ring): the run ends with status 0.
quit_searcher() {
  send_keys Down Enter
  wait_for_text 'BBS Finder'
  send_keys Left Enter
  expect_equal "$(wait_for_status)" 0 "exit status"
}
