#!/bin/bash
# The Debian package: its name, its fields, the files it holds, and the programs
# unpacked from it into a scratch root working from there.
# Usage: check_package.sh SOURCE_DIR PACKAGE_BUILD_DIR
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$1" && pwd) build_dir=$(cd "$2" && pwd)
arch=$(dpkg --print-architecture)
deb=$build_dir/kestriad_${KESTRIAD_EXPECTED_VERSION}_${arch}.deb
[ -f "$deb" ] || fail "no package $deb"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kestriad ] || fail "Package field"
[ "$(field Section)" = misc ] || fail "Section field"
[ -n "$(field Maintainer)" ] || fail "no Maintainer field"
field Depends | grep -q 'libc6' || fail "Depends lacks the shared libraries: $(field Depends)"
field Depends | grep -q 'libncursesw6\|libtinfo6' || fail "Depends lacks ncurses: $(field Depends)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description"

diff <(expected_files "$source_dir" /usr) \
  <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./||' | sort) ||
  fail "the package's files differ from the expected ones (< expected, > packaged)"

dpkg-deb -x "$deb" "$scratch/root"
check_installed_tree "$scratch/root" /usr "$scratch" "$build_dir"

# Built as Debian builds its packages: every hardening feature that this Debian's
# dpkg-buildflags turns on is in each program. Control-flow protection is among them only
# where dpkg-buildflags adds it (Debian 13 on; not Debian 12).
skip=()
DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -q -- -fcf-protection ||
  skip+=(--nocfprotection)
for program in kestriad kestriad-dat kestriad-bbs; do
  hardening-check --quiet "${skip[@]}" "$scratch/root/usr/bin/$program" ||
    fail "$program lacks a hardening feature (hardening-check above)"
done
echo "package $(basename "$deb"): ok"
