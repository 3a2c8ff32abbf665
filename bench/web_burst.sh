#!/usr/bin/env bash
# A burst of TABS (1,000 unless given) browser tabs opened at once on kestriad --web
# --nodes TABS, on loopback (bench/web_burst.js opens them): the share that gets its
# first screen, and what a session costs in memory (each door's proportional set size,
# so that the pages the doors share are counted once among them), beside the server's
# own size before the burst in the same run. Ends the server and every door at the end.
set -u
kestriad=@KESTRIAD_PATH@ sample=@KESTRIAD_SAMPLE_DIR@ client=@KESTRIAD_SOURCE_DIR@/bench/web_burst.js
tabs=${TABS:-1000}
command -v node >/dev/null || { echo "no node: the web burst is not measured"; exit 0; }
# Three descriptors a tab in the server, one in the client, and some to spare.
descriptors=$((tabs * 3 + 256))
if ! (ulimit -n "$descriptors") 2>/dev/null; then
  echo "no table of $descriptors descriptors here: the web burst is not measured"
  exit 0
fi
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "@KESTRIAD_SOURCE_DIR@/tests/support/web_folders.sh"
web_folders "$work" "$sample"
(cd "$work/data" && ulimit -n "$descriptors" && exec env XDG_STATE_HOME="$work/state" \
  "$kestriad" --web 127.0.0.1:0 --nodes "$tabs" >"$work/server.log" 2>&1) &
server=$!
port=$(address_in "$work/server.log" | sed 's/.*:\([0-9]*\)\/$/\1/')
[ -n "$port" ] || { echo "the server did not start"; cat "$work/server.log"; exit 1; }

kb() { awk -v key="$2" '$1 == key ":" { print $2 }' "$1" 2>/dev/null; }
server_before=$(kb "/proc/$server/status" VmRSS)
coproc BURST { ulimit -n "$descriptors" && exec node "$client" "$port" "$tabs" 60; }
while read -r -t 300 line <&"${BURST[0]}"; do
  echo "$line"
  [ "$line" = held ] && break
done
server_after=$(kb "/proc/$server/status" VmRSS)
doors=0 pss=0 rss=0
for child in $(ps --ppid "$server" -o pid=); do
  doors=$((doors + 1))
  pss=$((pss + $(kb "/proc/$child/smaps_rollup" Pss)))
  rss=$((rss + $(kb "/proc/$child/status" VmRSS)))
done
echo "$doors doors running"
if [ "$doors" -gt 0 ]; then
  awk -v d="$doors" -v p="$pss" -v r="$rss" -v b="$server_before" -v a="$server_after" 'BEGIN {
    printf "a session: %.2f MiB proportional set (%.2f MiB resident), %.1f x the idle server\n", p / d / 1024, r / d / 1024, p / d / b
    printf "the server: %.2f MiB resident before the burst, %.2f MiB with it (%.1f KiB a session)\n", b / 1024, a / 1024, (a - b) / d
    printf "all %d sessions: %.0f MiB proportional set\n", d, p / 1024 }'
fi
echo done >&"${BURST[1]}"
wait "$BURST_PID"
kill -TERM "$server"
wait "$server"
echo "the server ended with status $?"
server=""
