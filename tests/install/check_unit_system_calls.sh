#!/bin/bash
# The web server under its unit's system call filter: every call that the server and
# the door it starts for a tab make (listening, the handshake, spawning the door, the
# door's node folder in the state folder, a key, the tab's close, the server's end on
# SIGTERM) is one the unit's SystemCallFilter= lines allow, their groups expanded by
# systemd-analyze. Traced with strace, as an ordinary user like the unit's own.
# Usage: check_unit_system_calls.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build=$(cd "$1" && pwd)
unit=$build/packaging/kestriad-web.service
[ -f "$unit" ] || fail "no unit $unit"
work=$(mktemp -d)
server=""
trap '[ -z "$server" ] || kill -KILL "$server" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -m 777 "$work/state" "$work/traced"
mkdir "$work/data"
cp "$build/sample/KESTRIAD.DAT" "$build/sample/bbs.dat" "$work/data/"

# A group's calls, the groups inside it expanded too.
calls_of() {
  local name
  systemd-analyze syscall-filter --no-pager "$1" | sed -n '2,$p' | sed 's/^ *//' |
    grep -v -e '^#' -e '^$' | while read -r name; do
      case $name in @*) calls_of "$name" ;; *) echo "$name" ;; esac
    done
}
allowed=$work/allowed denied=$work/denied
: >"$allowed"
: >"$denied"
while IFS= read -r line; do
  list=${line#SystemCallFilter=}
  into=$allowed
  [ "${list#\~}" = "$list" ] || { into=$denied list=${list#\~}; }
  for name in $list; do calls_of "$name" >>"$into"; done
done < <(grep '^SystemCallFilter=' "$unit")
[ -s "$allowed" ] || fail "the unit has no SystemCallFilter= to allow calls"
sort -u "$allowed" -o "$allowed"
sort -u "$denied" -o "$denied"

# The unit's user is never root; as root, the test takes nobody's place.
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
(cd "$work/data" && exec env XDG_STATE_HOME="$work/state" "${as_user[@]}" \
  strace -f -qq -o "$work/traced/calls" "$build/kestriad" --web 127.0.0.1:0 --nodes 1 \
  >"$work/server.log" 2>&1) &
server=$!
for _ in $(seq 300); do grep -q 'http://' "$work/server.log" && break; sleep 0.1; done
url=$(grep -o 'http://[^ ]*' "$work/server.log" | head -n 1 || true)
[ -n "$url" ] || fail "the traced server did not say where it listens: $(cat "$work/server.log")"
host_port=${url#http://}
host_port=${host_port%/}

# A tab: the page's upgrade, the door's first screen, a key (a masked text frame, its
# mask zero), the next screen, and the close.
exec 3<>"/dev/tcp/${host_port%:*}/${host_port##*:}"
printf 'GET /session HTTP/1.1\r\nHost: %s\r\nOrigin: http://%s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n' \
  "$host_port" "$host_port" >&3
[ "$(timeout 60 head -c 2000 <&3 | wc -c)" -eq 2000 ] || fail "no first screen for the tab"
printf '\x81\x81\x00\x00\x00\x00x' >&3
[ "$(timeout 60 head -c 500 <&3 | wc -c)" -eq 500 ] || fail "no answer to the tab's key"
printf '\x88\x80\x00\x00\x00\x00' >&3
timeout 60 cat <&3 >/dev/null || fail "the server did not close the tab"
exec 3>&-
for _ in $(seq 300); do grep -q 'door ended' "$work/server.log" && break; sleep 0.1; done
grep -q 'door ended' "$work/server.log" || fail "the tab's door did not end: $(cat "$work/server.log")"
[ -d "$work/state/kestriad/nodes/1" ] || fail "the door made no node folder in the state folder"
kill -TERM "$(pgrep -P "$server" -x kestriad)"
wait "$server" || fail "the traced server did not end well on SIGTERM: $(cat "$work/server.log")"
server=""

used=$work/used
awk '{ sub(/^[0-9]+ +/, ""); if (match($0, /^[a-z_0-9]+\(/)) print substr($0, 1, RLENGTH - 1) }' \
  "$work/traced/calls" | sort -u >"$used"
[ -s "$used" ] || fail "strace recorded no call"
outside=$( (comm -23 "$used" "$allowed"; comm -12 "$used" "$denied") | sort -u)
[ -z "$outside" ] || fail "calls the unit's filter refuses: $(echo $outside)"
echo "unit $(basename "$unit"): the $(wc -l <"$used") calls of a traced session are all allowed"
