# The whole program in a real terminal on the sample data, as a user meets it: the
# intro, every menu of the ring, an article paged and printed, an advertisement typed,
# the article list, a search shown on the screen with a detail card, and the way out
# through Exit and the closing screens, leaving status 0, the closing line in blue, no
# temp.002 and the terminal as it was.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8  # lengths below count characters, not bytes

sample="$KESTRIAD_BUILD/sample"
work="$E2E_DIR/work"
mkdir -p "$work"
cp "$sample/KESTRIAD.DAT" "$sample/bbs.dat" "$work/"
printout="$work/printer.txt"

start_terminal
run_in_pane "cd $work && KESTRIAD=/Q KESTRIAD_PRINTER=$printout $KESTRIAD_BUILD/kestriad"
wait_for_text '^  Please distribute this program!  Call and support our advertisers!'
send_keys x
wait_for_text 'Complete List'
# The open menu's name is white on blue, the others black on blue (tmux writes only
# the colour that changes).
expect_row_colours 1 "38;5;231" "Kestriad"
expect_row_colours 1 "48;5;19" " Advertisements "
item_row=$(row_text 5)
before_item=${item_row%%▐  Complete List*}
expect_equal "${#before_item}" 19 "columns before the frame of the first item"

# An article in the pager, printed with F2.
send_keys Enter
wait_for_text 'UP/DOWN - move page   ESC - exit viewer   F2 - print article'
send_keys F2
for _ in $(seq 100); do [ -s "$printout" ] && [ "$(tail -c 1 "$printout")" = $'\f' ] && break; sleep 0.05; done
[ "$(tail -c 1 "$printout")" = $'\f' ] || fail "the printout did not end with a form feed"
expected=$(mktemp -p "$E2E_DIR")
{
  printf '%s\r\n\r\r\n\r' "Kestriad (c) 1996 Corvid Lane Software - all rights reserved."
  # Each line without its colour codes, behind one space, then CR LF and a CR.
  "$KESTRIAD_BUILD/kestriad-dat" extract "$work/KESTRIAD.DAT" COMPLETE |
    LC_ALL=C awk '{ gsub(/[|][^|][^|]/, ""); printf " %s\r\n\r", $0 }'
} >"$expected"
printf '\f' >>"$expected"
cmp -s "$expected" "$printout" || fail "printout bytes differ: $(cmp "$expected" "$printout" 2>&1)"
send_keys Escape
wait_for_text 'Complete List'

# Around the ring: each menu in turn, then back to the first.
send_keys Right
wait_for_text 'Kestriad Opportunities'
expect_row_colours 1 "38;5;231" "Advertisements"
send_keys Enter  # Tarnwick Hollow, typed through the ANSI driver
wait_for_text 'Press a key'
screen_text | grep -q $'\e' && fail "an escape sequence reached the screen as text"
send_keys x
wait_for_text 'Kestriad Opportunities'
send_keys Right
wait_for_text 'Telnet Sites'
send_keys Right
wait_for_text '▐   Exit   ▐'
screen_text | grep -q 'Complete List\|Telnet Sites' && fail "the Exit menu shows a pull-down"
send_keys Right
wait_for_text 'Complete List'

# The article list and its first article.
send_keys Down Down Enter
wait_for_text '»Listing of articles«'
wait_for_text '»Press ESC to exit«'
send_keys Enter
wait_for_text 'ESC - exit viewer'
send_keys Escape
wait_for_text '»Listing of articles«'
send_keys Escape
wait_for_text 'R\.O\.V\.E\.N\.'

# The BBS Searcher to the screen: the list, a card, and back.
send_keys Down Down Enter
wait_for_text 'BBS Searcher v1\.91'
send_keys Up Up Enter
wait_for_text 'PAGE-DOWN to view another page, PAGE-UP to go back one\.'
expect_equal "$(row_text 5 | cut -c1-5)" "  1. " "the first row of the list"
send_keys Enter
wait_for_text 'Max Baud:'
send_keys x
send_keys Escape
wait_for_text 'BBS Searcher v1\.91'
send_keys Down Enter
wait_for_text 'BBS Finder'

# Out through Exit: the closing advertisement, its prompt, the closing line.
send_keys Left Enter
wait_for_text 'Press a key'
send_keys x
expect_equal "$(wait_for_status 20)" 0 "exit status"
expect_terminal_restored
closing=$(row_text 2)
expect_equal "${#closing}" 74 "length of the closing line"
expect_row_colours 2 "38;5;19" "${closing:0:20}"
[ -e "$work/temp.002" ] && fail "temp.002 was left behind"
[ -f "$work/debug.dat" ] || fail "the search wrote no debug.dat"
echo "whole program: ok"
