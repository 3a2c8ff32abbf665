# kestriad-bbs search against the program itself: the BBS Searcher in a real terminal
# with four options set and Report To RESULTS.TXT, then the tool with the same options
# on the same file; results.txt and debug.dat must be the same bytes, and the tool's
# rows those of the result browser.
source "$(dirname "$0")/lib.sh"

open_sample_searcher
# Minimum Baud 14400, Adult No, Pay Board No (free), Rip Graphics No, Report To RESULTS.TXT.
send_keys Enter Enter Enter Down Enter Down Enter Down Down Down Down Enter Down Enter Enter
wait_for_text '^Minimum Baud    : 14400'
wait_for_text '^Adult Availible : No'
wait_for_text '^Pay Board       : No'
wait_for_text '^Rip Graphics    : No'
wait_for_text '^Report To       : RESULTS\.TXT'
send_keys Down Enter
wait_for_report
quit_searcher

tool_dir="$E2E_DIR/tool"
mkdir -p "$tool_dir"
cd "$tool_dir"
"$KESTRIAD_BUILD/kestriad-bbs" search "$KESTRIAD_BUILD/sample/bbs.dat" --min-speed 14400 \
  --adult no --pay free --rip no --report results.txt --trace debug.dat >rows.txt ||
  fail "kestriad-bbs search failed"
cmp "$work/results.txt" results.txt || fail "the tool's report differs from the program's results.txt"
cmp "$work/debug.dat" debug.dat || fail "the tool's trace differs from the program's debug.dat"
matches=$(($(wc -l <results.txt) - 5))
[ "$matches" -gt 3 ] || fail "only $matches matches: the options picked too little to compare"
expect_equal "$(wc -l <rows.txt)" "$matches" "one row per match"
expect_equal "$(ls)" "$(printf 'debug.dat\nresults.txt\nrows.txt')" "the files in the tool's folder"
echo "tool search report: ok"
