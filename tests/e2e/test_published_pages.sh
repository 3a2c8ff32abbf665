#!/usr/bin/env bash
# The published pages in a real browser: headless chromium reads every page that
# kestriad-dat html writes from the sample article file, and the text of each page's
# screens is the text the program shows for that section, run headless: the pager page
# by page, or the screen a typed section leaves. The kinds come from the index as the
# browser read it.
set -euo pipefail
: "${KESTRIAD_BUILD:?KESTRIAD_BUILD must name the build directory}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$KESTRIAD_BUILD/kestriad-dat" html "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" -o "$work/pages"
mkdir "$work/program"
cp "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" "$work/program/"

dom() {
  timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/browser" \
    --dump-dom "file://$1" 2>/dev/null
}

# The text of each screen of a DOM, a line holding a form feed after each: the tags
# gone and the entities the browser writes back turned into their characters.
screens_of_dom() {
  perl -0777 -ne 'while (/<pre class="screen">(.*?)<\/pre>/gs) {
    my $t = $1; $t =~ s/<[^>]*>//g;
    $t =~ s/&lt;/</g; $t =~ s/&gt;/>/g; $t =~ s/&quot;/"/g; $t =~ s/&nbsp;/\xc2\xa0/g;
    $t =~ s/&amp;/&/g; print "$t\n\f\n"; }'
}

# Blanks at a row's end and blank rows at a screen's end are not told apart: the program's
# text leaves them out where the screen is black, a page keeps every cell.
normalised() { perl -0777 -pe 's/ +$//mg; s/\n+\f\n/\n\f\n/g'; }

dom "$work/pages/index.html" >"$work/index.dom"
grep -q 'Listing of articles' "$work/index.dom" || fail "the browser shows no article list"
perl -ne 'print "$1 $2 $3\n" while /<a href="([^"]+)">([^<]+)<\/a> \((paged|typed)\)/g' \
  "$work/index.dom" >"$work/sections"
[ "$(wc -l <"$work/sections")" -ge 20 ] || fail "the index lists $(wc -l <"$work/sections") sections"

checked=0
while read -r file key kind; do
  dom "$work/pages/$file" | screens_of_dom | normalised >"$work/page.txt"
  (cd "$work/program" && "$KESTRIAD_BUILD/tests/pager_screens" "$kind" "$key") | normalised \
    >"$work/program.txt"
  [ -s "$work/page.txt" ] || fail "$file shows no screen"
  cmp -s "$work/page.txt" "$work/program.txt" || {
    diff "$work/program.txt" "$work/page.txt" >&2 || true
    fail "$file ($kind $key) differs from what the program shows"
  }
  checked=$((checked + 1))
done <"$work/sections"
echo "$checked pages show what the program shows"
