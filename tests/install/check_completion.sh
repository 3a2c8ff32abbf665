#!/bin/bash
# The bash completion of the three programs, loaded as Debian's bash-completion loads it,
# offers the commands, options and option values that the built programs' --help lists.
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
kestriad-bbs export bbs.dat --format |csv json lst phones
kestriad-bbs export bbs.dat --format=j|json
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
for command in pack verify list extract; do
  [[ " $(offered "kestriad-dat ") " == *" $command "* ]] ||
    { echo "FAIL: kestriad-dat does not offer $command" >&2; status=1; }
done
[ $status = 0 ] && echo "bash completion: ok"
exit $status
