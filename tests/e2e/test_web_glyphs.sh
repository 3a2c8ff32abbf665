#!/usr/bin/env bash
# Every glyph and every colour in a browser tab as at the local terminal: an
# advertisement of ANSI art holding every code page 437 byte that draws a glyph (all
# but LF, CR, Ctrl-Z and ESC, which a typed section acts on) and the 16 colours, shown
# by the program in tmux and by `kestriad --web` in headless chromium; the tab's rows
# must be the pane's, and a pixel of each colour the palette's.
source "$(dirname "$0")/lib.sh"
source=${KESTRIAD_SOURCE:?}
source "$(dirname "$0")/browser_lib.sh" puppeteer-core
source "$source/tests/support/web_folders.sh"

work="$E2E_DIR/work"
mkdir -p "$work/sources" "$work/data" "$work/state"
cp "$source"/data/articles/* "$work/sources/"
vga_to_ansi=(0 4 2 6 1 5 3 7)
# The bytes, 63 a row behind a space (no row starts with "@"), then the colours.
{
  printf '\033[0m\033[2J\033[1;1H Every glyph:\n'
  count=0
  printf ' '
  for byte in $(seq 0 255); do
    case $byte in 10 | 13 | 26 | 27) continue ;; esac
    printf "\\$(printf %03o "$byte")"
    count=$((count + 1))
    if [ $((count % 63)) -eq 0 ]; then printf '\n '; fi
  done
  printf '\n '
  for colour in $(seq 0 15); do printf '\033[%d;3%dm\333' $((colour / 8)) "${vga_to_ansi[colour % 8]}"; done
  printf '\033[0m '
  for back in $(seq 0 7); do printf '\033[4%dm  ' "${vga_to_ansi[back]}"; done
  printf '\033[0m\n'
} >"$work/sources/TH.ans"
"$KESTRIAD_BUILD/kestriad-dat" pack "$work/sources" -o "$work/data/KESTRIAD.DAT" >/dev/null
cp "$KESTRIAD_BUILD/sample/bbs.dat" "$work/data/"
rows=7 colour_row=7

# The local terminal.
start_terminal
run_in_pane "cd $work/data && KESTRIAD=/Q $KESTRIAD_BUILD/kestriad"
wait_for_text 'Please distribute this program!'
send_keys x
wait_for_text 'Complete List'
send_keys Right Enter
wait_for_text 'Every glyph'
screen_text >"$work/terminal.txt"

# The browser, against the same data.
chmod 755 "$E2E_DIR" "$work" "$work/data"
[ "$(id -u)" -eq 0 ] && chown nobody "$work/state"
(cd "$work/data" && exec env XDG_STATE_HOME="$work/state" "$KESTRIAD_BUILD/kestriad" --web 127.0.0.1:0 \
  >"$work/server.log" 2>&1) &
server_pid=$!
url=$(address_in "$work/server.log")
[ -n "$url" ] || fail "the server did not say where it listens: $(cat "$work/server.log")"
status=0
NODE_PATH=$modules node "$source/tests/web/glyphs_test.js" "$url" "$work/terminal.txt" $rows $colour_row ||
  status=$?
kill -TERM "$server_pid"
wait "$server_pid" || true
[ "$status" -eq 0 ] || fail "the tab does not show what the terminal shows"
echo "web glyphs: ok"
