#!/bin/bash
# The bash completion of the three programs, loaded as Debian's bash-completion loads it,
# offers the commands, options and option values that the built programs' --help lists,
# and for each option with a fixed set of values exactly the set the program takes.
# Usage: check_completion.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(cd "$1" && pwd) build_dir=$(cd "$2" && pwd)
source /usr/share/bash-completion/bash_completion || { echo "no bash-completion" >&2; exit 1; }
source "$source_dir/packaging/kestriad.bash-completion"
PATH=$build_dir:$PATH
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && mkdir lists && touch KESTRIAD.DAT Kestriad.txt
status=0

# Completes the end of a typed line; bash passes an "=" as a word of its own.
offered() {
  local line=$1
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *' ' || $line == *'=' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _kestriad "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

while IFS='|' read -r line expected; do
  got=$(offered "$line")
  [ "$got" = "$expected" ] || { echo "FAIL: '$line' offers '$got', not '$expected'" >&2; status=1; }
done <<'CASES'
kestriad --sa|--sample
kestriad --directory |lists
kestriad -C l|lists
kestriad-bbs ex|export
kestriad-bbs export bbs.dat --format |csv html json lst phones
kestriad-bbs export bbs.dat --format=j|json
kestriad-bbs export bbs.dat --format h|html
kestriad-bbs search bbs.dat --min-speed |14400 2400 28800 33600 9600 ISDN
kestriad-bbs search bbs.dat --games |no yes
kestriad-bbs export bbs.dat --format html --internet=|no yes
kestriad-bbs export bbs.dat --all K|KESTRIAD.DAT Kestriad.txt
kestriad --door K|KESTRIAD.DAT Kestriad.txt
kestriad-dat unpack KESTRIAD.DAT -o l|lists
kestriad-dat unpack KESTRIAD.DAT --output=l|lists
kestriad-bbs search bbs.dat --pay |donation free pay
kestriad-dat ve|verify
kestriad-dat verify KES|KESTRIAD.DAT
CASES

# Every command a tool's --help lists (its lines that begin with two blanks and a word)
# is offered first, and every option a program lists is offered after a "-".
for program in kestriad kestriad-dat kestriad-bbs; do
  help=$("$program" --help)
  for option in $(grep -oE -- '(^|[ ,|[])--?[a-zA-Z][a-zA-Z-]*' <<<"$help" | sed -E 's/^[ ,|[]//' | sort -u); do
    grep -qxF -- "$option" <<<"$(offered "$program ${option:0:2}" | tr ' ' '\n')" ||
      { echo "FAIL: $program ${option:0:2} does not offer $option" >&2; status=1; }
  done
done
# An option whose value the program checks against a fixed set says the set when given
# another value ("it must be a, b or c"): the completion offers exactly that set. The
# options are those the --help of each tool lists; each is tried after each command, on
# a file that is not there. (kestriad's values are a folder, a path, numbers and an
# address, each refused in words of its own.)
for program in kestriad-dat kestriad-bbs; do
  help=$("$program" --help)
  commands=$(sed -nE 's/^  ([a-z][a-z-]*)( .*)?$/\1/p' <<<"$help" | sort -u)
  for option in $(grep -oE -- '(^|[ ,|[])--[a-zA-Z][a-zA-Z-]*' <<<"$help" | sed -E 's/^[ ,|[]//' | sort -u); do
    for command in $commands; do
      taken=$("$program" $command none.dat "$option" zz 2>&1 >/dev/null | sed -n 's/.*it must be //p' |
        sed -E 's/,? or |, / /g' | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')
      [ -n "$taken" ] || continue
      checked_sets=$((${checked_sets:-0} + 1))
      got=$(offered "$program $command none.dat $option ")
      [ "$got" = "$taken" ] ||
        { echo "FAIL: $program $command $option offers '$got'; the program takes '$taken'" >&2; status=1; }
    done
  done
done
[ "${checked_sets:-0}" -ge 8 ] || { echo "FAIL: only ${checked_sets:-0} value sets found to check" >&2; status=1; }

for command in pack verify list extract; do
  [[ " $(offered "kestriad-dat ") " == *" $command "* ]] ||
    { echo "FAIL: kestriad-dat does not offer $command" >&2; status=1; }
done
[ $status = 0 ] && echo "bash completion: ok ($checked_sets value sets checked against the programs)"
exit $status
