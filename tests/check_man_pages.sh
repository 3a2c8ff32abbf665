#!/bin/bash
# Every man page of man/ renders without a warning, and its synopsis and OPTIONS name
# exactly the options, switches and commands that the --help of the program it
# describes lists (the program of man/NAME.1 is NAME): none missing either way.
# Usage: check_man_pages.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
status=0
shopt -s nullglob
pages=("$source_dir"/man/*.1)
[ ${#pages[@]} -gt 0 ] || { echo "no man pages in $source_dir/man" >&2; exit 1; }

# Options (-x, --word) and switches (/x, /?) standing as words of a text.
options_in() {
  grep -oE -- '(^|[][ ,|])(--?[A-Za-z][A-Za-z-]*|/[?A-Za-z])' | sed 's/^[][ ,|]//'
}

# The page's SYNOPSIS and the tags of its OPTIONS, as plain text: the roff source with
# its escapes and font macros taken out.
page_synopsis_and_tags() {
  awk '/^\.SH/ { section = $2; next }
       section == "SYNOPSIS" { print }
       section == "OPTIONS" && tag { print; tag = 0 }
       section == "OPTIONS" && /^\.TP/ { tag = 1 }' "$1" |
    sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/"//g; s/^\.[A-Z]+ ?//'
}

# What --help lists: its options and switches, and a tool's commands (the lines that
# begin with two blanks and a lower-case word).
help_words() {
  { options_in <<<"$1"; sed -nE 's/^  ([a-z][a-z-]*)( .*)?$/\1/p' <<<"$1"; } | sort -u
}

# What the page names: the options and switches of its synopsis and OPTIONS tags, and
# the command after the program's name on each synopsis line.
page_words() {
  local text
  text=$(page_synopsis_and_tags "$1")
  { options_in <<<"$text"; sed -nE "s/^$2 ([a-z][a-z-]*).*/\1/p" <<<"$text"; } | sort -u
}

for page in "${pages[@]}"; do
  name=$(basename "$page" .1)
  program=$build_dir/$name
  [ -x "$program" ] || { echo "$page: no program $program" >&2; status=1; continue; }
  if ! warnings=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$warnings" ]; then
    echo "$page: mandoc reports:" >&2
    echo "$warnings" >&2
    status=1
  fi
  listed=$(help_words "$("$program" --help)")
  named=$(page_words "$page" "$name")
  [ -n "$listed" ] || { echo "$program --help lists no options" >&2; status=1; }
  for word in $(comm -23 <(echo "$listed") <(echo "$named")); do
    echo "$page: its synopsis and OPTIONS do not name $word, which $name --help lists" >&2
    status=1
  done
  for word in $(comm -13 <(echo "$listed") <(echo "$named")); do
    echo "$page: names $word, which $name --help does not list" >&2
    status=1
  done
  echo "$page: $(wc -w <<<"$listed") options and commands checked both ways"
done
exit $status
