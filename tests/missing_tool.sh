# For a test that cannot find a tool it needs. `make test` may skip such a test (status
# 77, which ctest counts as skipped) only where this machine cannot have the tool at
# all: where Debian offers the package that holds it, `make deps` installs it, so its
# absence is a failure, and the message says what to install.
# Usage (sourced): missing_tool PACKAGE WHAT_IS_MISSING
missing_tool() {
  local package=$1 what=$2 candidate
  candidate=$(apt-cache policy "$package" 2>/dev/null | sed -n 's/^ *Candidate: //p')
  if [ -n "$candidate" ] && [ "$candidate" != "(none)" ]; then
    echo "FAIL: $what, though this machine can have it: install $package (make deps does)"
    exit 1
  fi
  echo "SKIP: $what, and this machine has no package $package to install"
  exit 77
}
