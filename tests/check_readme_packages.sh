#!/bin/bash
# The README names the Debian packages that make installs: the Makefile's PACKAGES list,
# word for word, in the paragraph that says so.
# Usage: check_readme_packages.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
# The list's lines: from "PACKAGES :=" through its continuation lines.
listed=$(awk '/^PACKAGES *:=/ { on = 1; sub(/^PACKAGES *:=/, "") }
              on { more = sub(/\\$/, ""); print; if (!more) exit }' "$source_dir/Makefile" |
  tr -s ' \t' '\n' | sed '/^$/d')
# The README's paragraph from the sentence on apt-get to the sanitizer runtime.
named=$(sed -n '/sudo apt-get install/,/sanitizer runtime/p' "$source_dir/README.md" |
  sed -n '2,$p' | grep -oE '`[^`]+`' | tr -d '`' | sed '/libclang-rt/,$d')
[ -n "$listed" ] || { echo "no PACKAGES list in the Makefile" >&2; exit 1; }
if [ "$listed" != "$named" ]; then
  echo "README.md names other packages than the Makefile's PACKAGES (< Makefile, > README):" >&2
  diff <(echo "$listed") <(echo "$named") >&2 || true
  exit 1
fi
echo "README names the $(wc -l <<<"$listed") packages of PACKAGES"
