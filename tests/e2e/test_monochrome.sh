# The monochrome look, on a terminal without colours (TERM=vt100) and on a colour one
# with NO_COLOR set: each highlight (the open menu's name with its padding, the selected
# pull-down item, the selected search option, the highlighted result row) is in reverse
# video and its neighbours are not.
source "$(dirname "$0")/lib.sh"

work="$E2E_DIR/work"
mkdir -p "$work"
cp "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" "$KESTRIAD_BUILD/sample/bbs.dat" "$work/"
program="$KESTRIAD_BUILD/kestriad"

export LC_ALL=C.UTF-8  # one character a cell, box glyphs included

# Whether the cell where TEXT first shows on ROW is in reverse video: the row's SGR
# sequences read in order up to that cell (0 or none resets, 7 sets, 27 clears).
reversed_at() {
  local row=$1 text=$2 plain coloured sequence parameter column count=0 reverse=0
  plain=$(row_text "$row")
  [[ $plain == *"$text"* ]] || fail "row $row lacks '$text'"
  plain=${plain%%"$text"*}
  column=${#plain}
  coloured=$(row_colours "$row")
  while [ -n "$coloured" ]; do
    if [[ $coloured == $'\e['* ]]; then
      sequence=${coloured%%m*}
      sequence=${sequence#$'\e['}
      coloured=${coloured#*m}
      [ -z "$sequence" ] && reverse=0
      IFS=';' read -ra parameters <<<"$sequence"
      for parameter in "${parameters[@]}"; do
        case $parameter in
          0) reverse=0 ;;
          7) reverse=1 ;;
          27) reverse=0 ;;
        esac
      done
      continue
    fi
    ((count == column)) && break
    count=$((count + 1))
    coloured=${coloured:1}
  done
  ((reverse == 1))
}

# The screen may still be on its way into the pane: each look is awaited a while.
settles_to() {
  local want=$1 row=$2 text=$3 got
  for _ in $(seq 100); do
    got=-1  # not there yet
    if [[ $(row_text "$row") == *"$text"* ]]; then
      got=0
      reversed_at "$row" "$text" && got=1
    fi
    ((got == want)) && return 0
    sleep 0.05
  done
  return 1
}
expect_reversed() { settles_to 1 "$1" "$2" || fail "$3: '$2' on row $1 is not in reverse video"; }
expect_not_reversed() { settles_to 0 "$1" "$2" || fail "$3: '$2' on row $1 is in reverse video"; }

E2E_TERM=tmux-256color start_terminal
for way in "TERM=vt100" "NO_COLOR=1"; do
  run_in_pane "cd $work && $way KESTRIAD=DEBUG/Q $program"
  wait_for_text 'Complete List'
  expect_reversed 1 '   Kestriad' "$way, the open menu's padding"
  expect_reversed 1 'Kestriad' "$way, the open menu"
  expect_not_reversed 1 'Advertisements' "$way, a closed menu"
  expect_reversed 5 'Complete List' "$way, the selected item"
  expect_not_reversed 6 'Local Prefixes' "$way, another item"
  send_keys Up Enter
  wait_for_text 'BBS Searcher v1\.91'
  expect_reversed 4 "$(row_text 4 | cut -c1-8)" "$way, the selected option"
  expect_not_reversed 5 "$(row_text 5 | cut -c1-8)" "$way, another option"
  send_keys Down Down Down Down Down Down Down Down Enter
  wait_for_text '^ *2[ .]'
  expect_reversed 5 '  1. ' "$way, the highlighted result row"
  expect_reversed 5 ' 555-0' "$way, the highlighted row's gaps"
  expect_not_reversed 6 '2. ' "$way, the next row"
  send_keys Down
  expect_reversed 6 '2. ' "$way, the highlight moved down"
  expect_not_reversed 5 '1. ' "$way, the row it left"
  # Out through the search screen's QUIT and the Exit menu.
  send_keys Escape
  wait_for_text 'BBS Searcher v1\.91'
  send_keys Down Enter
  wait_for_text 'Complete List'
  send_keys Left Enter
  expect_equal "$(wait_for_status)" 0 "$way, the status at the end"
done
echo "monochrome: ok"
