#!/usr/bin/env bash
# The published pages in a real browser: headless chromium reads every page that
# kestriad-dat html writes from the sample article file, and the text of each page's
# screens is the text the program shows for that section, run headless: the pager page
# by page, or the screen a typed section leaves. The kinds come from the index as the
# browser read it. The board list of kestriad-bbs export --format html shows each
# board's card as the result browser shows it, and sorts in the browser. Then, driven
# by puppeteer-core (tests/web/published_pages_test.js): axe-core on the pages, the
# articles' titles, and the board list's search against kestriad-bbs search.
set -euo pipefail
: "${KESTRIAD_BUILD:?KESTRIAD_BUILD must name the build directory}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$KESTRIAD_BUILD/kestriad-dat" html "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" -o "$work/pages"
mkdir "$work/program"
cp "$KESTRIAD_BUILD/sample/KESTRIAD.DAT" "$KESTRIAD_BUILD/sample/bbs.dat" "$work/program/"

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
  (cd "$work/program" && "$KESTRIAD_BUILD/tests/program_screens" "$kind" "$key") | normalised \
    >"$work/program.txt"
  [ -s "$work/page.txt" ] || fail "$file shows no screen"
  cmp -s "$work/page.txt" "$work/program.txt" || {
    diff "$work/program.txt" "$work/page.txt" >&2 || true
    fail "$file ($kind $key) differs from what the program shows"
  }
  checked=$((checked + 1))
done <"$work/sections"
echo "$checked pages show what the program shows"

# The cards of the board list, in the list's order: the first, one on the second page
# of the browser, and the last.
"$KESTRIAD_BUILD/kestriad-bbs" export "$KESTRIAD_BUILD/sample/bbs.dat" --format html \
  -o "$work/pages/list.html"
dom "$work/pages/list.html" | screens_of_dom | normalised >"$work/cards.txt"
boards=$(grep -c $'^\f$' "$work/cards.txt")
[ "$boards" -gt 20 ] || fail "the list shows $boards cards"
for n in 1 20 "$boards"; do
  perl -0777 -ne "print((split /(?<=\f\n)/)[$n - 1])" "$work/cards.txt" >"$work/page.txt"
  (cd "$work/program" && "$KESTRIAD_BUILD/tests/program_screens" card "$n") | normalised \
    >"$work/program.txt"
  cmp -s "$work/page.txt" "$work/program.txt" || {
    diff "$work/program.txt" "$work/page.txt" >&2 || true
    fail "the card of board $n differs from the one the result browser shows"
  }
done
echo "the board list's cards are the result browser's"

# The board list's sort, pressed in the browser: a page beside the list (file pages may
# read each other only with --allow-file-access-from-files) presses column heads and
# writes down the order of the boards after each press, and whether every card still
# follows its board.
cat >"$work/pages/press.html" <<'PAGE'
<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>press</title></head><body>
<iframe id="list" src="list.html"></iframe><pre id="out"></pre>
<script>
document.getElementById("list").addEventListener("load", function () {
  var page = document.getElementById("list").contentDocument;
  var heads = page.querySelectorAll("th button");
  var keys = function (column) {
    return Array.prototype.map.call(page.querySelectorAll("tbody"), function (board) {
      return board.rows[0].cells[column].dataset.key;
    }).join(" ");
  };
  var lines = [];
  var press = function (column) { heads[column].click(); lines.push(keys(column)); };
  press(7); press(7); press(0); press(0);
  lines.push(Array.prototype.every.call(page.querySelectorAll("tbody"), function (board) {
    return board.rows[1].textContent.indexOf(board.rows[0].cells[1].textContent) >= 0;
  }) ? "cards follow" : "cards astray");
  document.getElementById("out").textContent = lines.join("\n");
});
</script></body></html>
PAGE
timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/browser" \
  --allow-file-access-from-files --virtual-time-budget=10000 \
  --dump-dom "file://$work/pages/press.html" 2>/dev/null |
  perl -0777 -ne 'print $1 if /<pre id="out">(.*?)<\/pre>/s' >"$work/pressed"
sorted() { tr ' ' '\n' <<<"$1" | sort -n -c "${@:2}"; }
mapfile -t pressed <"$work/pressed"
[ "${#pressed[@]}" -eq 5 ] || fail "the sort script gave: $(cat "$work/pressed")"
sorted "${pressed[0]}" || fail "Baud pressed once is not slowest first: ${pressed[0]}"
sorted "${pressed[1]}" -r || fail "Baud pressed again is not fastest first: ${pressed[1]}"
[ "${pressed[1]}" != "${pressed[0]}" ] || fail "the second press changed nothing"
sorted "${pressed[3]}" -r && sorted "${pressed[2]}" || fail "### does not sort by number"
[ "$(tr ' ' '\n' <<<"${pressed[2]}" | wc -l)" -gt 20 ] || fail "too few boards: ${pressed[2]}"
[ "${pressed[4]}" = "cards follow" ] || fail "a card no longer follows its board"
echo "the board list sorts by its columns in the browser"

modules="${KESTRIAD_SOURCE:?KESTRIAD_SOURCE must name the source tree}/tests/web/node_modules"
for module in puppeteer-core axe-core; do
  [ -d "$modules/$module" ] || fail "$module is not installed: run 'npm ci' in tests/web (make does)"
done
node "$KESTRIAD_SOURCE/tests/web/published_pages_test.js" "$KESTRIAD_BUILD" "$work/pages" "$work" ||
  fail "the pages in chromium"
