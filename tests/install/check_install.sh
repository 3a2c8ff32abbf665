#!/bin/bash
# `cmake --install` into a scratch root (DESTDIR) puts exactly the expected files there,
# the installed programs work from there, and the uninstall step removes them all and
# the folders the install made.
# Usage: check_install.sh SOURCE_DIR BUILD_DIR
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$1" && pwd) build_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/kestriad-test

# A folder that was there before the install, with a file of its own.
mkdir -p "$scratch/root/opt" && echo mine >"$scratch/root/opt/mine"
DESTDIR=$scratch/root cmake --install "$build_dir" --prefix "$prefix" >/dev/null
diff <(expected_files "$source_dir" "$prefix") <(cd "$scratch/root" && find . -type f ! -path ./opt/mine | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
gzip -dc "$scratch/root$prefix/share/man/man1/kestriad.1.gz" | cmp -s - "$source_dir/man/kestriad.1" ||
  fail "the installed man page is not man/kestriad.1"
check_installed_tree "$scratch/root" "$prefix" "$scratch" "$build_dir"

# Uninstall takes every file and every folder the install made, and only those.
DESTDIR=$scratch/root cmake --build "$build_dir" --target uninstall >/dev/null
left=$(cd "$scratch/root" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./opt ./opt/mine " ] ||
  fail "uninstall left $left (a folder the install makes belongs in cmake/install.cmake's install_folders)"
echo "install tree: ok"
