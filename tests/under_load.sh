#!/bin/bash
# Runs a command with every core kept busy for as long as it runs: one spinning process a
# core (LOAD_CORES, every core unless set), at the command's own priority, each ended by
# its process id when the command ends, however it ends. It shows that what the command
# checks does not lean on having the machine to itself.
# Usage: under_load.sh COMMAND [ARGUMENT]...
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: under_load.sh COMMAND [ARGUMENT]..." >&2; exit 2; }
cores=${LOAD_CORES:-$(nproc)}
spinners=()
stop_spinners() {
  [ ${#spinners[@]} -eq 0 ] || kill "${spinners[@]}" 2>/dev/null
  wait "${spinners[@]}" 2>/dev/null
}
trap stop_spinners EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq "$cores"); do
  bash -c 'while :; do :; done' &
  spinners+=($!)
done
echo "under_load: $cores spinning processes (${spinners[*]}) beside: $*" >&2
status=0
"$@" || status=$?
echo "under_load: '$*' ended with status $status" >&2
exit $status
