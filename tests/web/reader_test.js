// The guide page for every reader, in headless chromium against real servers: every key
// of the guide's key table arrives at a door as that key (whatever had the focus), the
// whole walk by keys alone and by the on-screen keys alone on a phone, the screen whole
// in every window, the live region's words, the end of a session and a new one, a node
// held elsewhere skipped, the bytes of a first and a repeat visit, and axe-core.
// Usage: node reader_test.js GUIDE_URL KEY_URL KEY_LOG STATE_NODES AXE_JS
'use strict';
const fs = require('fs');
const { spawn, spawnSync } = require('child_process');
const { check, waitFor, launch, finish } = require('./harness');

const [guideUrl, keyUrl, keyLog, nodesDir, axePath] = process.argv.slice(2);

// The screen's rows as the terminal holds them.
async function rows(page) {
  return page.evaluate(() => window.kestriadSpoken.snapshot(window.kestriad.term).text);
}
async function shows(page, text) {
  return (await rows(page)).some((row) => row.includes(text));
}
async function statusOf(page) {
  return page.evaluate(() => (document.getElementById('status') || document.getElementById('busy')).textContent);
}

// Whether a door holds the node now, asked as the server asks: a lock on its folder.
const nodeHeld = (node) => spawnSync('flock', ['-n', nodesDir + '/' + node, 'true']).status !== 0;
const nodesFree = () => waitFor('the doors to end', () => !nodeHeld(1) && !nodeHeld(2));

async function open(browser, url, viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.on('pageerror', (e) => check('no script error on the page', false, e.message));
  await page.goto(url);
  return page;
}

// --- Keys: each pressed through page.keyboard, each read by the door as a BIOS key word.
const keyTable = [
  [' ', '3920'], ['Enter', '1c0d'], ['a', '1e61'], ['z', '2c7a'], ['Q', '1051'], ['7', '0837'],
  ['F1', '3b00'], ['F2', '3c00'], ['F3', '3d00'], ['F4', '3e00'], ['F5', '3f00'], ['F6', '4000'],
  ['F7', '4100'], ['F8', '4200'], ['F9', '4300'], ['F10', '4400'],
  ['ArrowUp', '4800'], ['ArrowDown', '5000'], ['ArrowLeft', '4b00'], ['ArrowRight', '4d00'],
  ['PageUp', '4900'], ['PageDown', '5100'], ['Home', '4700'], ['End', '4f00'],
  ['Insert', '5200'], ['Delete', '5300'], ['Escape', '011b'],
];
const logged = () => (fs.existsSync(keyLog) ? fs.readFileSync(keyLog, 'utf8').split('\n').filter(Boolean) : []);

async function keysArrive(page, what, keys) {
  const before = logged().length;
  for (const key of keys) await page.keyboard.press(key);
  const want = keys.map((key) => keyTable.find((row) => row[0] === key)[1]);
  let got = [];
  try {
    await waitFor(what, () => (got = logged().slice(before)).length >= want.length);
  } catch (e) {
    // reported below
  }
  check(what, got.join(' ') === want.join(' '), 'want ' + want.join(' ') + '\ngot  ' + got.join(' '));
}

async function testKeys(browser) {
  const page = await open(browser, keyUrl, { width: 1280, height: 800 });
  await waitFor('the key door', () => shows(page, 'Keys:'));
  await page.evaluate(() => { window.sameDocument = true; });
  await keysArrive(page, 'every key of the key table arrives as itself, no click first', keyTable.map((row) => row[0]));
  check('F5 leaves the page as it is', await page.evaluate(() => window.sameDocument === true));
  await page.click('#screen');
  await keysArrive(page, 'after a click on the screen: Space, letters, Enter', [' ', 'a', 'Q', 'Enter']);
  await page.evaluate(() => document.activeElement.blur());
  await keysArrive(page, 'with the focus off the screen, the first key arrives and the next ones too', ['z', ' ', 'ArrowDown', 'F2']);
  check('the focus is back on the screen', await page.evaluate(() => document.activeElement === window.kestriad.term.textarea));
  await page.click('#status');
  await keysArrive(page, 'after a click beside the screen, Space arrives (no scrolling)', [' ', 'PageDown', 'a']);
  const other = await browser.newPage();
  await other.bringToFront();
  await page.bringToFront();
  await keysArrive(page, 'after the tab had lost the focus, the first key arrives', ['a', ' ', 'Escape']);
  await other.close();
  await page.close();
}

// --- The walk: intro, menu, article, back, FIND, list, card, back, Exit.
const walk = [
  { keys: [' '], until: 'Complete List', what: 'the menu' },
  { keys: ['ArrowDown'], until: 'Local Prefixes', what: 'the highlight on Local Prefixes', spoken: 'Local Prefixes, selected' },
  { keys: ['ArrowUp'], until: 'Complete List', what: 'the highlight on Complete List', spoken: 'Complete List, selected' },
  { keys: ['Enter'], until: 'ESC - exit viewer', what: 'the Complete List article' },
  { keys: ['PageDown'], until: 'ESC - exit viewer', what: 'the article\'s next page' },
  { keys: ['Escape'], until: 'Complete List', what: 'the menu again' },
  { keys: ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'], until: 'BBS Searcher', what: 'the search screen' },
  { keys: ['ArrowUp', 'ArrowUp', 'Enter'], until: 'PAGE-DOWN to view another page', what: 'the FIND list' },
  { keys: ['Enter'], until: 'Max Baud:', what: 'a card', spoken: 'Max Baud' },
  { keys: ['Escape'], until: 'CUSTOM BBS LISTING', what: 'the list again' },
  { keys: ['Escape'], until: 'BBS Searcher', what: 'the search screen again' },
  { keys: ['ArrowDown', 'Enter'], until: 'Complete List', what: 'the menu after QUIT' },
];

// Presses each step's keys, by the keyboard or by the on-screen keys.
async function walkThrough(page, how, press) {
  await waitFor('the intro ' + how, () => shows(page, 'Please distribute this program!'));
  // A reader takes in each screen before the next key, as the live region does.
  const settled = () => page.evaluate(() => window.kestriad.settled);
  await waitFor('the intro to be said', async () => (await settled()) > 0);
  for (const step of walk) {
    const heard = await page.evaluate(() => window.kestriad.spoken.length);
    const before = await settled();
    for (const key of step.keys) await press(key);
    let reached = false;
    try {
      reached = await waitFor(step.what, () => shows(page, step.until));
      await waitFor('the screen to settle after ' + step.what, async () => (await settled()) > before);
    } catch (e) {
      // reported below
    }
    check(how + ': ' + step.what, reached, (await rows(page)).join('\n'));
    const said = await page.evaluate((from) => window.kestriad.spoken.slice(from).map((s) => s.text), heard);
    check(how + ': the live region says what changed on ' + step.what, said.length > 0, JSON.stringify(said));
    if (step.spoken) {
      let said = [];
      try {
        await waitFor('the live region on ' + step.what, async () => {
          said = await page.evaluate((from) => window.kestriad.spoken.slice(from).map((s) => s.text), heard);
          return said.some((text) => text.includes(step.spoken));
        });
      } catch (e) {
        // reported below
      }
      check(how + ': the live region says "' + step.spoken + '"', said.some((text) => text.includes(step.spoken)), JSON.stringify(said));
    }
  }
  // Exit: the closing screens, each ended by a key, end the door.
  await press('ArrowLeft');
  await press('Enter');
  await waitFor('the end of the session ' + how, async () => {
    if (await page.evaluate(() => window.kestriad.ended)) return true;
    await press(' ');
    await new Promise((resolve) => setTimeout(resolve, 500));
    return false;
  }, 60000);
  check(how + ': Exit ends the session', true);
}

// What the live region said over a walk: words from the screen of that moment only.
async function checkSpoken(page, how) {
  const spoken = await page.evaluate(() => window.kestriad.spoken);
  const drawing = /[\u2500-\u259f\u00b7]/;
  const bad = [];
  for (const entry of spoken) {
    const screenText = entry.rows.join(' ');
    const words = entry.text.split(/[\s,.]+/).filter((w) => w && w !== 'selected');
    const foreign = words.filter((w) => !screenText.includes(w));
    if (drawing.test(entry.text) || foreign.length > 0) bad.push(JSON.stringify(entry.text) + ' (not on the screen: ' + foreign.join(' ') + ')');
  }
  check(how + ': every text the live region said is words from the screen, no drawing', bad.length === 0, bad.join('\n'));
  const regions = await page.evaluate(() => Array.from(document.querySelectorAll('[aria-live], .live-region'), (e) => e.id || e.className));
  check(how + ': the page\'s one live region is its own (none reads the drawing)', regions.join() === 'spoken', regions.join());
}

async function testDesktopWalk(browser) {
  const page = await open(browser, guideUrl, { width: 1280, height: 800 });
  check('no on-screen keys without touch', await page.evaluate(() => document.getElementById('touch-keys').hidden));
  await walkThrough(page, 'by keys', (key) => page.keyboard.press(key));
  await checkSpoken(page, 'by keys');
  const tree = await page.evaluate(() => Array.from(document.querySelectorAll('.xterm-accessibility-tree > div'), (d) => d.textContent));
  check('the 25 rows are readable as text', tree.length === 25, String(tree.length));

  // The end of a session: dimmed, told in a browser's words, and a new one on the page.
  const end = await page.evaluate(() => ({
    opacity: Number(getComputedStyle(document.getElementById('screen')).opacity),
    status: document.getElementById('status').textContent,
    again: !document.getElementById('again').hidden,
  }));
  check('the ended screen is dimmed', end.opacity < 1, JSON.stringify(end));
  check('the status says the guide has ended, in a browser\'s words', end.status.includes('has ended') && !/BBS|Reload/.test(end.status), end.status);
  check('a "Start again" button is shown', end.again);
  await page.click('#again');
  await waitFor('the intro of a new session', () => shows(page, 'Please distribute this program!'));
  check('"Start again" opens a new session on the same page', await page.evaluate(() => window.kestriad.sessions === 2 && !window.kestriad.ended));
  await page.close();
}

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

async function testTouchWalk(browser) {
  const page = await open(browser, guideUrl, phone);
  const buttons = await page.evaluate(() => Array.from(document.querySelectorAll('#touch-keys button'), (b) => ({
    name: b.getAttribute('aria-label'), key: b.dataset.key, shown: b.getBoundingClientRect().height > 0,
  })));
  check('a touch screen shows the on-screen keys, each a button with a name',
    buttons.length === 11 && buttons.every((b) => b.shown && b.name), JSON.stringify(buttons));
  await waitFor('the screen to fit the phone', () => page.evaluate(() => window.kestriad.fitted > 0));
  const box = await screenBox(page);
  check('on the phone the whole screen and the keys are inside the window without scrolling',
    box.left >= 0 && box.right <= box.width && box.bottom <= box.height && box.scrollHeight <= box.height && box.scrollWidth <= box.width,
    JSON.stringify(box));
  await walkThrough(page, 'by on-screen keys', (key) => page.tap(`#touch-keys button[data-key="${key}"]`));
  await checkSpoken(page, 'by on-screen keys');
  await page.close();
}

async function testScaling(browser) {
  const page = await open(browser, guideUrl, { width: 1280, height: 800 });
  await waitFor('the intro', () => shows(page, 'Please distribute this program!'));
  // The fit after the load first: ending after the count was read, it would pass for
  // the fit to the first new size.
  await waitFor('the screen to fit the window', () => page.evaluate(() => window.kestriad.fitted > 0));
  for (const viewport of [{ width: 320, height: 568 }, { width: 390, height: 844 }, { width: 700, height: 500 }, { width: 1280, height: 800 }, { width: 3840, height: 2160 }]) {
    const fitted = await page.evaluate(() => window.kestriad.fitted);
    await page.setViewport(viewport);
    // The page fits the screen again on its resize event.
    await waitFor('the screen to fit ' + viewport.width, () => page.evaluate((n) => window.kestriad.fitted > n, fitted));
    const got = await screenBox(page);
    const inside = got.left >= 0 && got.top >= 0 && got.right <= got.width && got.bottom <= got.height && got.lastRowBottom <= got.height;
    const large = got.right - got.left >= 0.8 * got.width || got.bottom - got.top >= 0.6 * got.height;
    check(`at ${viewport.width} x ${viewport.height} all 80 columns and 25 rows are inside the window`,
      inside && got.cols === 80 && got.rows === 25, JSON.stringify(got));
    check(`at ${viewport.width} x ${viewport.height} the page does not scroll`,
      got.scrollWidth <= got.width && got.scrollHeight <= got.height, JSON.stringify(got));
    check(`at ${viewport.width} x ${viewport.height} the screen fills the window's width or height`, large, JSON.stringify(got));
  }
  // The list of keys opened: still no scrolling, the screen makes room.
  const fitted = await page.evaluate(() => window.kestriad.fitted);
  await page.click('#keys summary');
  await waitFor('the screen to fit beside the list of keys', () => page.evaluate((n) => window.kestriad.fitted > n, fitted));
  const opened = await screenBox(page);
  check('with the list of keys open the page does not scroll', opened.scrollHeight <= opened.height && opened.bottom <= opened.height, JSON.stringify(opened));
  await page.close();
}

// Where the screen is drawn, against the window.
async function screenBox(page) {
  return page.evaluate(() => {
    const box = document.querySelector('.xterm-screen').getBoundingClientRect();
    const last = document.querySelector('.xterm-rows > div:last-child').getBoundingClientRect();
    return {
      left: box.left, right: box.right, top: box.top, bottom: box.bottom, lastRowBottom: last.bottom,
      width: innerWidth, height: innerHeight,
      scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
      cols: window.kestriad.term.cols, rows: window.kestriad.term.rows,
    };
  });
}

// Chromium's own count of the bytes each HTTP response took on the wire.
async function visit(context) {
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const responses = new Map();
  let bytes = 0;
  // The status on the wire (a 304 is shown to the page as the 200 it revalidated).
  const wire = new Map();
  cdp.on('Network.responseReceivedExtraInfo', (e) => wire.set(e.requestId, e.statusCode));
  cdp.on('Network.responseReceived', (e) => { if (e.type !== 'WebSocket') responses.set(e.requestId, { url: e.response.url }); });
  cdp.on('Network.loadingFinished', (e) => { if (responses.has(e.requestId)) bytes += e.encodedDataLength; });
  await page.goto(guideUrl, { waitUntil: 'load' });
  await waitFor('the intro', () => shows(page, 'Please distribute this program!'));
  await page.close();
  for (const [id, response] of responses) response.status = wire.get(id);
  return { bytes: bytes, responses: Array.from(responses.values()) };
}

async function testBytes(browser) {
  const context = await browser.createBrowserContext();
  const first = await visit(context);
  console.log('note: a first visit took ' + first.bytes + ' bytes');
  check('a first visit transfers at most 150 KB', first.bytes <= 150 * 1024 && first.responses.length >= 5, JSON.stringify(first));
  const again = await visit(context);
  const revalidated = again.responses.every((r) => r.status === 304);
  check('a repeat visit only revalidates (every answer 304)', revalidated && again.responses.length >= 5, JSON.stringify(again));
  console.log('note: a repeat visit took ' + again.bytes + ' bytes');
  check('a repeat visit transfers at most 10 KB', again.bytes <= 10 * 1024, String(again.bytes));
  await context.close();
}

async function testAxe(browser) {
  const page = await browser.newPage();
  await page.setBypassCSP(true);
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(guideUrl);
  await waitFor('the intro', () => shows(page, 'Please distribute this program!'));
  await page.keyboard.press(' ');
  await waitFor('the menu', () => shows(page, 'Complete List'));
  await page.addScriptTag({ path: axePath });
  // The screen's cells are the guide's own colours: only their contrast is left aside.
  const result = await page.evaluate(async () => {
    const all = await axe.run(document, { rules: { 'color-contrast': { enabled: false } } });
    const contrast = await axe.run({ exclude: [['.xterm-rows']] }, { runOnly: ['color-contrast'] });
    return [...all.violations, ...contrast.violations].map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
  });
  check('axe-core finds no violation on the guide page', result.length === 0, result.join('\n'));
  await page.close();
}

async function testHeldNode(browser) {
  await nodesFree();
  // Another process holds node 1, as a door of a second server would.
  const holder = spawn('flock', ['-n', nodesDir + '/1', '-c', 'echo held; exec sleep 600'], { stdio: ['ignore', 'pipe', 'ignore'] });
  await new Promise((resolve, reject) => {
    holder.stdout.on('data', resolve);
    holder.on('exit', () => reject(new Error('could not hold node 1')));
  });
  try {
    const page = await open(browser, guideUrl, { width: 1280, height: 800 });
    await waitFor('the intro on a free node', () => shows(page, 'Please distribute this program!'));
    check('a node held by another process is skipped', (await statusOf(page)).includes('node 2'), await statusOf(page));
    const busy = await open(browser, guideUrl, { width: 1280, height: 800 });
    const text = await waitFor('the busy page', async () => {
      const body = await busy.evaluate(() => document.body.innerText);
      return body.includes('busy') && body;
    });
    check('no node free now: the busy page', text.includes('All 2 nodes are busy'), text);
    const font = await busy.evaluate(() => getComputedStyle(document.querySelector('h1')).fontFamily);
    check('the busy page is in the page\'s own font', font.includes('DejaVu Sans'), font);
    await busy.close();
    await page.close();
  } finally {
    holder.kill();
  }
}

async function main() {
  const browser = await launch();
  try {
    await testKeys(browser);
    await testDesktopWalk(browser);
    await nodesFree();
    await testTouchWalk(browser);
    await nodesFree();
    await testScaling(browser);
    await nodesFree();
    await testBytes(browser);
    await nodesFree();
    await testAxe(browser);
    await testHeldNode(browser);
  } finally {
    await browser.close();
  }
}

finish('reader', main());
