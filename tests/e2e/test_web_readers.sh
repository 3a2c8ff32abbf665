#!/usr/bin/env bash
# The guide page for every reader (tests/web/reader_test.js in headless chromium): keys,
# touch, window sizes, screen readers, nodes, the end of a session, the bytes of a
# visit and axe-core; curl for the favicon, compression and revalidation; and a start as
# root whose doors could not use their node folders, refused before it serves.
set -u
build=${KESTRIAD_BUILD:?} source=${KESTRIAD_SOURCE:?}
source "$(dirname "$0")/browser_lib.sh" puppeteer-core axe-core
command -v flock >/dev/null || skip "no flock to hold a node with"
source "$source/tests/support/web_folders.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
# Readable on the way down for nobody, which a server started as root serves as.
chmod 755 "$work"
mkdir -p "$work/data" "$work/state" "$work/keys" "$work/keystate"
cp "$build/sample/KESTRIAD.DAT" "$build/sample/bbs.dat" "$work/data/"
# The key door writes its log where its server was started.
[ "$(id -u)" -eq 0 ] && chown nobody "$work/keys"

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: wanted $2, got $3"; failures=$((failures + 1)); fi
}

# start_server LOG FOLDER STATE COMMAND...: the server in FOLDER, ended with the test.
start_server() {
  local log=$1 folder=$2 state=$3
  shift 3
  (cd "$folder" && exec env XDG_STATE_HOME="$state" "$@" >"$log" 2>&1) &
  pids+=($!)
}

start_server "$work/guide.log" "$work/data" "$work/state" "$build/kestriad" --web 127.0.0.1:0 --nodes 2
start_server "$work/keys.log.txt" "$work/keys" "$work/keystate" "$build/tests/key_server" 127.0.0.1:0
guide=$(address_in "$work/guide.log")
keys=$(address_in "$work/keys.log.txt")
[ -n "$guide" ] && [ -n "$keys" ] || { echo "FAIL: a server did not say where it listens"; cat "$work"/*.log*; exit 1; }
echo "guide at $guide, key door at $keys"

headers() { curl --noproxy '*' -s -o /dev/null -D - "$@" | tr -d '\r'; }
check "GET /favicon.ico is an icon" "200 image/svg+xml" \
  "$(curl --noproxy '*' -s -o /dev/null -w '%{http_code} %{content_type}' "${guide}favicon.ico")"
check "xterm.js goes compressed to a browser that takes gzip" "Content-Encoding: gzip" \
  "$(headers -H 'Accept-Encoding: gzip, deflate, br' "${guide}xterm.js" | grep -i '^content-encoding')"
check "xterm.js goes as it is to one that does not" "" \
  "$(headers "${guide}xterm.js" | grep -i '^content-encoding')"
tag=$(headers -H 'Accept-Encoding: gzip' "${guide}xterm.js" | sed -n 's/^ETag: //Ip')
check "a request with the compressed form's tag is answered 304" 304 \
  "$(curl --noproxy '*' -s -o /dev/null -w '%{http_code}' -H 'Accept-Encoding: gzip' -H "If-None-Match: $tag" "${guide}xterm.js")"
check "the same tag does not stand for the uncompressed form" 200 \
  "$(curl --noproxy '*' -s -o /dev/null -w '%{http_code}' -H "If-None-Match: $tag" "${guide}xterm.js")"

reader_status=0
NODE_PATH=$modules node "$source/tests/web/reader_test.js" "$guide" "$keys" "$work/keys/keys.log" \
  "$work/state/kestriad/nodes" "$modules/axe-core/axe.min.js" || reader_status=$?
check "the reader checks pass" 0 "$reader_status"

if [ "$(id -u)" -eq 0 ]; then
  # Root's own state folder is out of nobody's reach: the server says what to do, in one
  # line, and never says it serves.
  mkdir -m 700 "$work/private"
  (cd "$work/data" && exec env XDG_STATE_HOME="$work/private/state" "$build/kestriad" --web 127.0.0.1:0 \
    >"$work/refused.log" 2>&1)
  check "a root start whose doors cannot use their node folders ends with status 2" 2 "$?"
  check "it says so in one line" 1 "$(wc -l <"$work/refused.log")"
  check "the line says what to do" 1 "$(grep -c 'XDG_STATE_HOME' "$work/refused.log")"
  check "it never says it serves" 0 "$(grep -c 'http://' "$work/refused.log")"
  # The guide server above was started as root too: its tabs worked as nobody.
  check "a root start gives its node folders to nobody" nobody "$(stat -c %U "$work/state/kestriad/nodes/1")"
else
  echo "note: not root, so the root start is not tried"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; cat "$work/guide.log"; exit 1; }
echo "all reader checks passed"
