#!/bin/bash
# Every man page of man/ renders without a warning, and its synopsis and OPTIONS name
# exactly the options, switches and commands that the --help of the program it
# describes lists (the program of man/NAME.1 is NAME): none missing either way. Each
# default --help states ("(5 unless given, 0 for never)") is stated, in the same words,
# where the page tells of that option or setting, and in the README.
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

# "NAME|CLAUSE" for each row of --help that states a default: NAME the row's long option
# (or its setting), CLAUSE the words in brackets that hold "unless given" or "unless set".
help_defaults() {
  awk '{ text = match($0, /[^ ]/) }
       text >= 3 && text < 25 { if (row != "") print row; row = $0; next }
       text == 25 && row != "" { sub(/^ +/, " "); row = row $0; next }
       { if (row != "") print row; row = "" }
       END { if (row != "") print row }' <<<"$1" |
    while IFS= read -r row; do
      clause=$(grep -oE '\([^()]* unless (given|set)[^()]*\)' <<<"$row" | head -n 1)
      [ -n "$clause" ] || continue
      name=$(awk '{print $1}' <<<"$row" | grep -oE -- '--[a-z][a-z-]*|^[A-Z_]+$' | head -n 1)
      [ -n "$name" ] || name=$(grep -oE -- '--[a-z][a-z-]*' <<<"$row" | head -n 1)
      echo "$name|${clause:1:-1}"
    done
}

# The text of the page's entry whose tag begins with NAME, as one line.
page_entry() {
  mandoc -T ascii "$1" | sed 's/.\x08//g' |
    awk -v name="$2" 'index($0, "       " name) == 1 && substr($0, 8 + length(name), 1) ~ /^( |,|=|$)/ { inside = 1; next }
                      inside && /^       [^ ]/ { inside = 0; done = 1 }
                      inside && !done { printf "%s ", $0 }' | tr -s ' '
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
  defaults=0
  while IFS='|' read -r option clause; do
    [ -n "$option" ] || continue
    defaults=$((defaults + 1))
    entry=$(page_entry "$page" "$option")
    [[ $entry == *"$clause"* ]] ||
      { echo "$page: its entry for $option does not say \"$clause\", as $name --help does" >&2; status=1; }
    readme=$(tr -s ' \n' '  ' <"$source_dir/README.md")
    [[ $readme == *"$clause"* ]] ||
      { echo "README.md does not say \"$clause\" of $option, as $name --help does" >&2; status=1; }
  done <<<"$(help_defaults "$("$program" --help)")"
  echo "$page: $(wc -w <<<"$listed") options and commands checked both ways, $defaults defaults by value"
done
exit $status
