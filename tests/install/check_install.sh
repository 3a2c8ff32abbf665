#!/bin/bash
# `cmake --install` into a scratch root (DESTDIR) puts exactly the expected files there,
# the installed programs work from there, and the uninstall step removes them all and
# the folders the install made: under a prefix of its own, and under /usr, where the
# package's lintian notes join in.
# Usage: check_install.sh SOURCE_DIR BUILD_DIR
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$1" && pwd) build_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# install_and_uninstall PREFIX HELD: HELD is a folder under the root that was there
# before the install, with a file of its own, which the uninstall must leave.
install_and_uninstall() {
  local prefix=$1 held=$2 root=$scratch/root${1//\//_} left expected
  mkdir -p "$root/$held" && echo mine >"$root/$held/mine"
  DESTDIR=$root cmake --install "$build_dir" --prefix "$prefix" >/dev/null
  diff <(expected_files "$source_dir" "$prefix") <(cd "$root" && find . -type f ! -path "./$held/mine" | sed 's|^\./||' | sort) ||
    fail "$prefix: the installed files differ from the expected ones (< expected, > installed)"
  gzip -dc "$root$prefix/share/man/man1/kestriad.1.gz" | cmp -s - "$source_dir/man/kestriad.1" ||
    fail "$prefix: the installed man page is not man/kestriad.1"
  check_installed_tree "$root" "$prefix" "$scratch" "$build_dir"

  # Uninstall takes every file and every folder the install made, and only those.
  DESTDIR=$root cmake --build "$build_dir" --target uninstall >/dev/null
  left=$(cd "$root" && find . | sort | tr '\n' ' ')
  expected=$(mkdir -p "$scratch/shape$root/$held" && touch "$scratch/shape$root/$held/mine" &&
    cd "$scratch/shape$root" && find . | sort | tr '\n' ' ')
  [ "$left" = "$expected" ] ||
    fail "$prefix: uninstall left $left (a folder the install makes belongs in cmake/install.cmake's install_folders)"
  echo "install tree under $prefix: ok"
}

install_and_uninstall /opt/kestriad-test opt
# /usr/share is there before any package: its lintian/overrides, made by the install, goes.
install_and_uninstall /usr usr/share
