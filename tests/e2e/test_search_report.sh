# The BBS Searcher in a real terminal: open it from the Kestriad menu, set Report To to
# RESULTS.TXT, choose FIND, and find results.txt and debug.dat written from the sample
# list, the searcher back on the screen with FIND highlighted, and a clean exit.
source "$(dirname "$0")/lib.sh"

: "${KESTRIAD_SOURCE:?KESTRIAD_SOURCE must name the source directory}"
open_sample_searcher
expect_equal "$(row_text 4 | cut -c1-30)" "Minimum Baud    : No Prefrence" "item 1 on opening"
expect_equal "$(row_text 11 | cut -c1-24)" "Report To       : Screen" "Report To on opening"
expect_equal "$(row_text 24 | sed 's/ *$//')" "Require your target BBS to support a minimum baud rate." "row 24 on item 1"

send_keys Down Down Down Down Down Down Down Enter Enter
wait_for_text '^Report To       : RESULTS\.TXT'
send_keys Down
wait_for_text '^Once you set your options, this will look for those bbses\.'
send_keys Enter
wait_for_report

# The report: every line ends in CR LF; the sample's 111 records less the one with
# software 255 and the second of the pair of names equal but for case, in file order.
report="$work/results.txt"
expect_equal "$(grep -c $'\r$' "$report")" "$(wc -l <"$report")" "lines ending in CR LF"
expect_equal "$(wc -l <"$report")" "$((4 + 109 + 1))" "lines in the report"
line() { sed -n "${1}p" "$report" | tr -d '\r'; }
expect_equal "$(line 1)" "Kestriad (c) 1996 Corvid Lane Software - all rights reserved." "line 1"
expect_equal "$(line 2)" "" "line 2"
expect_equal "$(line 3)" "                            CUSTOM BBS LISTING:" "line 3"
expect_equal "$(line 4)" "###  BBS Name              BBS Number AC  Software           Flags   P Baud" "line 4"
expect_equal "$(line 5)" "  1. Lakefront Exchange      555-0119 216 Wildcat            [-EI--] Y ISDN" "the first row"
anchor_phone=$(grep '^The Rusty Anchor,' "$KESTRIAD_SOURCE/data/bbs.csv" | cut -d, -f3)
expect_equal "$(line 9)" "  5. The Rusty Anchor        $anchor_phone 440 Telegard           [----G] N 14400" "the first of the case pair"
expect_equal "$(line 10 | cut -c1-18)" "  6. Glass Furnace" "the row after the pair"
expect_equal "$(line 114)" "Flags Key:  A-Adult E-I.Net Email I-Full I.Net G-Doom Games P-Pay(Y,N,Donation)" "the flags key"
grep -q 'THE RUSTY ANCHOR\|Closed Door BBS' "$report" && fail "a record the search never lists is in the report"
[ "$(tail -c 1 "$report" | od -An -c | tr -d ' ')" = '\n' ] || fail "the report does not end with its line end"

# The trace of the sort: both halves, 109 lines each.
trace="$work/debug.dat"
[ -f "$trace" ] || fail "no debug.dat"
expect_equal "$(sed -n 1p "$trace" | tr -d '\r')" "Going in:" "trace line 1"
expect_equal "$(sed -n 2p "$trace" | tr -d '\r')" "0/0/0-Lakefront Exchange" "trace line 2"
expect_equal "$(sed -n 112p "$trace" | tr -d '\r')" "Going out" "the second half of the trace"
expect_equal "$(wc -l <"$trace")" "$((1 + 109 + 2 + 109))" "lines in the trace"

quit_searcher
expect_terminal_restored
echo "search report: ok"
