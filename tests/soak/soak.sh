# The soak: the sanitizer build of the program on the sample data in a real terminal
# (tmux, 80 x 25), driven for SOAK_SECONDS (120 unless set) through every screen: the
# menus, the pager, the typed advertisements, the article list, the searcher, the
# result list and the detail card. Each run of the program first takes one fixed tour
# of them all, then gets random keys. The soak fails when the program dies other than
# by its own normal end, when the screen stops changing for SOAK_STILL_SECONDS (10)
# while keys go in, when a sanitizer writes a report, or when the resident size grows
# by more than SOAK_RSS_MARGIN_KB (6144) from the warm-up (the tour and then a quarter
# of the run, at least 5 s) to the end of the run. AddressSanitizer holds back only
# 1 MB of freed memory here (256 MB by default), so that the resident size is the
# program's and not the quarantine's; a block freed just before its use is still caught.
#
# The keys are drawn from bash's RANDOM, seeded by SOAK_SEED (printed; set it to replay
# the same key sequence, though not its timing). Enter and Space are never sent while
# the Exit menu is open, and after a Left or Right the soak waits for the screen to
# settle before it looks, so a run normally lasts. Should a key still reach the way
# out, the program's normal end (status 0) is counted and it is started again; the
# resident size is then judged on each run that got past its warm-up.
source "$(dirname "$0")/../e2e/lib.sh"

seconds=${SOAK_SECONDS:-120}
still_seconds=${SOAK_STILL_SECONDS:-10}
rss_margin_kb=${SOAK_RSS_MARGIN_KB:-6144}
seed=${SOAK_SEED:-$(($(date +%s%N) / 1000 % 32768))}
warmup=$((seconds / 4 > 5 ? seconds / 4 : 5))
RANDOM=$seed
echo "soak: ${seconds}s, seed $seed (replay: SOAK_SEED=$seed)"

work="$E2E_DIR/work"
logs="$E2E_DIR/sanitizer"
mkdir -p "$work" "$logs"
cp "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" "$KESTRIAD_BUILD/sample/bbs.dat" "$work/"

# Keys by screen: most keys come from the ones the screen in front answers to, weighted
# so that the deep screens are reached and left again; one in five comes from the
# whole set, wherever it lands. Space opens items like Enter does.
declare -A pools=(
  [card]="x Escape Enter"
  [results]="Down Down Up NPage PPage Enter Enter Escape"
  [pager]="NPage NPage PPage Down Up Home End Enter F2 Escape"
  [articles]="Down Down Up Enter Space Escape Left"
  [prompt]="x"
  [searcher]="Down Down Down Up Up Enter Enter Enter"
  [exit]="Left Right Up Down Escape x"
  [menus]="Down Down Up Up Enter Enter Space Left Right Right"
  [other]="x Enter Escape"
)
every_key=(Up Down Left Right Enter Space Escape NPage PPage Home End IC DC F1 F2 F10 BSpace Tab
  x a Q 1 9)
letters=(x a b q z 1 9 Q)
# The screen in front, by a text only it shows; the first match counts.
screen_names=(card results pager articles prompt searcher menus)
screen_patterns=('Max Baud:' 'PAGE-DOWN to view another page' 'ESC - exit viewer'
  'Listing of articles' 'Press a key' 'BBS Searcher v1\.91'
  'Complete List|Kestriad Opportunities|Telnet Sites|▐   Exit   ▐')
declare -A seen=()
screen_of() {
  local i
  for i in "${!screen_names[@]}"; do
    if grep -Eq -- "${screen_patterns[$i]}" <<<"$1"; then
      echo "${screen_names[$i]}"
      return
    fi
  done
  echo other
}

# The program runs under a bash in the pane that writes its exit status (128 + N for
# signal N) when it ends; the program is that bash's only child.
e2e_tmux new-session -d -x 80 -y 25 -s "$E2E_PANE" sleep 1000000
e2e_tmux set-option -g remain-on-exit on
status_file="$E2E_DIR/status"

runs=0
normal_ends=0
start_program() {
  rm -f "$status_file"
  e2e_tmux respawn-pane -k -t "$E2E_PANE" -c "$work" \
    bash -c '"$@"; echo $? >"$0.new"; mv "$0.new" "$0"' "$status_file" \
    env -i PATH="$PATH" HOME="$E2E_DIR" \
    TERM=xterm-256color LANG=C.UTF-8 KESTRIAD=/Q KESTRIAD_PRINTER=/dev/null \
    ASAN_OPTIONS="log_path=$logs/asan:abort_on_error=1:detect_leaks=1:quarantine_size_mb=1" \
    UBSAN_OPTIONS="log_path=$logs/ubsan:print_stacktrace=1:halt_on_error=1" \
    "$KESTRIAD_BUILD/kestriad"
  local shell tries=100
  shell=$(e2e_tmux display -p -t "$E2E_PANE" '#{pane_pid}')
  pid=""
  while [ -z "$pid" ] && ((tries-- > 0)); do
    pid=$(cat "/proc/$shell/task/$shell/children" 2>/dev/null | tr -d ' ') || true
    [ -n "$pid" ] || sleep 0.05
  done
  [ -n "$pid" ] || fail "the program did not start"
  warm_rss=0
  peak_rss=0
  rss_trace=""
  runs=$((runs + 1))
}

# Sets ended (1 once the program's status is written) and status.
read_end() {
  ended=0
  status=""
  [ -f "$status_file" ] || return 0
  ended=1
  status=$(cat "$status_file")
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0; }

no_sanitizer_report() {
  local report
  for report in "$logs"/*; do
    [ -e "$report" ] || continue
    cat "$report" >&2
    fail "a sanitizer report (seed $seed): $report"
  done
}

# The resident size at the end of the warm-up and its peak after it, for this run.
rss_results=""
judge_rss() {
  ((warm_rss > 0 && peak_rss > 0)) || return 0
  rss_results+=" run $runs: ${warm_rss} -> ${peak_rss} kB;"
  ((peak_rss - warm_rss <= rss_margin_kb)) ||
    fail "resident size grew from ${warm_rss} kB to ${peak_rss} kB (seed $seed); each second:$rss_trace"
}

exit_menu_open() { e2e_tmux capture-pane -e -p -t "$E2E_PANE" -S 0 -E 0 | grep -q '231mExit'; }

# After a key that may change the menu: until the screen has changed and holds still
# for two looks (at most two seconds), or has not changed in a second.
settle() {
  local before=$1 now last="" tries=40 unchanged=20
  while ((tries-- > 0)); do
    sleep 0.05
    now=$(screen_colours)
    if [ "$now" = "$before" ]; then
      ((--unchanged > 0)) || return 0
    elif [ "$now" = "$last" ]; then
      return 0
    fi
    last=$now
  done
}

# Each run first takes one fixed tour of every screen, so that every run meets them all
# and its warm-up has done each kind of work once; the random keys follow.
tour() {
  wait_for_text 'Please distribute this program!' 30
  send_keys x
  wait_for_text 'Complete List' 20
  send_keys Enter
  wait_for_text 'ESC - exit viewer' 20
  send_keys NPage F2 Escape
  wait_for_text 'Complete List' 20
  send_keys Right
  wait_for_text 'Kestriad Opportunities' 20
  send_keys Enter
  wait_for_text 'Press a key' 20
  send_keys x
  wait_for_text 'Kestriad Opportunities' 20
  send_keys Left
  wait_for_text 'Complete List' 20
  send_keys Down Down Enter
  wait_for_text 'Listing of articles' 20
  send_keys Enter
  wait_for_text 'ESC - exit viewer' 20
  send_keys Escape
  wait_for_text 'Listing of articles' 20
  send_keys Escape
  wait_for_text 'R\.O\.V\.E\.N\.' 20
  send_keys Down Down Enter
  wait_for_text 'BBS Searcher v1\.91' 20
  send_keys Up Up Enter
  wait_for_text 'PAGE-DOWN to view another page' 20
  send_keys Enter
  wait_for_text 'Max Baud:' 20
  send_keys x Escape
  wait_for_text 'BBS Searcher v1\.91' 20
  send_keys Down Enter
  wait_for_text 'BBS Finder' 20
  sent=$((sent + 24))
  screen=$(screen_colours)
  current=menus
  last_change=$SECONDS
  warm_until=$((SECONDS + warmup))
}

sent=0
last_sample=-1
end=$((SECONDS + seconds))
start_program
tour
while ((SECONDS < end)); do
  read_end
  if ((ended)); then
    [ "$status" = 0 ] || fail "the program died with status $status after $sent keys (seed $seed)"
    no_sanitizer_report
    judge_rss
    normal_ends=$((normal_ends + 1))
    start_program
    tour
    continue
  fi

  if ((RANDOM % 5 == 0)); then
    key=${every_key[RANDOM % ${#every_key[@]}]}
  else
    read -r -a pool <<<"${pools[$current]}"
    key=${pool[RANDOM % ${#pool[@]}]}
  fi
  if [ "$key" = Enter ] || [ "$key" = Space ]; then
    exit_menu_open && key=Right
  fi
  before=$screen
  if ((RANDOM % 50 == 0)); then
    # A burst of type-ahead, more than the keyboard buffer holds, of keys that only
    # beep or end a prompt wherever they land.
    burst=()
    for _ in $(seq 24); do burst+=("${letters[RANDOM % ${#letters[@]}]}"); done
    send_keys "${burst[@]}"
    sent=$((sent + ${#burst[@]}))
  else
    send_keys "$key"
    sent=$((sent + 1))
  fi
  if [ "$key" = Left ] || [ "$key" = Right ]; then settle "$before"; else sleep 0.02; fi

  screen=$(screen_colours)
  if [ "$screen" != "$before" ]; then
    last_change=$SECONDS
    current=$(screen_of "$(screen_text)")
    if [ "$current" = menus ] && exit_menu_open; then current=exit; fi
    seen[$current]=$((${seen[$current]:-0} + 1))
  elif ((SECONDS - last_change > still_seconds)); then
    fail "the screen has not changed for ${still_seconds}s (seed $seed, $sent keys)"
  fi

  if ((SECONDS != last_sample)); then
    last_sample=$SECONDS
    no_sanitizer_report
    rss=$(rss_kb)
    rss_trace+=" $rss"
    if ((SECONDS < warm_until)); then
      ((rss > warm_rss)) && warm_rss=$rss
    else
      ((rss > peak_rss)) && peak_rss=$rss
    fi
  fi
done

# The end of the soak: SIGTERM, which the program answers by ending as the signal would.
read_end
if ((ended)); then
  # It ended between the last look and now: judged as the loop judges an end.
  [ "$status" = 0 ] || fail "the program died with status $status after $sent keys (seed $seed)"
  normal_ends=$((normal_ends + 1))
else
  kill -TERM "$pid"
  for _ in $(seq 100); do
    read_end
    ((ended)) && break
    sleep 0.05
  done
  ((ended)) || fail "the program did not end on SIGTERM"
  [ "$status" = 143 ] || fail "the program ended on SIGTERM with status $status, not 143"
fi
no_sanitizer_report
judge_rss
screens=""
for name in "${screen_names[@]}" exit other; do screens+=" $name ${seen[$name]:-0}"; done
echo "soak: ok: $sent keys in ${seconds}s, $runs runs ($normal_ends normal ends), seed $seed"
echo "soak: screens met after the tours (changes of screen):$screens"
echo "soak: resident size:${rss_results:- no run past its warm-up}"
