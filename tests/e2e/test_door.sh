# The door as a BBS caller meets it: a test BBS on 127.0.0.1 starts kestriad --door for
# each caller, who is Debian's telnet in a terminal that shows code page 437 in UTF-8
# (the tests' own cp437_terminal), in a tmux pane of its own. The caller's screen equals
# the local program's, cell by cell, for the same keys: the menus, a pull-down move, an
# article and its next page, a typed advertisement, a search with its card, the closing
# advertisement; the door then clears the caller's screen. Then: two callers at once on
# two nodes, each with their own results; a second door on a busy node refused; a
# caller who hangs up mid-search ends the door within a second; an idle caller, a
# caller whose time is up and a plain-text caller are told and ended; a drop file that
# cannot be used, a fatal data-file error, a drop file of a local connection; --stdio
# on a terminal, and behind an inetd with telnet's own Enter.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8

sample="$KESTRIAD_BUILD/sample"
work="$E2E_DIR/work"
bbs="$E2E_DIR/bbs"
state="$E2E_DIR/state"
nodes="$state/kestriad/nodes"
mkdir -p "$work" "$bbs" "$state"
cp "$sample/KESTRIAD.DAT" "$sample/bbs.dat" "$work/"
kestriad="$KESTRIAD_BUILD/kestriad"

# The test BBS, started in the data folder; it goes when the test ends. Its callers
# have MINUTES left (60 unless set) on an ANSI terminal (EMULATION 1 unless set).
start_bbs() {
  local folder=$1
  shift
  start_host "$folder" "$folder" "${MINUTES:-60}" "${EMULATION:-1}" "$kestriad" "$@"
}
# The same host as an inetd: each caller's connection is the standard input and output
# of kestriad --stdio.
start_inetd() {
  local folder=$1
  shift
  start_host "$folder" --stdio "$folder" "$kestriad" "$@"
}
start_host() {
  local folder=$1
  shift
  mkdir -p "$folder"
  (cd "$work" && XDG_STATE_HOME="$state" KESTRIAD=/Q exec env "${host_env[@]}" \
    "$KESTRIAD_BUILD/tests/door_host" "$@") &
  bbs_pids+=($!)
  for _ in $(seq 100); do [ -s "$folder/port" ] && return 0; sleep 0.05; done
  fail "the test BBS did not start"
}
bbs_pids=()
host_env=()  # more of the environment for the next host and its doors
trap 'kill "${bbs_pids[@]}" 2>/dev/null || true; e2e_cleanup' EXIT

# Runs a door with no caller (standard input empty) in the folder: sets drawn (what it
# sent the caller), status and complaint (its standard error).
run_unattended() {
  local folder=$1
  shift
  set +e
  drawn=$(cd "$folder" && XDG_STATE_HOME="$state" "$kestriad" "$@" </dev/null 2>"$E2E_DIR/complaint")
  status=$?
  set -e
  complaint=$(cat "$E2E_DIR/complaint")
}

# A caller: telnet on a code page 437 terminal in a pane of its own. Telnet's farewell
# on standard error would land over the door's last line; a pause stays behind telnet,
# so the pane stays.
cp437_terminal="$KESTRIAD_BUILD/tests/cp437_terminal"
start_caller() {
  local name=$1 folder=$2
  e2e_tmux new-session -d -x 80 -y 25 -s "$name" \
    env -i PATH="$PATH" TERM=tmux-256color LANG=C.UTF-8 \
    "$cp437_terminal" sh -c "telnet 127.0.0.1 $(cat "$folder/port") 2>/dev/null; exec sleep 600"
}
# Runs a helper of lib.sh on another pane.
on() {
  local E2E_PANE=$1
  shift
  "$@"
}
both() {
  send_keys "$@"
  on caller send_keys "$@"
}
wait_both() {
  wait_for_text "$1" 20
  on caller wait_for_text "$1" 20
}
# The caller's screen settles to the local one's cells, or the test fails.
same_screens() { same_cells e2e caller "$1"; }
# The stars are placed from the clock's second a run starts in: the local run and the
# door see one fixed second (a preloaded clock), however long each takes to start.
fixed_clock=(KESTRIAD_FIXED_TIME="$(date +%s)"
  LD_PRELOAD="$(preload_for "$kestriad" "$KESTRIAD_BUILD/tests/libkestriad_fixed_clock_shim.so")")
start_pair() {
  run_in_pane "cd $work && KESTRIAD=/Q $(printf '%q ' "${fixed_clock[@]}")$kestriad"
  start_caller caller "$bbs"
  wait_both '^  Please distribute this program!'
  both x
  wait_both 'Complete List'
  same_screens "the menu after the intro"
}

E2E_TERM=tmux-256color start_terminal
host_env=("${fixed_clock[@]}")
start_bbs "$bbs"
host_env=()
start_pair
node=$(ls "$bbs" | grep -c '^node-')
door_pid=$(cat "$bbs/node-$node/pid")

send_keys Down
on caller send_keys Down
same_screens "a pull-down move"
both Up Enter
wait_both 'UP/DOWN - move page'
same_screens "an article"
both NPage
sleep 0.3
same_screens "the article's next page"
both Escape
wait_both 'Complete List'
both Right Enter
wait_both 'Press a key'
same_screens "a typed advertisement"
both x
wait_both 'Kestriad Opportunities'
both Left
wait_both 'Complete List'
both Down Down Down Down Enter
wait_both 'BBS Searcher v1\.91'
same_screens "the search screen"
both Up Up Enter
wait_both 'PAGE-DOWN to view another page'
same_screens "the result list"
both Enter
wait_both 'Max Baud:'
same_screens "a detail card"
both x Escape
wait_both 'BBS Searcher v1\.91'
both Down Enter
wait_both 'BBS Finder'
both Left Enter
wait_both 'Press a key'
same_screens "the closing advertisement"

# The local program ends on its closing line; the door clears the caller's screen in
# reset colours, ends with status 0 and leaves its files in the node's folder.
both x
expect_equal "$(wait_for_status 20)" 0 "local exit status"
for _ in $(seq 100); do [ -f "$bbs/node-$node/status" ] && break; sleep 0.05; done
expect_equal "$(cat "$bbs/node-$node/status" 2>/dev/null)" 0 "door exit status"
kill -0 "$door_pid" 2>/dev/null && fail "the door is still running"
# The BBS greets the caller again after the door's last bytes, over the same connection.
on caller wait_for_text 'Back at the Test BBS\.'
cells caller | grep -q '[▐·]' && fail "the door left its screen on the caller's"
cells caller | sed -n '26,50p' | grep -qv '^\([.7]0 \)*$' && fail "the door left colours on the caller's screen"
[ -f "$nodes/$node/debug.dat" ] || fail "the door wrote no debug.dat in its node folder"
[ -e "$nodes/$node/temp.002" ] && fail "the door left temp.002 behind"
e2e_tmux kill-session -t caller
echo "door: the caller's screens equal the local ones"

# Two callers at once, on nodes of their own, each writing a report to RESULTS.TXT: one
# with no preferences, one requiring adult access. Each node holds its own report.
search_to_file() {  # pane, keys for the options
  local pane=$1
  shift
  on "$pane" wait_for_text '^  Please distribute this program!'
  on "$pane" send_keys x
  on "$pane" wait_for_text 'Complete List'
  on "$pane" send_keys Down Down Down Down Enter
  on "$pane" wait_for_text 'BBS Searcher v1\.91'
  # Report To is item 8, three up from the first (the list wraps); two steps to a file.
  on "$pane" send_keys "$@" Up Up Up Enter Enter Down Enter
}
first=$((node + 1))
second=$((node + 2))
start_caller one "$bbs"
on one wait_for_text '^  Please distribute this program!'
start_caller two "$bbs"
search_to_file one
search_to_file two Down Enter Up
for n in "$first" "$second"; do
  for _ in $(seq 100); do [ -s "$nodes/$n/results.txt" ] && break; sleep 0.05; done
  [ -s "$nodes/$n/results.txt" ] || fail "node $n wrote no results.txt"
done
cmp -s "$nodes/$first/results.txt" "$nodes/$second/results.txt" &&
  fail "the two callers' reports are the same"
[ -e "$work/results.txt" ] && fail "a report went into the data folder"

# A second door on a node that is in use refuses, with a line for the sysop.
run_unattended "$work" --stdio --node "$first"
expect_equal "$status" 2 "status of a door on a busy node"
grep -q "node $first is in use by another door" <<<"$complaint" || fail "no clear refusal: $complaint"
grep -q 'Kestriad cannot open on this node just now' <<<"$drawn" || fail "the caller was not told: $drawn"

# A caller who hangs up mid-search: the door ends within a second, nothing left running.
pid_two=$(cat "$bbs/node-$second/pid")
on two wait_for_text 'BBS Searcher v1\.91'
e2e_tmux kill-session -t two
for _ in $(seq 20); do [ -f "$bbs/node-$second/status" ] && break; sleep 0.05; done
[ -f "$bbs/node-$second/status" ] || fail "the door of a caller who hung up did not end within a second"
kill -0 "$pid_two" 2>/dev/null && fail "the door of a caller who hung up is still running"
e2e_tmux kill-session -t one
echo "door: two nodes at once, a busy node and a hang-up"

# An idle caller is told and ended after the idle time (three seconds here).
start_bbs "$E2E_DIR/idle" --idle 0.05
start_caller idle "$E2E_DIR/idle"
on idle wait_for_text '^  Please distribute this program!'
on idle send_keys x
started=$(date +%s)
on idle wait_for_text 'No key for a long while, so Kestriad closes now' 10
elapsed=$(($(date +%s) - started))
((elapsed >= 2)) || fail "the idle caller was ended after ${elapsed}s, before the idle time"
for _ in $(seq 40); do [ -f "$E2E_DIR/idle/node-1/status" ] && break; sleep 0.05; done
expect_equal "$(cat "$E2E_DIR/idle/node-1/status" 2>/dev/null)" 0 "idle door exit status"
echo "door: idle caller ended"

# A caller whose time is up is told so at once; a plain-text caller is told that the
# guide needs ANSI, and gets no escape sequence.
MINUTES=0 start_bbs "$E2E_DIR/late"
start_caller late "$E2E_DIR/late"
on late wait_for_text '^Your time on the BBS is up, so Kestriad closes now'
EMULATION=0 start_bbs "$E2E_DIR/plain"
start_caller plain "$E2E_DIR/plain"
on plain wait_for_text '^Kestriad is a full-screen guide in ANSI colour'
for folder in late plain; do
  for _ in $(seq 40); do [ -f "$E2E_DIR/$folder/node-1/status" ] && break; sleep 0.05; done
  expect_equal "$(cat "$E2E_DIR/$folder/node-1/status" 2>/dev/null)" 0 "status of the $folder door"
done
cells plain | grep -q '[▐·]' && fail "the plain-text caller was sent the screen"
echo "door: time up and plain text"

# A drop file that cannot be used: one line on standard error, status 2, nothing drawn.
# Among them, handles that are no connection of the kind their type names: a regular
# file (left as it was), /dev/null and the door's own standard output.
printf '2\r\n' >"$E2E_DIR/short.sys"
drop_file_naming() {  # type, handle
  printf '%s\r\n%s\r\n115200\r\nTest BBS 1.0\r\n1\r\nAda Caller\r\nada\r\n100\r\n60\r\n1\r\n5\r\n' \
    "$1" "$2" >"$E2E_DIR/handle-$1-$2.sys"
  echo "$E2E_DIR/handle-$1-$2.sys"
}
: >"$E2E_DIR/a-file"
exec 3<>"$E2E_DIR/a-file" 4<>/dev/null
while IFS='|' read -r drop expected; do
  run_unattended "$work" --door "$drop"
  expect_equal "$status" 2 "status of a door with $drop"
  expect_equal "$drawn" "" "what a door with $drop drew"
  expect_equal "$(wc -l <<<"$complaint")" 1 "lines of the complaint about $drop"
  grep -qF "kestriad: $drop: $expected" <<<"$complaint" || fail "no clear line for $drop: $complaint"
done <<EOF2
$E2E_DIR/short.sys|has 1 lines; a DOOR32.SYS drop file has 11
$(drop_file_naming 2 3)|line 2 names handle 3, which is a regular file, not the caller's telnet socket
$(drop_file_naming 1 3)|line 2 names handle 3, which is a regular file, not the caller's serial line
$(drop_file_naming 2 4)|line 2 names handle 4, which is a device that is no terminal, not the caller's telnet socket
$(drop_file_naming 1 4)|line 2 names handle 4, which is a device that is no terminal, not the caller's serial line
$(drop_file_naming 2 1)|line 2 names handle 1, which is a pipe, not the caller's telnet socket
$(drop_file_naming 1 1)|line 2 names handle 1, which is a pipe, not the caller's serial line
EOF2
exec 3>&- 4>&-
[ -s "$E2E_DIR/a-file" ] && fail "the door wrote into a regular file named as its connection"

# A fatal data-file error in a door ends with the local program's status; the message
# goes to the sysop on standard error, and nothing to the caller.
mkdir -p "$E2E_DIR/corrupt"
printf '12345\nnot the sum\n' >"$E2E_DIR/corrupt/KESTRIAD.DAT"
run_unattended "$E2E_DIR/corrupt" --stdio --node 11
expect_equal "$status" 255 "status of a door with a corrupted KESTRIAD.DAT"
expect_equal "$drawn" "" "what a door with a corrupted KESTRIAD.DAT sent its caller"
grep -q 'The KESTRIAD.DAT you have has become corrupted!' <<<"$complaint" ||
  fail "the sysop was not told: $complaint"

# A drop file of a local connection runs the program at the console, as without one.
printf '0\r\n0\r\n0\r\nBBS\r\n1\r\nSysop\r\nsysop\r\n100\r\n60\r\n1\r\n1\r\n' >"$E2E_DIR/local.sys"
run_in_pane "cd $work && KESTRIAD=/Q $kestriad --door $E2E_DIR/local.sys"
wait_for_text '^  Please distribute this program!'
send_keys x
wait_for_text 'Complete List'
screen_colours | grep -q $'\e\[38;5;' || fail "a local drop file did not run on the terminal's colours"
send_keys Left Enter
wait_for_text 'Press a key'
send_keys x
expect_equal "$(wait_for_status 20)" 0 "exit status with a local drop file"
screen_text | grep -q 'Thanks!' || fail "a local drop file did not leave the closing line"
echo "door: fatal data error and a local drop file"

# --stdio: the connection is standard input and output (here a code page 437 terminal).
run_in_pane "cd $work && XDG_STATE_HOME=$state KESTRIAD=/Q $cp437_terminal $kestriad --stdio --node 9"
wait_for_text '^  Please distribute this program!'
send_keys x
wait_for_text 'Complete List'
send_keys Left Enter
wait_for_text 'Press a key'
send_keys x
expect_equal "$(wait_for_status 20)" 0 "exit status of --stdio"
expect_terminal_restored
cells e2e | grep -q '[▐·]' && fail "--stdio left its screen behind"
echo "door: --stdio ok"

# --stdio behind an inetd, the caller Debian's telnet: the door asks for character
# mode, so a key goes as it is typed, and each Enter (CR NUL from telnet) is one step.
start_inetd "$E2E_DIR/inetd"
start_caller inetd "$E2E_DIR/inetd"
on inetd wait_for_text '^  Please distribute this program!'
on inetd send_keys x
on inetd wait_for_text 'Complete List'
on inetd send_keys Down Down Down Down Enter
on inetd wait_for_text 'BBS Searcher v1\.91'
on inetd send_keys Enter Enter Down
on inetd wait_for_text 'Require your target BBS to have adult access\.'
on inetd screen_text | grep -q 'Minimum Baud    : 9600' || on inetd fail "two Enters did not step the speed twice"
e2e_tmux kill-session -t inetd
for _ in $(seq 40); do [ -f "$E2E_DIR/inetd/node-1/status" ] && break; sleep 0.05; done
expect_equal "$(cat "$E2E_DIR/inetd/node-1/status" 2>/dev/null)" "signal 1" "status of --stdio after a hang-up"
echo "door: --stdio behind an inetd"
