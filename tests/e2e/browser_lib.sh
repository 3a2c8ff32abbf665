# For the tests that drive headless chromium through puppeteer-core (tests/web): where
# the browser and the node modules are. A missing browser or node fails, or is a skip
# (status 77) where the machine cannot have it (missing_tool.sh); missing modules fail,
# since make deps installs them wherever node can be had.
# Usage: source browser_lib.sh MODULE...   (sets browser and modules)
browser=${CHROMIUM:-/usr/bin/chromium}
modules=${KESTRIAD_SOURCE:?}/tests/web/node_modules

source "$KESTRIAD_SOURCE/tests/missing_tool.sh"
[ -x "$browser" ] || missing_tool chromium "no chromium at $browser"
command -v node >/dev/null || missing_tool nodejs "no node to drive chromium"
for module in "$@"; do
  [ -d "$modules/$module" ] ||
    { echo "FAIL: $module is not installed: run 'npm ci' in tests/web (make does)"; exit 1; }
done
