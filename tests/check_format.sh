#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what .clang-format makes of it.
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (make deps installs it)"
  exit 1
fi
folders=()
for folder in src tests tools bench; do
  [ -d "$folder" ] && folders+=("$folder")
done
mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "run clang-format -i on the files above"
  exit 1
fi
echo "${#files[@]} sources formatted as .clang-format asks"
