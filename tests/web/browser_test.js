// The guide in real tabs of headless chromium against a real `kestriad --web`: what the
// page shows (read from the terminal's screen-reader rows and its cells) against what
// the headless backend shows for the same keys, a node per tab, a closed tab's door
// gone, the busy page, the keys the browser would take, printing, and SIGTERM.
// Usage: node browser_test.js URL SERVER_PID NODES HEADLESS_ROWS SAMPLE_DIR WORK_DIR SCREENSHOT
'use strict';
const fs = require('fs');
const { execFileSync } = require('child_process');
const { check, waitFor, launch, finish } = require('./harness');
const { vgaRgb, cursorHidden, pixelColours } = require('./page_reading');

const [url, serverPidText, nodesText, headlessRows, sampleDir, workDir, screenshot] = process.argv.slice(2);
const serverPid = Number(serverPidText);
const nodes = Number(nodesText);

// The doors the server has started and not yet reaped: its children, with their nodes.
function doors() {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid !== serverPid) continue;
      const args = fs.readFileSync('/proc/' + entry + '/cmdline', 'utf8').split('\0');
      const node = args.find((a) => a.startsWith('--node='));
      found.push({ pid: Number(entry), node: node ? Number(node.slice(7)) : 0, args: args });
    } catch (e) {
      // gone meanwhile
    }
  }
  return found;
}

const alive = (pid) => fs.existsSync('/proc/' + pid);

// The bytes a process has read so far (every read of its own counts, a socket's too);
// a process gone counts as having read everything.
function bytesRead(pid) {
  try {
    return Number(/^rchar: (\d+)$/m.exec(fs.readFileSync('/proc/' + pid + '/io', 'utf8'))[1]);
  } catch (e) {
    return Infinity;
  }
}

// A blank is a blank: the door may send a space for a cell the model holds as 0xFF.
const plain = (row) => row.replace(/\u00a0/g, ' ').trimEnd();

async function shownRows(page) {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('.xterm-accessibility-tree > div'), (d) => d.textContent));
}

// Each cell's VGA colours as the terminal holds them: the index of its RGB in the
// palette, 'x' for a colour that is none of the palette's.
async function shownColours(page) {
  return page.evaluate((palette) => {
    const vga = (rgb) => (palette.indexOf(rgb) < 0 ? 'x' : palette.indexOf(rgb).toString(16));
    const buffer = window.kestriad.term.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; y++) {
      const line = buffer.getLine(y);
      let text = '';
      for (let x = 0; x < 80; x++) {
        const cell = line.getCell(x);
        text += (cell.isFgRGB() ? vga(cell.getFgColor()) : 'd') + (cell.isBgRGB() ? vga(cell.getBgColor()) : 'd');
      }
      rows.push(text);
    }
    return rows;
  }, vgaRgb);
}

function headless(keys) {
  return JSON.parse(execFileSync(headlessRows, [sampleDir, ...keys], { encoding: 'utf8' }));
}

// The cells whose colours differ from the headless backend's.
function wrongColours(want, colours) {
  const wrong = [];
  for (let y = 0; y < 25; y++) {
    const glyphs = Array.from(want.rows[y]);
    for (let x = 0; x < 80; x++) {
      const blank = glyphs[x] === ' ' || glyphs[x] === '\u00a0';
      const wantCell = want.colours[y].substr(2 * x, 2), gotCell = colours[y].substr(2 * x, 2);
      // A blank's foreground is never seen, so the door need not send it.
      if (wantCell[1] !== gotCell[1] || (!blank && wantCell[0] !== gotCell[0])) {
        wrong.push(`(${x + 1},${y + 1}) ${JSON.stringify(glyphs[x])} want ${wantCell} got ${gotCell}`);
      }
    }
  }
  return wrong;
}

// The rows and colours of the tab against the headless backend's after the same keys.
// The door's screen may come in more than one piece, and a key that only moves a
// highlight changes colours alone: the tab is read until rows, colours and cursor are
// all the backend's (or the generous limit passes), and then each is checked.
async function compare(page, what, keys) {
  const want = headless(keys);
  const wantRows = want.rows.map(plain);
  let rows = [], wrong = [], hidden = null;
  try {
    await waitFor(what, async () => {
      rows = (await shownRows(page)).map(plain);
      wrong = wrongColours(want, await shownColours(page));
      hidden = await cursorHidden(page);
      return rows.length === 25 && rows.every((row, i) => row === wantRows[i]) && wrong.length === 0 &&
        hidden === (want.cursor === 'hidden');
    }, 60000);
  } catch (e) {
    // reported below
  }
  const differing = wantRows.map((row, i) => (row === rows[i] ? null : `row ${i + 1}:\n  want ${JSON.stringify(row)}\n  got  ${JSON.stringify(rows[i])}`)).filter(Boolean);
  check(what + ': the 25 rows are the headless backend\'s', differing.length === 0, differing.join('\n'));
  check(what + ': every cell in the headless backend\'s colours', wrong.length === 0, wrong.slice(0, 10).join('\n'));
  check(what + ': the cursor hidden as the program hides it', hidden === (want.cursor === 'hidden'),
    'the program\'s cursor is ' + want.cursor);
  // Pixels of the palette's colours: a blank's background, a full block's foreground.
  const cells = [];
  for (let y = 0; y < 25; y++) {
    const glyphs = Array.from(want.rows[y]);
    for (let x = 0; x < 80; x++) {
      const [fg, bg] = [...want.colours[y].substr(2 * x, 2)].map((d) => parseInt(d, 16));
      if (glyphs[x] === ' ' && !pixelsSeen.has(bg)) cells.push({ x, y, colour: bg, full: false });
      else if (glyphs[x] === '\u2588' && !pixelsSeen.has(fg)) cells.push({ x, y, colour: fg, full: true });
      else continue;
      pixelsSeen.add(cells[cells.length - 1].colour);
    }
  }
  const pixels = await pixelColours(page, cells);
  cells.forEach((cell, k) => {
    check(`${what}: a pixel of colour ${cell.colour} at (${cell.x + 1},${cell.y + 1}) is the palette's`,
      pixels[k] === vgaRgb[cell.colour], pixels[k].toString(16) + ' for ' + vgaRgb[cell.colour].toString(16));
  });
}
// The colours whose pixels have been checked on some screen.
const pixelsSeen = new Set();

async function shows(page, text) {
  return (await shownRows(page)).some((row) => row.includes(text));
}

async function press(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}

async function openTab(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 900, height: 620 });
  page.on('pageerror', (e) => check('no script error on the page', false, e.message));
  // The page's session socket, for a test that sends a message of its own on it.
  await page.evaluateOnNewDocument(() => {
    const PageSocket = window.WebSocket;
    window.WebSocket = function (...args) {
      const socket = new PageSocket(...args);
      if (!window.kestriadSocket) window.kestriadSocket = socket;
      return socket;
    };
    Object.assign(window.WebSocket, PageSocket);
    window.WebSocket.prototype = PageSocket.prototype;
  });
  await page.goto(url);
  return page;
}

async function statusOf(page) {
  return page.evaluate(() => (document.getElementById('status') || document.getElementById('busy')).textContent);
}

async function main() {
  const browser = await launch();
  try {
    // Tab one: intro, menus, an article, printing, an advertisement in ANSI art, FIND.
    const one = await openTab(browser);
    await waitFor('the intro', () => shows(one, 'Please distribute this program!'));
    check('tab one is on node 1', (await statusOf(one)).includes('node 1'), await statusOf(one));
    await one.evaluate(() => { window.sameDocument = true; });
    await press(one, ['x']);
    await waitFor('the menu', () => shows(one, 'Complete List'));
    await press(one, ['Enter']);
    await waitFor('the article', () => shows(one, 'ESC - exit viewer'));
    await compare(one, 'the Complete List article', ['x', 'Enter']);

    // F5 would reload the page and F1 open help: the page keeps them for the guide.
    const functionKeys = ['F1', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10'];
    await press(one, functionKeys);
    check('F5 leaves the page as it is', await one.evaluate(() => window.sameDocument === true));
    await compare(one, 'the article after F1, F3 to F10', ['x', 'Enter', ...functionKeys]);

    // F2 prints, to the printer set for the server.
    const printed = workDir + '/state/printed';
    await press(one, ['F2']);
    await waitFor('the printout', () => fs.existsSync(printed) && fs.readFileSync(printed, 'latin1').length > 0);
    check('F2 prints the article to KESTRIAD_PRINTER', fs.readFileSync(printed, 'latin1').includes('\r\n'));

    // Escape alone in its message, then '[' in the next: a door that waited for the
    // rest of a sequence would take the two for the start of one and drop both. The
    // door takes each message as whole keys: Escape, and then '[' at the menu.
    // The menu is drawn over the article in more than one piece (its stars twinkle, so
    // it is not compared whole): the article's footer may still show beside the menu's
    // first rows. The tab is read until the menu is there and the article gone.
    await one.evaluate(() => { window.kestriadSocket.send('\x1b'); window.kestriadSocket.send('['); });
    const left = await waitFor('the menu again, the article gone', async () =>
      (await shows(one, 'Complete List')) && !(await shows(one, 'ESC - exit viewer'))).then(() => true, () => false);
    check('Escape alone in a message leaves the article for the menu', left, (await shownRows(one)).join('\n'));
    if (screenshot) {
      await one.screenshot({ path: screenshot });
      check('the screenshot is written', fs.statSync(screenshot).size > 0);
    }
    await press(one, ['ArrowRight', 'Enter']);
    await waitFor('the advertisement', () => shows(one, 'Press a key'));
    await compare(one, 'an advertisement in ANSI art', ['x', 'Enter', ...functionKeys, 'F2', 'Escape', '[', 'ArrowRight', 'Enter']);
    const toSearch = ['x', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'];
    await press(one, toSearch);
    await waitFor('the search screen', () => shows(one, 'BBS Searcher'));
    await press(one, ['ArrowUp', 'ArrowUp', 'Enter']);
    await waitFor('the result list', () => shows(one, 'PAGE-DOWN to view another page'));
    const before = ['x', 'Enter', ...functionKeys, 'F2', 'Escape', '[', 'ArrowRight', 'Enter', ...toSearch];
    await compare(one, 'the FIND result list', [...before, 'ArrowUp', 'ArrowUp', 'Enter']);
    await press(one, ['Enter']);
    await waitFor('a card', () => shows(one, 'Max Baud:'));
    const toCard = [...before, 'ArrowUp', 'ArrowUp', 'Enter', 'Enter'];
    await compare(one, 'a BBS card', toCard);
    // The paging keys in the list, and the keys it has no use for, as at the console.
    await press(one, ['Escape', 'PageDown']);
    await compare(one, 'the result list after Page Down', [...toCard, 'Escape', 'PageDown']);
    const others = ['PageUp', 'End', 'Home', 'Insert', 'Delete', 'ArrowDown', 'ArrowDown'];
    await press(one, others);
    await compare(one, 'the result list after Page Up, End, Home, Insert, Delete, Down', [...toCard, 'Escape', 'PageDown', ...others]);

    // Tab two: a node of its own, a process of its own.
    const two = await openTab(browser);
    await waitFor('the intro in tab two', () => shows(two, 'Please distribute this program!'));
    const both = doors();
    check('two tabs, two doors on nodes 1 and 2', both.length === 2 && both.map((d) => d.node).sort().join() === '1,2', JSON.stringify(both));
    check('each door is kestriad --stdio --browser', both.every((d) => d.args.includes('--stdio') && d.args.includes('--browser')), JSON.stringify(both));
    check('tab two is on node 2', (await statusOf(two)).includes('node 2'), await statusOf(two));

    // A tab beyond --nodes: the busy page, and nothing started.
    const three = await openTab(browser);
    const busy = await waitFor('the busy page', async () => {
      const text = await three.evaluate(() => document.body.innerText);
      return text.includes('busy') && text;
    });
    check('a tab beyond the nodes is told they are busy', busy.includes(`All ${nodes} nodes are busy, try again in a while`), busy);
    // A page that was loaded while a node was free and asks for its session too late.
    const late = await one.evaluate(() => new Promise((resolve) => {
      const socket = new WebSocket('ws://' + location.host + '/session');
      socket.onclose = (event) => resolve({ code: event.code, reason: event.reason });
    }));
    check('a session asked for when every node is busy is told so (1013)', late.code === 1013 && late.reason.includes(`All ${nodes} nodes are busy`), JSON.stringify(late));
    check('no door starts for either', doors().length === 2, JSON.stringify(doors()));
    await three.close();

    // Closing a tab ends its door and frees its node.
    const door = doors().find((d) => d.node === 2);
    await two.close();
    await waitFor('the closed tab\'s door to end', () => !alive(door.pid));
    check('closing a tab ends its door', !alive(door.pid));
    await waitFor('the node to be free', () => doors().length === 1);

    // A message within the server's limit (4 kB) is taken and passed on to the door,
    // its session kept; one beyond it ends that session, door and all (the browser may
    // see the close as 1009 or, when the server's socket goes with unread bytes, as
    // 1006). Each step waits for what shows it, never for a while: the door has read
    // the small message once its count of bytes read has grown by its size.
    await one.evaluate(() => new Promise((resolve) => {
      const socket = new WebSocket('ws://' + location.host + '/session');
      socket.binaryType = 'arraybuffer';
      window.limits = { socket: socket, code: null };
      socket.onclose = (event) => {
        window.limits.code = event.code;
        resolve();
      };
      // The door's first screen: it has started and is past reading its data file.
      socket.onmessage = (event) => {
        if (typeof event.data !== 'string') resolve();
      };
    }));
    const limitsDoor = doors().find((d) => d.node === 2);
    check('the session for the message limits has a door', limitsDoor !== undefined, JSON.stringify(doors()));
    const readBefore = bytesRead(limitsDoor.pid);
    await one.evaluate(() => window.limits.socket.send('\x1b'.repeat(3000)));
    await waitFor('the door to read the message within the limit, or the session to end', async () =>
      bytesRead(limitsDoor.pid) >= readBefore + 3000 || (await one.evaluate(() => window.limits.code !== null)));
    const afterSmall = await one.evaluate(() =>
      ({ open: window.limits.socket.readyState === WebSocket.OPEN, code: window.limits.code }));
    check('a message within the limit keeps its session', afterSmall.open, JSON.stringify(afterSmall));
    await one.evaluate(() => window.limits.socket.send('\x1b'.repeat(5000)));
    const closed = await waitFor('the session to end after the message over the limit',
      () => one.evaluate(() => window.limits.code));
    check('a message over the limit ends its session', [1009, 1006].includes(closed), String(closed));
    await waitFor('that session\'s door to end', () => doors().length === 1);
    const four = await openTab(browser);
    await waitFor('the intro in a new tab', () => shows(four, 'Please distribute this program!'));
    check('the freed node serves the next tab', (await statusOf(four)).includes('node 2'), await statusOf(four));

    // Exit in the guide ends the door, and the tab is told.
    const leaving = doors().find((d) => d.node === 2);
    await press(four, ['x']);
    await waitFor('the menu in tab four', () => shows(four, 'Complete List'));
    await press(four, ['ArrowLeft', 'Enter']);
    await waitFor('the door to end after Exit', async () => {
      if (await four.evaluate(() => window.kestriad.ended)) return true;
      await press(four, ['x']);
      await new Promise((resolve) => setTimeout(resolve, 500));
      return false;
    });
    check('Exit tells the tab the guide has ended', (await statusOf(four)).includes('has ended'), await statusOf(four));
    await waitFor('the exited door to be reaped', () => !alive(leaving.pid) && doors().length === 1);
    await four.close();
    const five = await openTab(browser);
    await waitFor('the intro in tab five', () => shows(five, 'Please distribute this program!'));

    // SIGTERM: the server closes every session and reaps every door.
    const open = doors();
    check('two doors before SIGTERM', open.length === 2, JSON.stringify(open));
    process.kill(serverPid, 'SIGTERM');
    for (const page of [one, five]) {
      await waitFor('the tab to hear the server close', () => page.evaluate(() => window.kestriad.ended));
    }
    await waitFor('every door to end', () => open.every((d) => !alive(d.pid)));
    check('SIGTERM ends every door', open.every((d) => !alive(d.pid)));
    check('a tab is told the server is closing', (await statusOf(one)).includes('server is closing'), await statusOf(one));
  } finally {
    await browser.close();
  }
}

finish('browser', main());
