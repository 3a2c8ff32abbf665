# For the tests that drive headless chromium through puppeteer-core (tests/web): where
# the browser and the node modules are, and a skip (status 77) when any is missing.
# Usage: source browser_lib.sh MODULE...   (sets browser and modules)
browser=${CHROMIUM:-/usr/bin/chromium}
modules=${KESTRIAD_SOURCE:?}/tests/web/node_modules

skip() { echo "SKIP: $1"; exit 77; }
[ -x "$browser" ] || skip "no chromium at $browser"
command -v node >/dev/null || skip "no node to drive chromium"
for module in "$@"; do
  [ -d "$modules/$module" ] || skip "$module is not installed: run 'npm ci' in tests/web (make does)"
done
