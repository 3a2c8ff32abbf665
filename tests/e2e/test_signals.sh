# The terminal backend in a real terminal, through a small probe program that shows the
# key word of each key it reads: keys as xterm-style terminals send them, a lone
# Escape, a resize below 80 x 25 and back, a wait that wakes only for what happens, and
# the terminal given back in its normal mode when the run ends by 'q', SIGTERM, SIGHUP
# or SIGINT.
source "$(dirname "$0")/lib.sh"

probe="$KESTRIAD_BUILD/tests/terminal_probe"
ready='^probe [0-9]+ ready'

# The last probe's screen stays above the prompt, so its line may still be there until
# the new probe draws: wait for a probe line of another process.
start_probe() {
  local previous=${probe_pid:-} tries=200
  run_in_pane "$probe"
  while ((tries-- > 0)); do
    probe_pid=$(row_text 1 | sed -nE 's/^probe ([0-9]+) ready.*/\1/p')
    [ -n "$probe_pid" ] && [ "$probe_pid" != "$previous" ] && return 0
    sleep 0.05
  done
  fail "no new probe ready within 10s"
}

# The key words the probe has shown, as hexadecimal.
shown_keys() {
  local word
  for word in $(screen_text | sed -n '3,$p'); do printf '%04X ' "$word"; done
}

wait_for_key() { wait_for_text "(^| )$((16#$1))( |\$)"; }

# Sends tmux keys and checks the key words they became; 'z' (2C7A) marks the end.
expect_keys() {
  local expected=$1
  shift
  send_keys "$@" z
  wait_for_key 2C7A
  expect_equal "$(shown_keys)" "$expected 2C7A " "key words of: $*"
}

start_terminal
start_probe
expect_row_colours 1 "38;5;227m"$'\e'"[48;5;19" "probe $probe_pid ready"
expect_equal "$(row_text 2)" "╔═╗ ☺☻⌂ ░▒▓█ éß" "code page 437 glyphs"

# In two bursts, each within the 15 keys the keyboard buffer holds.
first_keys="4800 5000 4B00 4D00 4700 4F00 4900 5100 5200 5300 260C 3B00 3C00"
expect_keys "$first_keys" Up Down Left Right Home End PPage NPage IC DC C-l F1 F2
expect_keys "$first_keys 2C7A 3F00 4400 0E08 0F09 1C0D 3920 1E01 2E03 7300 1E61 1E41 0082" \
  F5 F10 BSpace Tab Enter Space C-a C-c C-Left a A é
kill -0 "$probe_pid" || fail "Ctrl-C ended the probe"

# Escape alone, told from a sequence by its delay.
send_keys Escape
wait_for_key 011B

# Too small a terminal: a one-line notice; large enough again: the screen as it was.
e2e_tmux resize-window -t "$E2E_PANE" -x 60 -y 20
wait_for_text '^Kestriad needs a terminal of 80 x 25; this one is 60 x 20'
e2e_tmux resize-window -t "$E2E_PANE" -x 100 -y 30
wait_for_text "$ready"
expect_equal "$(row_text 2)" "╔═╗ ☺☻⌂ ░▒▓█ éß" "glyph row after the resize"
e2e_tmux resize-window -t "$E2E_PANE" -x 80 -y 25
send_keys x
wait_for_key 2D78  # the probe carried on where it was

# At rest the backend sleeps until something happens: between two looks at its count of
# wake-ups, however far apart, it woke only for the keys.
wake_ups() { row_text 1 | sed -nE 's/.*wake-ups ([0-9]+).*/\1/p'; }
send_keys w
wait_for_text 'wake-ups [0-9]+'
first=$(wake_ups)
sleep 1
send_keys w
for _ in $(seq 200); do [ "$(wake_ups)" != "$first" ] && break; sleep 0.05; done
second=$(wake_ups)
[ "$second" != "$first" ] || fail "the probe showed no new count of wake-ups after a key"
echo "wake-ups for one key after a second at rest: $((second - first))"
((second - first <= 4)) || fail "the probe woke $((second - first)) times for one key"

send_keys q
expect_equal "$(wait_for_status)" 0 "exit status after q"
expect_terminal_restored
wait_for_text "$ready"  # its last screen stays readable above the prompt

for signal in TERM HUP INT; do
  start_probe
  kill -s "$signal" "$probe_pid"
  expect_equal "$(wait_for_status)" $((128 + $(kill -l "$signal"))) "exit status after SIG$signal"
  expect_terminal_restored
  wait_for_text "$ready"
done
echo "terminal backend: ok"
