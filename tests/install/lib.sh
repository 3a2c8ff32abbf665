# What an installation must hold, and the checks an installed tree must pass wherever it
# was unpacked: the programs run from there and find their sample there.
set -euo pipefail

# The files an installation under PREFIX holds (relative to the root), one a line, sorted.
expected_files() {
  local source_dir=$1 prefix=$2 page article
  {
    printf '%s\n' bin/kestriad bin/kestriad-dat bin/kestriad-bbs \
      share/kestriad/sample/KESTRIAD.DAT share/kestriad/sample/bbs.dat \
      share/kestriad/sources/bbs.csv share/doc/kestriad/README.md share/doc/kestriad/copyright \
      share/doc/kestriad/changelog.gz share/doc/kestriad/web.md share/doc/kestriad/packaging.md \
      share/doc/kestriad/bbs-export.schema.json share/doc/kestriad/screens/web.png \
      share/bash-completion/completions/kestriad \
      share/bash-completion/completions/kestriad-dat share/bash-completion/completions/kestriad-bbs \
      lib/systemd/system/kestriad-web.service
    for article in "$source_dir"/data/articles/*; do
      echo "share/kestriad/sources/articles/$(basename "$article")"
    done
    [ "$prefix" != /usr ] || echo share/lintian/overrides/kestriad
    for page in "$source_dir"/man/*.1; do
      echo "share/man/man1/$(basename "$page").gz"
    done
  } | sed "s|^|${prefix#/}/|" | sort
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the installed programs under ROOT/PREFIX as a user would, the sample included;
# the installed sample passes its own check (notices only), as in the build that made it.
check_installed_tree() {
  local root=$1 prefix=$2 scratch=$3 build_dir=$4 bin sample found status=0
  bin=$root$prefix/bin
  sample=$root$prefix/share/kestriad/sample
  [ "$("$bin/kestriad" --version)" = "kestriad $KESTRIAD_EXPECTED_VERSION" ] || fail "kestriad --version"
  "$bin/kestriad" --help | grep -q -- '--sample' || fail "kestriad --help lacks --sample"
  found=$(cd "$sample" && "$bin/kestriad-bbs" check bbs.dat) || status=$?
  [ "$status" = 0 ] || fail "kestriad-bbs check on the installed sample: status $status"
  [ "$found" = "$(cd "$build_dir/sample" && "$build_dir/kestriad-bbs" check bbs.dat)" ] ||
    fail "kestriad-bbs check finds other things in the installed sample: $found"
  "$bin/kestriad-dat" verify "$sample/KESTRIAD.DAT" >/dev/null ||
    fail "kestriad-dat verify on the installed sample"
  # Without a terminal the run itself stops (status 1), but only after --sample has
  # found the installed sample from where the tree lies and copied it.
  status=0
  XDG_STATE_HOME=$scratch/state KESTRIAD=DEBUG setsid -w "$bin/kestriad" --sample \
    </dev/null >/dev/null 2>&1 || status=$?
  [ "$status" = 1 ] || fail "kestriad --sample without a terminal: status $status"
  cmp -s "$sample/KESTRIAD.DAT" "$scratch/state/kestriad/sample/KESTRIAD.DAT" ||
    fail "--sample did not copy the installed KESTRIAD.DAT"
  cmp -s "$sample/bbs.dat" "$scratch/state/kestriad/sample/bbs.dat" ||
    fail "--sample did not copy the installed bbs.dat"
}
