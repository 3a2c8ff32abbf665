# Printing from the pager with a printer command that takes its time: the screen goes on
# answering keys while the printout waits in the command, the printout comes whole once
# the command goes on, and the program's end does not wait for a command that never does.
source "$(dirname "$0")/lib.sh"

work="$E2E_DIR/work"
mkdir -p "$work"
cp "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" "$KESTRIAD_BUILD/sample/bbs.dat" "$work/"
program="$KESTRIAD_BUILD/kestriad"
printout="$E2E_DIR/printout"

# A printer that prints only once the test lets it (the file go), noting its pid.
cat >"$E2E_DIR/printer.sh" <<SCRIPT
echo \$\$ >$E2E_DIR/printer.pid
while [ ! -e $E2E_DIR/go ]; do sleep 0.05; done
cat >$printout.part && mv $printout.part $printout
SCRIPT

start_terminal
run_in_pane "cd $work && KESTRIAD=DEBUG/Q KESTRIAD_PRINTER=\"|sh $E2E_DIR/printer.sh\" $program"
wait_for_text 'Complete List'
send_keys Enter
wait_for_text 'ESC - exit viewer'
first_page=$(row_text 1)
send_keys F2 NPage
for _ in $(seq 200); do [ "$(row_text 1)" != "$first_page" ] && break; sleep 0.05; done
[ "$(row_text 1)" != "$first_page" ] || fail "Page Down after F2 did not change the screen"
for _ in $(seq 200); do [ -s "$E2E_DIR/printer.pid" ] && break; sleep 0.05; done
[ -s "$E2E_DIR/printer.pid" ] || fail "the printer command did not start"
[ ! -e "$printout" ] || fail "the printout came before the printer was let go on"

touch "$E2E_DIR/go"
for _ in $(seq 200); do [ -e "$printout" ] && break; sleep 0.05; done
[ -e "$printout" ] || fail "no printout"
head -c 61 "$printout" | grep -qF 'Kestriad (c) 1996 Corvid Lane Software - all rights reserved.' ||
  fail "the printout does not open with the notice"
[ "$(tail -c 1 "$printout" | od -An -tx1 | tr -d ' ')" = 0c ] || fail "the printout does not end with its form feed"

# A printer that never goes on: the run still ends, and leaves the command to itself.
rm -f "$E2E_DIR/go" "$E2E_DIR/printer.pid" "$printout"
send_keys F2 Escape
wait_for_text 'Complete List'
for _ in $(seq 200); do [ -s "$E2E_DIR/printer.pid" ] && break; sleep 0.05; done
send_keys Left Enter
expect_equal "$(wait_for_status)" 0 "status at the end with a printout still waiting"
kill -0 "$(cat "$E2E_DIR/printer.pid")" || fail "the printer command did not outlive the run"
kill "$(cat "$E2E_DIR/printer.pid")"
echo "printing: ok"
