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

# Built as Debian builds its packages, with every hardening feature in each program. The
# build compiles control-flow protection into all of its code, but the linker marks a
# program protected only when every object in it is, the C library's start files too;
# where those are not marked (Debian 12), hardening-check cannot find the mark, and the
# program's own code is checked instead: its main (in the build's copy, which keeps its
# symbols) begins as a protected branch target.
skip=()
readelf -n "$(c++ -print-file-name=crti.o)" | grep -q 'x86 feature: IBT, SHSTK' ||
  skip+=(--nocfprotection)
for program in kestriad kestriad-dat kestriad-bbs; do
  binary=$scratch/root/usr/bin/$program
  hardening-check --quiet "${skip[@]}" "$binary" ||
    fail "$program lacks a hardening feature (hardening-check above)"
  case $arch in
    amd64 | i386)
      main_code=$(objdump -d --no-show-raw-insn --disassemble=main "$build_dir/$program")
      grep -A1 '<main>:' <<<"$main_code" | grep -q endbr ||
        fail "$program was built without control-flow protection"
      ;;
  esac
done
echo "package $(basename "$deb"): ok"
