#!/bin/bash
# The version that the man pages' headers and the README's package names spell is the
# project's one version, CMake's, which the programs print for --version. A new version
# is one edit in CMakeLists.txt, and this check names every text left behind.
# Usage: check_version.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1 version=$2
status=0 seen=0
while IFS=: read -r file line spelled; do
  seen=$((seen + 1))
  [ "${spelled#kestriad?}" = "$version" ] ||
    { echo "$file:$line: says $spelled; the version is $version" >&2; status=1; }
done < <(cd "$source_dir" && grep -rnoE 'kestriad[ _][0-9]+(\.[0-9]+)+' man/*.1 README.md docs/*.md)
# Each man page says its version in its header.
for page in "$source_dir"/man/*.1; do
  head -n 1 "$page" | grep -q "^\.TH .* \"kestriad $version\"" ||
    { echo "$page: its .TH line does not say \"kestriad $version\"" >&2; status=1; }
done
[ "$seen" -gt 0 ] || { echo "no version found in the man pages or the README" >&2; status=1; }
[ $status = 0 ] && echo "version $version: $seen mentions checked"
exit $status
