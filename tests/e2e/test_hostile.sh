# The real program against a hostile or unlucky folder and terminal: the four leaving
# signals on several screens, links planted at every file it writes, a printer command
# that never ends, /dev/zero and a FIFO as bbs.dat, long work cut short by SIGTERM, a
# terminal that cannot place the cursor, one without colours, and a full disk.
source "$(dirname "$0")/lib.sh"

sample="$KESTRIAD_BUILD/sample"
work="$E2E_DIR/work"
mkdir -p "$work"
cp "$sample/KESTRIAD.DAT" "$sample/bbs.dat" "$work/"
program="$KESTRIAD_BUILD/kestriad"

# The pid of the program the pane runs (under the bash of run_in_pane).
program_pid() {
  local pane_pid shell pid
  pane_pid=$(e2e_tmux display -p -t "$E2E_PANE" '#{pane_pid}')
  for _ in $(seq 100); do
    for shell in $(pgrep -P "$pane_pid"); do
      pid=$(pgrep -P "$shell" -x kestriad || true)
      [ -n "$pid" ] && echo "$pid" && return 0
    done
    sleep 0.05
  done
  fail "no kestriad process under the pane"
}

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Sends the signal and waits for the run to end by it, the terminal given back as it
# was. How long that took is printed, never checked: times belong to the benchmarks.
expect_ended_by() {
  local signal=$1 what=$2 pid start took
  pid=$(program_pid)
  start=$(now_ms)
  kill -s "$signal" "$pid"
  if ((parked)); then
    release_parked "$pid" "$signal"
    parked=0
  fi
  expect_equal "$(wait_for_status)" $((128 + $(kill -l "$signal"))) "status after SIG$signal $what"
  took=$(($(now_ms) - start))
  echo "SIG$signal $what: ended in ${took} ms"
  expect_terminal_restored
}

parked=0  # whether the program is held at a call (wait_parked) for the next signal

no_half_written_files() {
  local left
  left=$(find "$work" -maxdepth 1 -name '.*' ! -name . | head -1)
  [ -z "$left" ] || fail "a half-written file stayed behind: $left"
}

start_terminal

# The leaving signals on four screens: the intro, the menus, the pager, the searcher.
run_in_pane "cd $work && KESTRIAD=/Q $program"
wait_for_text 'Please distribute this program!'
expect_ended_by QUIT "during the intro"
run_in_pane "cd $work && KESTRIAD=DEBUG/Q $program"
wait_for_text 'Complete List'
expect_ended_by INT "on the menus"
run_in_pane "cd $work && KESTRIAD=DEBUG/Q $program"
wait_for_text 'Complete List'
send_keys Enter
wait_for_text 'ESC - exit viewer'
expect_ended_by HUP "in the pager"
run_in_pane "cd $work && KESTRIAD=DEBUG/Q $program"
wait_for_text 'BBS Finder'
send_keys Up Enter
wait_for_text 'BBS Searcher v1\.91'
expect_ended_by TERM "on the search screen"
no_half_written_files

# Links planted at temp.002, results.txt and debug.dat: each is replaced by the file
# written, and the files they point to keep their bytes.
printf 'notes\n' >"$work/notes"
printf 'more notes\n' >"$work/linked"
ln -sf notes "$work/temp.002"
ln -sf notes "$work/results.txt"
ln -f "$work/linked" "$work/debug.dat"
run_in_pane "cd $work && KESTRIAD=DEBUG/Q $program"
wait_for_text 'Complete List'
send_keys Enter
wait_for_text 'ESC - exit viewer'
send_keys Escape
wait_for_text 'Complete List'
[ -L "$work/temp.002" ] && fail "temp.002 is still a link"
grep -q 'COMPLETE\|BBS' "$work/temp.002" || fail "temp.002 does not hold the article"
send_keys Up Enter
wait_for_text 'BBS Searcher v1\.91'
send_keys Down Down Down Down Down Down Down Enter Enter
wait_for_text '^Report To       : RESULTS\.TXT'
send_keys Down Enter
for _ in $(seq 100); do grep -qs '^Flags Key:' "$work/results.txt" && break; sleep 0.1; done
[ -L "$work/results.txt" ] && fail "results.txt is still a link"
grep -qs '^Flags Key:' "$work/results.txt" || fail "no finished results.txt"
expect_equal "$(cat "$work/notes")" "notes" "the file temp.002 and results.txt pointed to"
expect_equal "$(cat "$work/linked")" "more notes" "the file debug.dat was linked to"
expect_equal "$(sed -n 1p "$work/debug.dat" | tr -d '\r')" "Going in:" "debug.dat"
send_keys Down Enter
wait_for_text 'BBS Finder'
send_keys Left Enter
expect_equal "$(wait_for_status)" 0 "status after the planted links"
rm -f "$work/notes" "$work/linked" "$work/results.txt" "$work/debug.dat"

# A printer command that never ends: neither F2 nor SIGTERM waits for it. The command
# starts with SIGPIPE at its default.
cat >"$E2E_DIR/printer.sh" <<EOF
echo \$\$ >$E2E_DIR/printer.pid
grep '^SigIgn:' /proc/\$\$/status | cut -f2 >$E2E_DIR/printer.ignored
exec sleep 20
EOF
run_in_pane "cd $work && KESTRIAD=DEBUG/Q KESTRIAD_PRINTER=\"|sh $E2E_DIR/printer.sh\" $program"
wait_for_text 'Complete List'
send_keys Enter
wait_for_text 'ESC - exit viewer'
send_keys F2
for _ in $(seq 100); do [ -s "$E2E_DIR/printer.ignored" ] && break; sleep 0.05; done
ignored=$(cat "$E2E_DIR/printer.ignored")
(((16#$ignored & (1 << 12)) == 0)) || fail "the printer command started with SIGPIPE ignored ($ignored)"
sleep 0.3
expect_ended_by TERM "while a printer command runs on"
kill "$(cat "$E2E_DIR/printer.pid")" 2>/dev/null || true  # the command the run left behind

# bbs.dat as /dev/zero and as a FIFO: FIND finds nothing, at once.
for kind in zero fifo; do
  rm -f "$work/bbs.dat"
  if [ $kind = zero ]; then ln -s /dev/zero "$work/bbs.dat"; else mkfifo "$work/bbs.dat"; fi
  run_in_pane "cd $work && KESTRIAD=DEBUG/Q $program"
  wait_for_text 'BBS Finder'
  send_keys Up Enter
  wait_for_text 'BBS Searcher v1\.91'
  send_keys Down Down Down Down Down Down Down Down Enter
  wait_for_text 'No BBSs meet that criteria' 3
  expect_ended_by TERM "after FIND over bbs.dat as $kind"
done

# Long work cut short: FIND over 40,000 records, a 60 MB section typed.
rm -f "$work/bbs.dat"
for _ in $(seq 400); do cat "$sample/bbs.dat"; done >"$work/bbs.dat"
run_in_pane "cd $work && KESTRIAD=DEBUG/Q $(park_at "$program" open bbs.dat)$program"
wait_for_text 'BBS Finder'
send_keys Up Enter
wait_for_text 'BBS Searcher v1\.91'
send_keys Down Down Down Down Down Down Down Down Enter
wait_parked "FIND's read of bbs.dat" && parked=1
expect_ended_by TERM "during FIND over $(($(stat -c %s "$work/bbs.dat") / 174)) records"
no_half_written_files
rm -f "$work/debug.dat"
cp "$sample/bbs.dat" "$work/"

{
  printf '0\n@!INTERNET\n'
  head -c 60000000 /dev/zero | tr '\0' 'x' | fold -w 70
  printf '\n@END\n'
} >"$work/KESTRIAD.DAT"
run_in_pane "cd $work && KESTRIAD=DEBUG/Q $(park_at "$program" open .temp.002.)$program"
wait_for_text 'Complete List'
send_keys Left Left Enter
wait_parked "the new temp.002" && parked=1
expect_ended_by TERM "while a 60 MB section is extracted and typed"
no_half_written_files
cp "$sample/KESTRIAD.DAT" "$work/"

# A terminal that cannot place the cursor is refused like an unknown one.
run_in_pane "cd $work && TERM=dumb $program 2>$E2E_DIR/stderr"
expect_equal "$(wait_for_status)" 1 "status under TERM=dumb"
expect_terminal_restored
expect_equal "$(cat "$E2E_DIR/stderr")" "kestriad: this terminal type (TERM) cannot place the cursor" "the refusal"

# A terminal without colours, on the result list (its look is checked by the monochrome
# test).
cp "$sample/bbs.dat" "$work/"
run_in_pane "cd $work && TERM=vt100 KESTRIAD=DEBUG/Q $program"
wait_for_text 'Complete List'
send_keys Up Enter
wait_for_text 'BBS Searcher v1\.91'
send_keys Down Down Down Down Down Down Down Down Enter
wait_for_text '^ *2[ .]'
expect_ended_by TERM "under TERM=vt100"

# A full disk: a small file system holding an earlier report; FIND to RESULTS.TXT with
# no room left keeps it whole, and leaves no part of the new one.
small="$E2E_DIR/small"
mkdir -p "$small"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k tmpfs "$small" 2>/dev/null; then
  trap 'umount "$small" 2>/dev/null || true; e2e_cleanup' EXIT
  cp "$sample/KESTRIAD.DAT" "$sample/bbs.dat" "$small/" 2>/dev/null || true
  if [ -f "$small/KESTRIAD.DAT" ] && [ -f "$small/bbs.dat" ]; then
    printf 'an earlier report\r\n' >"$small/results.txt"
    head -c 1000000 /dev/zero >"$small/filler" 2>/dev/null || true
    run_in_pane "cd $small && KESTRIAD=DEBUG/Q $program"
    wait_for_text 'BBS Finder'
    send_keys Up Enter
    wait_for_text 'BBS Searcher v1\.91'
    send_keys Down Down Down Down Down Down Down Enter Enter
    wait_for_text '^Report To       : RESULTS\.TXT'
    send_keys Down Enter
    sleep 1
    expect_equal "$(cat "$small/results.txt")" $'an earlier report\r' "results.txt on a full disk"
    [ -z "$(find "$small" -maxdepth 1 -name '.*' ! -name .)" ] || fail "a part of a file stayed on the full disk"
    expect_ended_by TERM "on a full disk"
  else
    echo "SKIP full disk: the sample does not fit a 64 KB file system"
  fi
  umount "$small"
  trap e2e_cleanup EXIT
else
  echo "SKIP full disk: no small file system can be mounted here (needs root)"
fi

# /dev/full as the printer: printing fails, the run goes on.
run_in_pane "cd $work && KESTRIAD=DEBUG/Q KESTRIAD_PRINTER=/dev/full $program"
wait_for_text 'Complete List'
send_keys Enter
wait_for_text 'ESC - exit viewer'
send_keys F2 Escape
wait_for_text 'Complete List'
send_keys Left Enter
expect_equal "$(wait_for_status)" 0 "status after printing to /dev/full"
echo "hostile cases: ok"
