# A damaged or a missing article data file ends the run at once with its status, the
# message (where there is one) readable above the prompt and the terminal as it was.
source "$(dirname "$0")/lib.sh"

sample="$KESTRIAD_BUILD/sample"
work="$E2E_DIR/work"
mkdir -p "$work"
cp "$sample/bbs.dat" "$work/"

start_terminal

# One content byte changed: the checksum no longer holds.
sed '2s/./#/' "$sample/KESTRIAD.DAT" >"$work/KESTRIAD.DAT"
run_in_pane "cd $work && $KESTRIAD_BUILD/kestriad"
expect_equal "$(wait_for_status)" 255 "status for a damaged file"
expect_terminal_restored
expect_equal "$(row_text 1)" "The KESTRIAD.DAT you have has become corrupted!" "the message"

# Debug mode skips the check; without any file the article index cannot be loaded.
rm "$work/KESTRIAD.DAT"
run_in_pane "cd $work && KESTRIAD=DEBUG $KESTRIAD_BUILD/kestriad"
expect_equal "$(wait_for_status)" 1 "status for a missing file in debug mode"
expect_terminal_restored
expect_equal "$(row_text 1)" "Error loading KESTRIAD.DAT" "the message in debug mode"

# Outside debug mode the check finds it missing first, and the screen shows nothing
# (the line on standard error that tells why is test_shell_options's).
run_in_pane "cd $work && $KESTRIAD_BUILD/kestriad 2>/dev/null"
expect_equal "$(wait_for_status)" 1 "status for a missing file"
expect_terminal_restored
expect_equal "$(row_text 1)" '$' "nothing but the prompt"
echo "data file faults: ok"
