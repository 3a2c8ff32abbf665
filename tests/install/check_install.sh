#!/bin/bash
# `cmake --install` into a scratch root (DESTDIR) puts exactly the expected files there,
# the installed programs work from there, and the uninstall step removes them all.
# Usage: check_install.sh SOURCE_DIR BUILD_DIR
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$1" && pwd) build_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/kestriad-test

DESTDIR=$scratch/root cmake --install "$build_dir" --prefix "$prefix" >/dev/null
diff <(expected_files "$source_dir" "$prefix") <(cd "$scratch/root" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
gzip -dc "$scratch/root$prefix/share/man/man1/kestriad.1.gz" | cmp -s - "$source_dir/man/kestriad.1" ||
  fail "the installed man page is not man/kestriad.1"
check_installed_tree "$scratch/root" "$prefix" "$scratch" "$build_dir"

DESTDIR=$scratch/root cmake --build "$build_dir" --target uninstall >/dev/null
left=$(find "$scratch/root" -type f)
[ -z "$left" ] || fail "uninstall left: $left"
echo "install tree: ok"
