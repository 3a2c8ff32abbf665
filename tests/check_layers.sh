#!/usr/bin/env bash
# Fails when an #include in src/ or tools/ points up a rank or sideways between rooms
# of one rank. Ranks, lowest first:
#   console/base; console/screen and console/escape; console/input, console/ansi,
#   console/files and console/render; console/backends; the console operations in console/ itself;
#   services; features/<feature>; door; web; program.
# A file may include headers of its own folder and of lower ranks, never another room
# of its own rank (two features, screen and escape ...). Only program includes door.
# The tools may include any layer of src/ and their own code; nothing in src/ includes
# a tool. Above console, features, services and program reach the platform only through
# console's operations: they include no header of the system's files, folders, locks,
# processes, signals or terminal; the terminal's own libraries (termcap, terminfo,
# curses) are for console/backends alone.
set -u
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2

rank_of() {
  case "$1" in
    console/base/*) echo 0 ;;
    console/screen/* | console/escape/*) echo 1 ;;
    console/input/* | console/ansi/* | console/files/* | console/render/*) echo 2 ;;
    console/backends/*) echo 3 ;;
    console/*/*) echo 99 ;;  # a room not in the list above: named here before use
    console/*) echo 4 ;;
    services/*) echo 5 ;;
    features/*) echo 6 ;;
    door/*) echo 7 ;;
    web/*) echo 8 ;;
    program/*) echo 9 ;;
    *) echo 100 ;;  # outside the layers of src/: the tools' own code
  esac
}

faults=0
complain() {
  echo "$1:$2: includes $3, $4"
  faults=$((faults + 1))
}

# Includes inside src/: each points to its own folder or a lower rank.
while IFS=: read -r file line text; do
  header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$text")
  [ "$(dirname "$file")" = "$(dirname "$header")" ] && continue
  from=$(rank_of "$file")
  to=$(rank_of "$header")
  if [ "$to" -ge 100 ]; then
    complain "src/$file" "$line" "\"$header\"" "which is not in src/ (only the tools may include tools)"
  elif [ "$to" -eq 99 ] || [ "$from" -eq 99 ]; then
    complain "src/$file" "$line" "\"$header\"" "in a console room that has no rank"
  elif [ "$to" -ge "$from" ]; then
    complain "src/$file" "$line" "\"$header\"" "which is not in a rank below"
  fi
done < <(cd src && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' --include='*.h' --include='*.cpp' . | sed 's#^\./##')

# Includes in tools/: a layer of src/ or the tools' own code, found where it is named.
if [ -d tools ]; then
  while IFS=: read -r file line text; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$text")
    [ -f "src/$header" ] || [ -f "tools/$header" ] || [ -f "$(dirname "$file")/$header" ] ||
      complain "$file" "$line" "\"$header\"" "which is neither in src/ nor in tools/"
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' --include='*.h' --include='*.cpp' tools)
fi

# The platform's headers: the system's calls, std::filesystem, and the terminal's.
platform='unistd\.h|fcntl\.h|sys/[^>]*|filesystem|dirent\.h|spawn\.h|signal\.h|csignal|poll\.h|termios\.h|pwd\.h|grp\.h|dlfcn\.h|langinfo\.h|pthread\.h|termcap\.h|term\.h|curses\.h|ncurses[^>]*\.h'
terminal='termcap\.h|term\.h|curses\.h|ncurses[^>]*\.h'
while IFS=: read -r file line text; do
  header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+<([^>]+)>.*/\1/' <<<"$text")
  case "$file" in
    features/* | services/* | program/*)
      grep -qxE "$platform" <<<"$header" &&
        complain "src/$file" "$line" "<$header>" "a platform header above console (ask console's operations)"
      ;;
    console/backends/*) ;;
    *)
      grep -qxE "$terminal" <<<"$header" &&
        complain "src/$file" "$line" "<$header>" "a terminal library outside console/backends"
      ;;
  esac
done < <(cd src && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+<' --include='*.h' --include='*.cpp' . | sed 's#^\./##')

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) point up or sideways, or reach the platform from above it"
  exit 1
fi
echo "every include in src/ points to its own folder or a rank below, none above console reaches the platform; tools/ includes only src/ and tools/"
