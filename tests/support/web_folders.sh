# The folders a run of kestriad --web serves from: the sample's data files in WORK/data,
# and the node folders in WORK/state, which the server's user (nobody, when it is started
# as root) can write.
# Usage: source web_folders.sh; web_folders WORK SAMPLE_DIR; address_in LOG
web_folders() {
  mkdir -p "$1/data" "$1/state"
  cp "$2/KESTRIAD.DAT" "$2/bbs.dat" "$1/data/"
  chmod 755 "$1" "$1/data"
  if [ "$(id -u)" -eq 0 ]; then chown nobody "$1/state"; fi
}
# The address a server's log says it serves on, once it says it (a start takes long on a
# loaded machine: the bound is only for a server that never says it); nothing when it
# never does.
address_in() {
  for _ in $(seq 600); do grep -qs 'http://' "$1" && break; sleep 0.1; done
  grep -os 'http://[^ ]*' "$1" | head -n 1 || true
}
