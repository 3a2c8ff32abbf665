#!/bin/bash
# Every man page of man/ renders without a warning, and names every option and switch
# that the --help of the program it describes lists (the program of man/NAME.1 is NAME).
# Usage: check_man_pages.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
status=0
shopt -s nullglob
pages=("$source_dir"/man/*.1)
[ ${#pages[@]} -gt 0 ] || { echo "no man pages in $source_dir/man" >&2; exit 1; }
for page in "${pages[@]}"; do
  name=$(basename "$page" .1)
  program=$build_dir/$name
  [ -x "$program" ] || { echo "$page: no program $program" >&2; status=1; continue; }
  if ! warnings=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$warnings" ]; then
    echo "$page: mandoc reports:" >&2
    echo "$warnings" >&2
    status=1
  fi
  # The page as a reader sees it, without the overstrike of bold and underline.
  rendered=$(mandoc -T ascii "$page" | sed 's/.\x08//g')
  # Options (-x, --word) and switches (/x, /?) standing as words of the help text.
  options=$("$program" --help | grep -oE '(^|[][ ,|])(--?[A-Za-z][A-Za-z-]*|/[?A-Za-z])' |
    sed 's/^[][ ,|]//' | sort -u)
  [ -n "$options" ] || { echo "$program --help lists no options" >&2; status=1; }
  for option in $options; do
    grep -qFw -- "$option" <<<"$rendered" || {
      echo "$page: does not name $option, which $name --help lists" >&2
      status=1
    }
  done
  echo "$page: $(wc -w <<<"$options") options checked"
done
exit $status
