#!/usr/bin/env bash
# kestriad --web against hostile clients (tests/web/hostile_client.js, raw loopback
# sockets): a rebinding page's name and the protocol edges refused, ordinary requests
# answered beside a slow flood and a burst of busy tabs in a table of 1,024 descriptors,
# and SIGTERM with every kind of connection open ending cleanly (the sanitizer build runs
# this test too, and a use after free there aborts the server).
set -u
build=${KESTRIAD_BUILD:?} source=${KESTRIAD_SOURCE:?}
client=$source/tests/web/hostile_client.js
source "$source/tests/missing_tool.sh"
command -v node >/dev/null || missing_tool nodejs "no node for the clients"

work=$(mktemp -d)
servers=()
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
source "$source/tests/support/web_folders.sh"
web_folders "$work" "$build/sample"

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: wanted $2, got $3"; failures=$((failures + 1)); fi
}

# start_server NAME DESCRIPTORS ARGUMENTS...: a server on a free port of 127.0.0.1 in a
# descriptor table of that size; sets server_pid and port.
start_server() {
  local name=$1 descriptors=$2
  shift 2
  log=$work/$name.log
  (cd "$work/data" && ulimit -n "$descriptors" && exec env XDG_STATE_HOME="$work/state" \
    "$build/kestriad" --web 127.0.0.1:0 "$@" >"$log" 2>&1) &
  server_pid=$!
  servers+=("$server_pid")
  port=$(address_in "$log" | sed 's/.*:\([0-9]*\)\/$/\1/')
  [ -n "$port" ] || { echo "FAIL: the $name server did not say where it listens"; cat "$log"; exit 1; }
}

# stop_server NAME: SIGTERM, and the server must end with status 0 and no sanitizer report.
stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid"
  check "the $1 server ends with status 0 on SIGTERM" 0 "$?"
  check "the $1 server's log has no sanitizer report" 0 "$(grep -c 'Sanitizer' "$log")"
  servers=("${servers[@]/$server_pid/}")
}

# until_line FD WORD SECONDS: shows a client's lines (on stderr) until one is WORD, then
# says yes; says nothing when the client ends or is silent that long first.
until_line() {
  local line
  while read -r -t "$3" line <&"$1"; do
    echo "$line" >&2
    [ "$line" = "$2" ] && { echo yes; return; }
  done
}

# The Host allow-list and the protocol edges: nothing refused may start a door.
start_server edges 1024 --public-name guide.example.test
node "$client" edges "$port" guide.example.test
check "the edge cases" 0 "$?"
check "no refused request started a door" 0 "$(grep -c 'door started' "$log")"
stop_server edges

# 500 slow connections that trickle their headers and come back when closed, against a
# table of 1,024 descriptors: the longest waiter gives way, so every GET is answered.
start_server flood 1024
node "$client" trickle "$port" 500 40
check "GETs beside a slow flood" 0 "$?"
stop_server flood

# 1,100 tabs on a server with one node, all held open by the client and none answering
# its close: the server answers a GET meanwhile, closes the busy tabs by itself (its
# descriptors go back to a few), and never finds its descriptor table full.
if (ulimit -n 4096) 2>/dev/null; then
  start_server busy 1024 --nodes 1
  coproc BUSY { ulimit -n 4096 && exec node "$client" busy "$port" 1100; }
  client_pid=$BUSY_PID
  check "the busy-tab client reached the point where it holds its tabs" yes \
    "$(until_line "${BUSY[0]}" held 120)"
  descriptors=""
  for _ in $(seq 600); do
    descriptors=$(ls "/proc/$server_pid/fd" | wc -l)
    [ "$descriptors" -le 32 ] && break
    sleep 0.1
  done
  check "the server closes the busy tabs while their client holds them" yes \
    "$([ "$descriptors" -le 32 ] && echo yes || echo "no ($descriptors descriptors)")"
  echo done >&"${BUSY[1]}"
  wait "$client_pid"
  check "the busy-tab client's checks" 0 "$?"
  client_pid=""
  check "accept never failed for a full descriptor table" 0 "$(grep -c 'cannot accept' "$log")"
  stop_server busy
else
  echo "note: no table of 4,096 descriptors for the client here, so the busy burst is not tried"
fi

# accept failing for want of a descriptor (the soft limit lowered under the server while
# it runs, so that its bound cannot see it coming): the server says so once, pauses
# between tries instead of spinning, and serves the waiting request once descriptors are
# there again. The count of failed tries is bounded by the time the limit was low: a try
# at most every 50 ms (half the pause; a late timer only makes fewer), however long a
# loaded machine takes to restore it.
# Only the server's own user may change its limits (root here may lack the capability).
as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"
  else
    "$@"
  fi
}
start_server accept 1024
limit=$(as_server_user prlimit --pid "$server_pid" --nofile --noheadings --output SOFT)
lowered_at=$(date +%s%N)
as_server_user prlimit --pid "$server_pid" --nofile=3:
curl --noproxy '*' -s -o /dev/null -w '%{http_code}\n' --max-time 120 "http://127.0.0.1:$port/" \
  >"$work/accept.status" &
curl_pid=$!
for _ in $(seq 600); do grep -q 'cannot accept' "$log" && break; sleep 0.1; done
as_server_user prlimit --pid "$server_pid" --nofile="$limit":
low_ms=$((($(date +%s%N) - lowered_at) / 1000000))
wait "$curl_pid"
check "the request waiting while accept failed is answered" 200 "$(cat "$work/accept.status")"
check "the server says once that accept fails" 1 "$(grep -c 'cannot accept a connection (Too many open files)' "$log")"
failed=$(sed -n 's/.*accepting again after \([0-9]*\) failed.*/\1/p' "$log")
echo "accept failed ${failed:-an unknown number of} time(s) in the $low_ms ms the limit was low"
check "accept is tried again after a pause, not at once" yes \
  "$([ -n "$failed" ] && [ "$failed" -le $((low_ms / 50 + 1)) ] && echo yes ||
    echo "no (${failed:-no} failed tries in $low_ms ms)")"
stop_server accept

# SIGTERM with an idle keep-alive connection, a half-sent request, a live session and a
# busy tab all open.
start_server shutdown 1024 --nodes 1
coproc HOLD { exec node "$client" hold "$port"; }
client_pid=$HOLD_PID
check "every kind of connection is open" yes "$(until_line "${HOLD[0]}" ready 60)"
stop_server shutdown
check "the server said every session closed" 1 "$(grep -c 'every session closed' "$log")"
kill "$client_pid" 2>/dev/null
wait "$client_pid" 2>/dev/null
client_pid=""

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all hostile web checks passed"
