# The program in GNU screen shows the same cells, text and colours, as in tmux: two runs
# side by side get the same keys, one in a tmux pane, the other in GNU screen (its own
# socket folder, no configuration but ours) that itself runs in a tmux pane, so that
# tmux reads what screen draws. Walked twice: with TERM=screen, which screen sets (eight
# colours, bold for bright), and with screen-256color. Screen's session goes with its pane.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

command -v screen >/dev/null || fail "GNU screen (Debian's screen) is not installed"
kestriad="$KESTRIAD_BUILD/kestriad"
sockets="$E2E_DIR/sockets"
session="kestriad-e2e-$$"
mkdir -m 700 "$sockets"
# A hang-up ends the session rather than detaching it, so nothing outlives its pane.
printf 'startup_message off\nautodetach off\n' >"$E2E_DIR/screenrc"
gnu_screen() { SCREENDIR="$sockets" screen "$@"; }
screen_pid=""
# Quits the session, however the test ends, and waits a while for it to be gone.
end_screen() {
  gnu_screen -S "$session" -X quit >/dev/null 2>&1 || true
  e2e_cleanup
  [ -n "$screen_pid" ] || return 0
  for _ in $(seq 40); do
    kill -0 "$screen_pid" 2>/dev/null || return 0
    sleep 0.05
  done
}
trap end_screen EXIT

# Each side has its own data folder, and its own place for the pane helpers' files.
for side in tmux screen; do
  mkdir -p "$E2E_DIR/$side/work"
  cp "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" "$KESTRIAD_BUILD/sample/bbs.dat" "$E2E_DIR/$side/work/"
done
in_tmux() { E2E_DIR="$E2E_DIR/tmux" "$@"; }
in_screen() { E2E_PANE=screen E2E_DIR="$E2E_DIR/screen" "$@"; }

in_tmux start_terminal
E2E_TERM=tmux-256color in_screen start_terminal env SCREENDIR="$sockets" SYSSCREENRC=/dev/null \
  screen -c "$E2E_DIR/screenrc" -S "$session"
# Its session is listed as PID.NAME, the pid being the process that keeps it.
screen_pid=$(gnu_screen -ls "$session" | grep -o "[0-9]*\.$session" | cut -d. -f1) || true
[ -n "$screen_pid" ] || fail "GNU screen holds no session $session"

both() {
  send_keys "$@"
  in_screen send_keys "$@"
}
wait_both() {
  wait_for_text "$1" 20
  in_screen wait_for_text "$1" 20
}
# Keys to both; each pane is waited for until it has changed and shows the text, then
# the two are held against each other.
step() {
  local what=$1 pattern=$2 before_tmux before_screen
  shift 2
  before_tmux=$(cells e2e)
  before_screen=$(cells screen)
  both "$@"
  for _ in $(seq 100); do
    [ "$(cells e2e)" != "$before_tmux" ] && [ "$(cells screen)" != "$before_screen" ] && break
    sleep 0.05
  done
  [ "$(cells e2e)" != "$before_tmux" ] || fail "$what: the keys changed nothing in tmux"
  [ "$(cells screen)" != "$before_screen" ] || in_screen fail "$what: the keys changed nothing in GNU screen"
  wait_both "$pattern"
  same_cells e2e screen "$what"
}
# The rows of a pane's cells that are not blank in grey on black.
lines_left() { cells "$1" | grep -Ev '^ *$|^(\.0 )*$'; }
# From the menu, or from the closing advertisement already open: its key ends both runs,
# with status 0.
leave_both() {
  if ! screen_text | grep -q 'Press a key'; then
    both Left Enter
    wait_both 'Press a key'
  fi
  both x
  expect_equal "$(in_tmux wait_for_status 20)" 0 "exit status in tmux"
  expect_equal "$(in_screen wait_for_status 20)" 0 "exit status in GNU screen"
}
# The stars are placed from the clock's second a run starts in: both runs see one fixed
# second (a preloaded clock), however long each takes to start.
fixed_clock="KESTRIAD_FIXED_TIME=$(date +%s) LD_PRELOAD=$(printf '%q' \
  "$(preload_for "$kestriad" "$KESTRIAD_BUILD/tests/libkestriad_fixed_clock_shim.so")")"
start_pair() {
  local term=$1
  in_tmux run_in_pane "cd $E2E_DIR/tmux/work && KESTRIAD=/Q $fixed_clock $kestriad"
  in_screen run_in_pane "cd $E2E_DIR/screen/work && TERM=$term KESTRIAD=/Q $fixed_clock $kestriad"
  wait_both '^  Please distribute this program!'
  # The intro's colours run through the palette, each run at its own pace, until a
  # key: its text alone is held against tmux's.
  for _ in $(seq 50); do
    [ "$(screen_text)" = "$(in_screen screen_text)" ] && break
    sleep 0.1
  done
  [ "$(screen_text)" = "$(in_screen screen_text)" ] || fail "the intro: GNU screen shows other text"
  both x
  wait_both 'Complete List'
  same_cells e2e screen "the menu after the intro"
}

for term in screen screen-256color; do
  start_pair "$term"
  step "$term: a pull-down move" 'Complete List' Down
  step "$term: the next menu's pull-down" 'Kestriad Opportunities' Right
  step "$term: a typed advertisement" 'Press a key' Enter
  step "$term: the pull-down again" 'Kestriad Opportunities' x
  step "$term: back to the first pull-down" 'Complete List' Left
  step "$term: an article" 'UP/DOWN - move page' Enter
  step "$term: the article's next page" 'UP/DOWN - move page' NPage
  step "$term: the menu again" 'Complete List' Escape
  # The search screen shows the clock's minute: not one that turns while both draw it.
  while [ "$(date +%-S)" -ge 50 ]; do sleep 0.2; done
  step "$term: the search screen" 'BBS Searcher v1\.91' Down Down Down Down Enter
  step "$term: the result list" 'PAGE-DOWN to view another page' Up Up Enter
  step "$term: a detail card" 'Max Baud:' Enter
  step "$term: the search screen again" 'BBS Searcher v1\.91' x Escape
  step "$term: the last pull-down item" 'BBS Finder' Down Enter
  step "$term: the closing advertisement" 'Press a key' Left Enter
  leave_both
  # What the run leaves: the same rows, closing line and prompt. Screen keeps no
  # alternate screen unless told to (altscreen), so they are at its foot, not its top.
  for _ in $(seq 50); do
    [ "$(lines_left e2e)" = "$(lines_left screen)" ] && break
    sleep 0.1
  done
  [ "$(lines_left e2e)" = "$(lines_left screen)" ] ||
    fail "$term: the run leaves other rows in GNU screen: $(diff <(lines_left e2e) <(lines_left screen))"
  lines_left screen | grep -q '^Kestriad 1\.0 (c) 1996 .* Thanks!' || fail "$term: no closing line left"
  echo "GNU screen with TERM=$term: the same cells as tmux"
done

# With its pane gone, screen's session ends too.
e2e_tmux kill-session -t screen
for _ in $(seq 100); do
  kill -0 "$screen_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$screen_pid" 2>/dev/null && fail "screen's session outlived its pane"
gnu_screen -ls "$session" 2>/dev/null | grep -q "$session" && fail "screen's session is still listed"
echo "GNU screen: ok"
