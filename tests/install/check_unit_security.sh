#!/bin/bash
# The web server's systemd unit as systemd itself rates it: systemd-analyze's offline
# security analysis gives it an exposure of at most 2.0 (of 10), and the unit sets the
# descriptor limit the server sizes its connections by.
# Usage: check_unit_security.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
unit=$1/packaging/kestriad-web.service
[ -f "$unit" ] || fail "no unit $unit"
highest=2.0
report=$(systemd-analyze security --offline=yes --no-pager "$unit" 2>&1) ||
  fail "systemd-analyze could not rate the unit: $report"
score=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$report")
[ -n "$score" ] || fail "no overall exposure level in: $report"
if awk -v score="$score" -v highest="$highest" 'BEGIN { exit !(score > highest) }'; then
  grep '✗' <<<"$report" >&2
  fail "the unit's exposure is $score, above $highest"
fi
grep -q '^LimitNOFILE=[0-9]' "$unit" || fail "the unit sets no LimitNOFILE"
echo "unit $(basename "$unit"): exposure $score (at most $highest)"
