# The help screen in a real terminal: its four texts in their colours, left readable
# above the prompt after the program has ended with status 0 and given the terminal back.
source "$(dirname "$0")/lib.sh"

help_rows=(
  "Valid Command-Line parameters for Kestriad"
  ""
  "/?         -  Show this help screen."
  "/Q         -  Quiet mode - turn off all sound."
  "/S         -  Don't unload the ansi driver on exit."
)

start_terminal
run_in_pane "$KESTRIAD_BUILD/kestriad /?"
expect_equal "$(wait_for_status)" 0 "exit status"
expect_terminal_restored
for i in "${!help_rows[@]}"; do
  expect_equal "$(row_text $((i + 1)))" "${help_rows[i]}" "row $((i + 1))"
done
expect_equal "$(row_text 6)" '$' "the prompt after the help rows"
# Light cyan title, light magenta switches, yellow descriptions.
expect_row_colours 1 "38;5;87" "Valid Command-Line parameters for Kestriad"
expect_row_colours 3 "38;5;207" "/?         -  "
expect_row_colours 3 "38;5;227" "Show this help screen."
expect_row_colours 4 "38;5;207" "/Q         -  "
expect_row_colours 4 "38;5;227" "Quiet mode - turn off all sound."
expect_row_colours 5 "38;5;207" "/S         -  "
expect_row_colours 5 "38;5;227" "Don't unload the ansi driver on exit."

# The terminal's own colours when the user asks for them: ANSI 11 (96) and 13 (95).
run_in_pane "KESTRIAD_COLOURS=terminal $KESTRIAD_BUILD/kestriad /?"
expect_equal "$(wait_for_status)" 0 "exit status with KESTRIAD_COLOURS=terminal"
expect_row_colours 1 "96" "Valid Command-Line parameters for Kestriad"
expect_row_colours 3 "95" "/?         -  "
expect_row_colours 3 "93" "Show this help screen."

# Written to a pipe, the rows come as plain text.
expect_equal "$("$KESTRIAD_BUILD/kestriad" '/?')" "$(printf '%s\n' "${help_rows[@]}")" "help written to a pipe"
echo "help screen: ok"
