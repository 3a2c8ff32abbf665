# kestriad-bbs search against the program itself: the BBS Searcher in a real terminal
# with four options set and Report To RESULTS.TXT, then the tool with the same options
# on the same file; results.txt and debug.dat must be the same bytes, and the tool's
# rows those of the result browser.
source "$(dirname "$0")/lib.sh"

sample="$KESTRIAD_BUILD/sample"
[ -f "$sample/bbs.dat" ] && [ -f "$sample/KESTRIAD.DAT" ] || fail "the build has no sample files"
work="$E2E_DIR/work"
mkdir -p "$work"
cp "$sample/KESTRIAD.DAT" "$sample/bbs.dat" "$work/"

start_terminal
run_in_pane "cd $work && KESTRIAD=DEBUG/Q $KESTRIAD_BUILD/kestriad"
wait_for_text 'BBS Finder'
send_keys Up Enter
wait_for_text 'BBS Searcher v1\.91'
# Minimum Baud 14400, Adult No, Pay Board No (free), Rip Graphics No, Report To RESULTS.TXT.
send_keys Enter Enter Enter Down Enter Down Enter Down Down Down Down Enter Down Enter Enter
wait_for_text '^Minimum Baud    : 14400'
wait_for_text '^Adult Availible : No'
wait_for_text '^Pay Board       : No'
wait_for_text '^Rip Graphics    : No'
wait_for_text '^Report To       : RESULTS\.TXT'
send_keys Down Enter
for _ in $(seq 100); do grep -qs '^Flags Key:' "$work/results.txt" && break; sleep 0.1; done
grep -qs '^Flags Key:' "$work/results.txt" || fail "no finished results.txt"
send_keys Down Enter
wait_for_text 'BBS Finder'
send_keys Left Enter
expect_equal "$(wait_for_status)" 0 "exit status"

tool_dir="$E2E_DIR/tool"
mkdir -p "$tool_dir"
cd "$tool_dir"
"$KESTRIAD_BUILD/kestriad-bbs" search "$sample/bbs.dat" --min-speed 14400 --adult no \
  --pay free --rip no --report results.txt --trace debug.dat >rows.txt ||
  fail "kestriad-bbs search failed"
cmp "$work/results.txt" results.txt || fail "the tool's report differs from the program's results.txt"
cmp "$work/debug.dat" debug.dat || fail "the tool's trace differs from the program's debug.dat"
matches=$(($(wc -l <results.txt) - 5))
[ "$matches" -gt 3 ] || fail "only $matches matches: the options picked too little to compare"
expect_equal "$(wc -l <rows.txt)" "$matches" "one row per match"
expect_equal "$(ls)" "$(printf 'debug.dat\nresults.txt\nrows.txt')" "the files in the tool's folder"
echo "tool search report: ok"
