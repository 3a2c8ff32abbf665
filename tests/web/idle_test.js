// A tab left without a key meets the door's idle limit, as a BBS caller does: the door
// says why it closes, ends, and the tab is told.
// Usage: node idle_test.js URL
'use strict';
const { launchChromium } = require('./chromium');

async function main() {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(process.argv[2]);
    // Only the outcome is checked; the wait for it is generous.
    await page.waitForFunction(() => window.kestriad && window.kestriad.ended, { timeout: 120000, polling: 200 });
    // The terminal shows what it was sent a moment after it came.
    const shownRows = () =>
      page.evaluate(() => Array.from(document.querySelectorAll('.xterm-accessibility-tree > div'), (d) => d.textContent).join('\n'));
    await page.waitForFunction(() => document.querySelector('.xterm-accessibility-tree').textContent.includes('No key'),
      { timeout: 30000, polling: 200 }).catch(() => {});
    const rows = await shownRows();
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    const told = rows.includes('No key for a long while') && !rows.includes('BBS') &&
      status.includes('has ended: no key came for a long while');
    console.log((told ? 'ok' : 'FAIL') + ': an idle tab is told its door closed\n' + (told ? '' : rows + '\n' + status));
    return told;
  } finally {
    await browser.close();
  }
}

main().then((ok) => process.exit(ok ? 0 : 1), (error) => {
  console.log('FAIL: ' + error.message);
  process.exit(1);
});
