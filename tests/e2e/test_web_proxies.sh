#!/usr/bin/env bash
# The reverse-proxy examples of docs/web.md, as a sysop pastes them from docs/proxies/:
# nginx, Caddy and Apache each run by themselves in a temp folder on loopback ports,
# each in front of the server its example names, with a throwaway certificate where
# the example names the sysop's own, and a tab in headless chromium through each.
# KESTRIAD_PROXY_QUIET_SECONDS leaves each tab without a key that long first (a run by
# hand beyond the proxies' idle timeouts; nothing here waits on a clock otherwise).
set -u
build=${KESTRIAD_BUILD:?} source=${KESTRIAD_SOURCE:?}
source "$(dirname "$0")/browser_lib.sh" puppeteer-core
examples=$source/docs/proxies

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: wanted $2, got $3"; failures=$((failures + 1)); fi
}

# docs/web.md shows each example as its file holds it: the fenced block after the line
# naming the file.
shown_in_docs() {
  awk -v file="\`docs/proxies/$1\`" 'index($0, file) { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$source/docs/web.md"
}
for file in nginx.conf Caddyfile apache.conf; do
  check "docs/web.md shows docs/proxies/$file as it is" "$(cat "$examples/$file")" "$(shown_in_docs "$file")"
done

# A quiet tab is kept by the server's pings, which must come more often than any of the
# examples' proxies gives up on a silent connection.
docs_text=$(tr '\n' ' ' <"$source/docs/web.md")
ping=$(grep -oE 'pings every tab that has sent nothing for +[0-9]+ s' <<<"$docs_text" | grep -oE '[0-9]+ s$')
ping=${ping% s}
seconds_of() { case $1 in *h) echo $((${1%h} * 3600)) ;; *m) echo $((${1%m} * 60)) ;; *) echo "${1%s}" ;; esac; }
# Each proxy's limit on a connection with nothing to pass on: nginx's proxy_read_timeout
# (60 s unless set); for Apache the shorter of Timeout (60 s unless set) and ProxyTimeout,
# either of which could be the tunnel's; Caddy's reverse_proxy sets none on a WebSocket
# unless stream_timeout is given.
nginx_idle=$(seconds_of "$(awk '$1 == "proxy_read_timeout" { sub(/;$/, "", $2); print $2 }' "$examples/nginx.conf")")
apache_idle=$(awk '$1 == "Timeout" { t = $2 } $1 == "ProxyTimeout" { p = $2 }
  END { t = t ? t : 60; print (p && p < t) ? p : t }' "$examples/apache.conf")
check "the documented ping interval is read" yes "$([ -n "$ping" ] && echo yes || echo no)"
check "nginx's idle timeout (${nginx_idle:-60} s) is longer than the ${ping} s between pings" yes \
  "$([ "${nginx_idle:-60}" -gt "${ping:-999999}" ] && echo yes || echo no)"
check "Apache's idle timeout ($apache_idle s) is longer than the ${ping} s between pings" yes \
  "$([ "$apache_idle" -gt "${ping:-999999}" ] && echo yes || echo no)"
check "Caddy's example sets no stream timeout" 0 "$(grep -c stream_timeout "$examples/Caddyfile")"

source "$source/tests/support/web_folders.sh"
web_folders "$work" "$build/sample"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=guide.example.org \
  -addext subjectAltName=DNS:guide.example.org \
  -keyout "$work/privkey.pem" -out "$work/fullchain.pem" 2>"$work/openssl.log" ||
  { echo "FAIL: no throwaway certificate"; cat "$work/openssl.log"; exit 1; }
chmod 644 "$work/privkey.pem"

# A loopback port in 20000-60000 that nothing listens on just now.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    ss -Hltn "sport = :$port" | grep -q . || { echo "$port"; return; }
  done
  echo "no free port" >&2
  return 1
}

# Waits, a bounded number of times (about a minute: a proxy's start on two busy cores
# can take long), for a command to succeed while process PID lives.
wait_until() {  # wait_until PID COMMAND...
  local pid=$1
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A process that has ended leaves the list, so that no later process given its number
# is ended in its place.
forget() {
  local kept=() pid
  for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  pids=("${kept[@]}")
}
stop() {  # stop PID: ends a process this test started
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  forget "$1"
}

status_of() { curl --noproxy '*' -s --max-time 10 -o /dev/null -w '%{http_code}' "$@"; }
# Whether the page comes through the proxy on PORT, its name resolved to the loopback.
passes_page_on() {
  [ "$(status_of -k --resolve "guide.example.org:$1:127.0.0.1" "https://guide.example.org:$1/")" = 200 ]
}

# The example with the sysop's own values swapped for this run's: the server's address,
# the public port and the certificate.
paste_example() {  # paste_example FILE SERVER_PORT PUBLIC_PORT
  sed -e "s#127\.0\.0\.1:8080#127.0.0.1:$2#g" -e "s#\b443\b#$3#g" \
    -e "s#/etc/letsencrypt/live/guide\.example\.org/#$work/#g" "$examples/$1"
}

# What runs each proxy by itself: a main configuration of its own in DIR around the pasted
# example, its pid file and logs in DIR. Each prints the command line to run in DIR.
nginx_setup() {  # DIR PUBLIC_PORT
  cat >"$1/nginx.conf" <<EOF
daemon off;
pid $1/nginx.pid;
error_log $1/error.log;
events {}
http {
    access_log $1/access.log;
    client_body_temp_path $1/body;
    proxy_temp_path $1/proxy;
    fastcgi_temp_path $1/fastcgi;
    uwsgi_temp_path $1/uwsgi;
    scgi_temp_path $1/scgi;
    include $1/site.conf;
}
EOF
  echo nginx -e "$1/error.log" -p "$1" -c "$1/nginx.conf"
}
caddy_setup() {  # DIR PUBLIC_PORT: the certificate from Caddy's own local authority
  { cat <<EOF
{
	admin off
	http_port $(free_port)
	https_port $2
	local_certs
	skip_install_trust
	storage file_system $1/storage
}
EOF
    cat "$1/site.conf"; } >"$1/Caddyfile"
  echo env HOME="$1" XDG_DATA_HOME="$1" XDG_CONFIG_HOME="$1" caddy run --config "$1/Caddyfile" --adapter caddyfile
}
apache_setup() {  # DIR PUBLIC_PORT: the modules the example's a2enmod names, and Debian's base
  local modules module
  modules=$(grep -oE 'a2enmod [a-z_ ]+' <<<"$docs_text" | head -n 1 | cut -d' ' -f2-)
  {
    echo "ServerRoot $1"
    echo "DefaultRuntimeDir $1"
    echo "PidFile $1/apache.pid"
    echo "ErrorLog $1/error.log"
    echo "Mutex file:$1 default"
    echo "Listen 127.0.0.1:$2"
    if [ "$(id -u)" -eq 0 ]; then echo "User nobody"; echo "Group nogroup"; fi
    for module in mpm_event authz_core socache_shmcb $modules; do
      echo "LoadModule ${module}_module /usr/lib/apache2/modules/mod_$module.so"
    done
    echo "Include $1/site.conf"
  } >"$1/apache2.conf"
  echo apache2 -f "$1/apache2.conf" -DFOREGROUND
}

missing=()
for proxy in nginx caddy apache2; do
  if ! command -v "$proxy" >/dev/null && ! [ -x "/usr/sbin/$proxy" ]; then
    missing+=("$proxy")
    continue
  fi
  case $proxy in
    nginx) file=nginx.conf ;;
    caddy) file=Caddyfile ;;
    apache2) file=apache.conf ;;
  esac
  dir=$work/$proxy
  mkdir -p "$dir"
  chmod 755 "$dir"
  # The server as the example's first line has it, on a port the system chooses: the
  # one it announces is this run's.
  server_line=$(sed -n '1s/^# in front of: //p' "$examples/$file")
  read -ra server_args <<<"${server_line/127.0.0.1:8080/127.0.0.1:0}"
  check "$file names the server it stands in front of" kestriad "${server_args[0]:-}"
  (cd "$work/data" && exec env XDG_STATE_HOME="$work/state" "$build/kestriad" "${server_args[@]:1}" \
    >"$dir/server.log" 2>&1) &
  server_pid=$!
  pids+=("$server_pid")
  if ! wait_until "$server_pid" grep -q 'http://' "$dir/server.log"; then
    echo "FAIL: the server for $proxy did not start"; cat "$dir/server.log"; failures=$((failures + 1))
    stop "$server_pid"
    continue
  fi
  server_port=$(grep -o 'http://127.0.0.1:[0-9]*' "$dir/server.log" | head -n 1)
  server_port=${server_port##*:}
  check "$proxy: the server refuses a Host it does not know" 421 \
    "$(status_of -H 'Host: elsewhere.example' "http://127.0.0.1:$server_port/")"

  # The proxy's port is free when chosen, but another process may take it before the
  # proxy listens: a proxy that ends without passing the page on is tried again on
  # another port, a few times.
  for _ in 1 2 3 4 5; do
    public_port=$(free_port) || exit 1
    paste_example "$file" "$server_port" "$public_port" >"$dir/site.conf"
    read -ra command <<<"$("${proxy%2}_setup" "$dir" "$public_port")"
    (cd "$dir" && exec "${command[@]}" >"$dir/proxy.log" 2>&1) &
    proxy_pid=$!
    pids+=("$proxy_pid")
    wait_until "$proxy_pid" passes_page_on "$public_port" && break
    kill -0 "$proxy_pid" 2>/dev/null && break
    forget "$proxy_pid"
    grep -qi 'address already in use' "$dir/proxy.log" "$dir"/error.log 2>/dev/null || break
  done
  url=https://guide.example.org:$public_port/
  if ! passes_page_on "$public_port"; then
    echo "FAIL: $proxy does not pass the page on"
    cat "$dir/proxy.log" "$dir"/error.log 2>/dev/null
    failures=$((failures + 1))
  else
    echo "ok: $proxy passes the page on"
    # In the background, so that a signal to the test ends it too and at once.
    NODE_PATH=$modules node "$source/tests/web/proxy_test.js" "$url" "$proxy" \
      "${KESTRIAD_PROXY_QUIET_SECONDS:-0}" &
    browser_pid=$!
    pids+=("$browser_pid")
    status=0
    wait "$browser_pid" || status=$?
    forget "$browser_pid"
    check "$proxy: the tab works through it" 0 "$status"
    [ "$status" -eq 0 ] || cat "$dir/proxy.log" "$dir"/error.log 2>/dev/null
  fi
  stop "$proxy_pid"
  stop "$server_pid"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
[ "${#missing[@]}" -eq 0 ] || skip "not installed: ${missing[*]} (make deps installs them)"
echo "every proxy check passed"
