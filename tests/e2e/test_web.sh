#!/usr/bin/env bash
# kestriad --web end to end: the real server, its door processes, curl for the refusals
# and Debian's chromium (headless, driven by puppeteer-core) for the tabs.
set -u
build=${KESTRIAD_BUILD:?} source=${KESTRIAD_SOURCE:?}
source "$(dirname "$0")/browser_lib.sh" puppeteer-core

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$source/tests/support/web_folders.sh"
web_folders "$work" "$build/sample"

nodes=2
(cd "$work/data" && exec env XDG_STATE_HOME="$work/state" KESTRIAD_PRINTER="$work/state/printed" \
  "$build/kestriad" --web 127.0.0.1:0 --nodes $nodes >"$work/server.log" 2>&1) &
server_pid=$!
url=$(address_in "$work/server.log")
[ -n "$url" ] || { echo "FAIL: the server did not say where it listens"; cat "$work/server.log"; exit 1; }
echo "server at $url"

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: wanted $2, got $3"; failures=$((failures + 1)); fi
}
# The status of one request. A server that takes the request and never ends its answer
# (a refusal it failed to make, such as an upgrade it should have refused) is given up
# on after a while, and the check that asked says so.
status_of() {
  local code status=0
  code=$(curl --noproxy '*' -s -o /dev/null --max-time 30 -w '%{http_code}' --path-as-is "$@") ||
    status=$?
  [ "$status" -ne 28 ] || code="$code (no end of the answer within 30 s)"
  echo "$code"
}

# Only the page's own files: nothing of a path reaches the file system.
for path in /../../etc/passwd /%2e%2e/%2e%2e/etc/passwd /etc/passwd //etc/passwd \
  /xterm.js/../page.js /index.html "/%2F..%2Fpage.js"; do
  check "GET $path is refused" 404 "$(status_of "$url${path#/}")"
done
check "GET / is the page" 200 "$(status_of "$url")"
check "POST / is refused" 405 "$(status_of -X POST "$url")"
check "a request with 20 kB of header is refused" 431 \
  "$(status_of -H "X-Filler: $(head -c 20000 /dev/zero | tr '\0' a)" "$url")"
upgrade=(-H "Connection: Upgrade" -H "Upgrade: websocket" -H "Sec-WebSocket-Version: 13"
  -H "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==")
check "a WebSocket from another origin is refused" 403 \
  "$(status_of "${upgrade[@]}" -H "Origin: http://elsewhere.example" "${url}session")"
check "a WebSocket without an origin is refused" 403 "$(status_of "${upgrade[@]}" "${url}session")"

# A connection that never finishes its request is closed by the server (the wait is
# generous; only the closing is checked).
host_port=${url#http://}
host_port=${host_port%/}
exec 3<>"/dev/tcp/${host_port%:*}/${host_port##*:}"
printf 'GET / HTTP/1.1\r\n' >&3
if timeout 60 cat <&3 >/dev/null; then echo "ok: a half-sent request is closed"; else
  echo "FAIL: a half-sent request is still open"; failures=$((failures + 1))
fi
exec 3>&-

# The tabs; at their end the browser test sends the server SIGTERM with two tabs open.
browser_status=0
NODE_PATH=$modules node "$source/tests/web/browser_test.js" "$url" "$server_pid" "$nodes" \
  "$build/tests/headless_rows" "$build/sample" "$work" "${KESTRIAD_WEB_SCREENSHOT:-$work/web.png}" ||
  browser_status=$?
check "the browser checks pass" 0 "$browser_status"
[ "$browser_status" -eq 0 ] || kill -TERM "$server_pid" 2>/dev/null
timeout 60 tail --pid="$server_pid" -f /dev/null
wait "$server_pid"
check "the server ends with status 0 on SIGTERM" 0 "$?"
server_pid=""
check "the server says every session is closed" 1 "$(grep -c 'every session closed' "$work/server.log")"

# The other addresses it takes, each ended by SIGINT as at a terminal.
addresses=("0.0.0.0:0")
if ip -6 addr show lo 2>/dev/null | grep -q 'inet6 ::1/'; then addresses+=("[::1]:0"); else
  echo "note: no IPv6 loopback here, so [::1] is not tried"
fi
for i in "${!addresses[@]}"; do
  address=${addresses[$i]} log="$work/server-$i.log"
  (cd "$work/data" && exec env XDG_STATE_HOME="$work/state" "$build/kestriad" --web "$address" \
    >"$log" 2>&1) &
  other=$!
  port=$(address_in "$log" | sed 's/.*:\([0-9]*\)\/$/\1/')
  case $address in
    \[*) page="http://[::1]:$port/" ;;
    *) page="http://127.0.0.1:$port/" ;;
  esac
  check "--web $address serves the page" 200 "$(status_of -g "$page")"
  kill -INT "$other"
  wait "$other"
  check "--web $address ends with status 0 on SIGINT" 0 "$?"
done
# The door's idle limit holds for a tab: --idle is handed to each door.
(cd "$work/data" && exec env XDG_STATE_HOME="$work/state" "$build/kestriad" --web 127.0.0.1:0 \
  --idle 0.05 >"$work/idle.log" 2>&1) &
idle_server=$!
idle_status=0
NODE_PATH=$modules node "$source/tests/web/idle_test.js" "$(address_in "$work/idle.log")" ||
  idle_status=$?
check "an idle tab's door ends at the idle limit" 0 "$idle_status"
kill -TERM "$idle_server"
wait "$idle_server"
check "the idle test's server ends with status 0" 0 "$?"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; cat "$work/server.log"; exit 1; }
echo "all web checks passed"
