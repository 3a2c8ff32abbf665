# The shell user's options on the real program: --help and --version with no terminal
# at all, "--" ending the options, -C DIR working in that folder, --sample on the sample
# beside the build in a folder of the user's own; each one's error: status 2, a message
# on standard error, nothing of the run started; and the line that tells of a missing
# KESTRIAD.DAT.
source "$(dirname "$0")/lib.sh"
kestriad=$KESTRIAD_BUILD/kestriad
version=$(grep -o 'kestriad VERSION [0-9.]*' "$KESTRIAD_SOURCE/CMakeLists.txt" | cut -d' ' -f3)

# No controlling terminal, input closed: the texts need neither.
out=$(setsid -w "$kestriad" --help </dev/null) || fail "--help: status $?"
grep -q '^Usage: kestriad' <<<"$out" || fail "--help lacks its usage line"
for option in '-C, --directory=DIR' '--sample' '--help' '--version' '/?' '/Q' '/S' \
  KESTRIAD KESTRIAD_PRINTER KESTRIAD_COLOURS ESCDELAY KESTRIAD.DAT bbs.dat results.txt debug.dat temp.002; do
  grep -qF -- "$option" <<<"$out" || fail "--help does not mention $option"
done
expect_equal "$(setsid -w "$kestriad" --version </dev/null)" "kestriad $version" "--version"
# Options come before the switches: --help wins over /? behind it, and an unknown
# --word is ignored as every other argument is.
expect_equal "$("$kestriad" --whatever --help /?)" "$out" "--help among other arguments"
# -h and -V, and a long option cut short while no other begins the same.
for option in -h --hel --h; do expect_equal "$("$kestriad" $option </dev/null)" "$out" "$option"; done
for option in -V --vers; do
  expect_equal "$("$kestriad" $option </dev/null)" "kestriad $version" "$option"
done
# A text that cannot be written is no success.
if [ -w /dev/full ]; then
  for option in --help --version; do
    status=0
    err=$("$kestriad" $option 2>&1 >/dev/full) || status=$?
    expect_equal "$status: $err" "2: kestriad: cannot write to standard output" "$option >/dev/full"
  done
fi

# Each error: status 2, its message, and nothing else (no screen, no data looked for).
expect_error() {
  local expected=$1 status=0
  shift
  err=$("$kestriad" "$@" 2>&1 >"$E2E_DIR/stdout") || status=$?
  expect_equal "$status" 2 "status of $*"
  grep -qF -- "$expected" <<<"$err" || fail "$*: message '$err' lacks '$expected'"
  [ ! -s "$E2E_DIR/stdout" ] || fail "$*: wrote to standard output: $(cat "$E2E_DIR/stdout")"
}
expect_error "option '--s' is ambiguous; possibilities: '--sample' '--stdio'" --s
expect_error "cannot work in '$E2E_DIR/none': No such file or directory" -C "$E2E_DIR/none"
mkdir -m 0 "$E2E_DIR/closed"
[ "$(id -u)" = 0 ] || expect_error "cannot work in '$E2E_DIR/closed': Permission denied" --directory="$E2E_DIR/closed"
expect_error "option '-C' needs DIR" /S -C
expect_error "--sample and -C both" --sample -C "$E2E_DIR"
# A program without the sample beside it and none installed cannot run --sample.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$KESTRIAD_BUILD/CMakeCache.txt")
if [ ! -e "$prefix/share/kestriad/sample" ]; then
  mkdir "$E2E_DIR/alone" && cp "$kestriad" "$E2E_DIR/alone/"
  kestriad=$E2E_DIR/alone/kestriad expect_error "the sample data is not installed" --sample
fi

# "--" ends the options: what follows is no option, and so no help text or version.
"$kestriad" -- --help --version </dev/null >"$E2E_DIR/stdout" 2>&1 || true
! grep -q '^Usage: kestriad\|^kestriad [0-9]' "$E2E_DIR/stdout" || fail "an option read after --"
expect_equal "$("$kestriad" --directory "$E2E_DIR" -- /? | head -n 1)" \
  "Valid Command-Line parameters for Kestriad" "a switch after --"

# No article file where the run looks: status 1, the run's own output as it was (none,
# or the section reader's message in debug mode), and on standard error one line that
# says where it looked and what to do, with or without a terminal.
empty=$E2E_DIR/empty
mkdir -p "$empty" "$E2E_DIR/folder/KESTRIAD.DAT"
advice="'kestriad --sample' runs on the sample data, 'kestriad -C DIR' in the folder DIR that holds the data files"
missing="kestriad: cannot open KESTRIAD.DAT in $empty (No such file or directory); $advice"
while IFS='|' read -r setting folder said stdout; do
  status=0
  (cd "$folder" && env "$setting" setsid -w "$kestriad" </dev/null >"$E2E_DIR/stdout" 2>"$E2E_DIR/stderr") ||
    status=$?
  expect_equal "$status" 1 "status without KESTRIAD.DAT ($setting $folder)"
  expect_equal "$(cat "$E2E_DIR/stderr")" "$said" "standard error without KESTRIAD.DAT ($setting $folder)"
  expect_equal "$(tr -d '\r' <"$E2E_DIR/stdout")" "$stdout" "standard output without KESTRIAD.DAT ($setting $folder)"
done <<CASES
KESTRIAD=|$empty|$missing|
KESTRIAD=DEBUG|$empty|$missing|Error loading KESTRIAD.DAT
KESTRIAD=|$E2E_DIR/folder|kestriad: cannot open KESTRIAD.DAT in $E2E_DIR/folder (it is not a regular file); $advice|
CASES
start_terminal
run_in_pane "cd $empty && $kestriad 2>$E2E_DIR/stderr"
expect_equal "$(wait_for_status)" 1 "status without KESTRIAD.DAT in a terminal"
expect_terminal_restored
expect_equal "$(screen_text | grep -v '^$')" '$' "the screen after a run without KESTRIAD.DAT"
expect_equal "$(cat "$E2E_DIR/stderr")" "$missing" "standard error without KESTRIAD.DAT in a terminal"
# Written to the terminal itself, the line stands alone above the next prompt.
run_in_pane "cd $empty && $kestriad"
expect_equal "$(wait_for_status)" 1 "status without KESTRIAD.DAT, standard error in the terminal"
expect_terminal_restored
expect_equal "$(screen_text | grep -v '^$' | tr -d '\n')" "$missing\$" "the terminal after a run without KESTRIAD.DAT"

# -C: the data is read in DIR and the scratch file of DIR is the one removed at the end.
work="$E2E_DIR/lists"
mkdir -p "$work" "$E2E_DIR/elsewhere"
cp "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" "$KESTRIAD_BUILD/sample/bbs.dat" "$work/"
echo stale >"$work/temp.002"
echo mine >"$E2E_DIR/elsewhere/temp.002"
run_in_pane "cd $E2E_DIR/elsewhere && KESTRIAD=DEBUG $kestriad -C ../lists"
wait_for_text 'Complete List'
send_keys Left Enter
expect_equal "$(wait_for_status)" 0 "status of a run with -C"
expect_terminal_restored
[ ! -e "$work/temp.002" ] || fail "temp.002 of the -C folder is still there"
expect_equal "$(cat "$E2E_DIR/elsewhere/temp.002")" mine "temp.002 of the starting folder"

# --sample: fresh copies of the sample in the state folder (HOME's, then XDG_STATE_HOME's).
for state in "$E2E_DIR/.local/state" "$E2E_DIR/xdg"; do
  folder=$state/kestriad/sample
  setting=""
  [ "$state" = "$E2E_DIR/xdg" ] && setting="XDG_STATE_HOME=$state"
  mkdir -p "$folder" && echo "worn out" >"$folder/KESTRIAD.DAT"
  run_in_pane "cd / && KESTRIAD=DEBUG $setting $kestriad --sample"
  wait_for_text 'Complete List'
  send_keys Left Enter
  expect_equal "$(wait_for_status)" 0 "status of a run with --sample in $state"
  for file in KESTRIAD.DAT bbs.dat; do
    cmp -s "$KESTRIAD_BUILD/sample/$file" "$folder/$file" || fail "--sample: $folder/$file is not the sample's"
  done
done
# Sample runs started together each get the whole sample: every one of them gets as far
# as asking for a terminal, which none has here.
state=$E2E_DIR/together
for i in $(seq 20); do
  (status=0
   XDG_STATE_HOME=$state $kestriad --sample </dev/null >/dev/null 2>"$E2E_DIR/said.$i" || status=$?
   echo $status >>"$E2E_DIR/together.status") &
done
wait
expect_equal "$(sort -u "$E2E_DIR/together.status")" 1 "status of sample runs started together"
expect_equal "$(cat "$E2E_DIR"/said.* | sort -u)" \
  "kestriad: needs a terminal (80 x 25) and none is attached" "what sample runs started together say"
echo "shell options: ok"
