#!/usr/bin/env bash
# Fails when an #include in src/ points up a layer or sideways between features.
# Layers, lowest first: console, services, features/<feature>, program. A file may
# include headers of its own folder and of the layers below it, never another feature.
set -u
cd "${1:-$(dirname "$0")/..}/src" || exit 2

rank_of() {
  case "$1" in
    console/*) echo 0 ;;
    services/*) echo 1 ;;
    features/*) echo 2 ;;
    program/*) echo 3 ;;
    *) echo 9 ;;  # outside the layers: only the tools' own code lives there
  esac
}
folder_of() { dirname "$1"; }

faults=0
while IFS=: read -r file line text; do
  header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$text")
  [ "$(folder_of "$file")" = "$(folder_of "$header")" ] && continue
  from=$(rank_of "$file")
  to=$(rank_of "$header")
  if [ "$to" -ge "$from" ]; then
    echo "src/$file:$line: includes \"$header\", which is not in a layer below"
    faults=$((faults + 1))
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' --include='*.h' --include='*.cpp' .  | sed 's#^\./##')

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) point up or sideways"
  exit 1
fi
echo "every include in src/ points to its own folder or a layer below"
