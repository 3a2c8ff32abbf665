// Hostile clients for kestriad --web, over raw loopback sockets: requests the server must
// refuse, a slow flood beside ordinary requests, a burst of WebSocket upgrades, and the
// connections left open when the server is told to stop. Every episode is bounded and
// ends by itself; only outcomes are checked (answered or not, closed or not).
// Usage: node hostile_client.js edges PORT PUBLIC_NAME
//        node hostile_client.js trickle PORT SLOW_CONNECTIONS GETS
//        node hostile_client.js busy PORT UPGRADES
//        node hostile_client.js hold PORT   (says "ready" with its connections open, then waits)
'use strict';
const net = require('net');

const [mode, portText, ...rest] = process.argv.slice(2);
const port = Number(portText);
const own = `127.0.0.1:${port}`;
let failures = 0;

function check(what, ok, detail) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}${ok ? '' : ': ' + detail}`);
  if (!ok) failures += 1;
}

function connect() {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => resolve(socket));
    socket.once('error', reject);
  });
}

// Sends `text` and gathers what comes back: until the server closes when `untilClosed`,
// else until the answer's head is whole or the server closes; `closed` says which. What
// has not come within 30 s (a bound for "it never came", generous for a loaded machine)
// is taken as never coming.
async function exchange(text, untilClosed) {
  const socket = await connect();
  return new Promise((resolve) => {
    let data = Buffer.alloc(0);
    const done = (closed) => {
      clearTimeout(timer);
      socket.removeAllListeners();
      socket.on('error', () => {});
      socket.destroy();
      const head = data.toString('latin1');
      resolve({ status: Number((head.match(/^HTTP\/1\.1 (\d{3})/) || [])[1] || 0), closed, head });
    };
    const timer = setTimeout(() => done(false), 30000);
    socket.on('data', (chunk) => {
      data = Buffer.concat([data, chunk]);
      if (!untilClosed && data.includes('\r\n\r\n')) done(false);
    });
    socket.on('end', () => done(true));
    socket.on('close', () => done(true));
    socket.on('error', () => done(true));
    socket.write(text);
  });
}

const upgradeHeaders = 'Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n' +
  'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n';
const upgrade = (host, origin) =>
  `GET /session HTTP/1.1\r\nHost: ${host}\r\nOrigin: ${origin}\r\n${upgradeHeaders}\r\n`;
const get = (host, extra = '') => `GET / HTTP/1.1\r\nHost: ${host}\r\n${extra}\r\n`;

async function edges(publicName) {
  const cases = [
    ['a rebinding page\'s handshake (its own name as Host and Origin)',
      upgrade(`evil.example:${port}`, `http://evil.example:${port}`), 421, true],
    ['a GET for another name', get(`evil.example:${port}`), 421, true],
    ['a GET for this address on another port', get(`127.0.0.1:${port + 1}`), 421, true],
    ['a GET for localhost', get(`localhost:${port}`), 200, false],
    ['a GET for LOCALHOST', get(`LOCALHOST:${port}`), 200, false],
    ['a GET for this address', get(own), 200, false],
    ['a GET for the public name', get(publicName), 200, false],
    ['a GET for the public name on any port', get(`${publicName}:8443`), 200, false],
    ['a GET for a name ending in the public name', get(`x${publicName}`), 421, true],
    ['an unknown transfer coding', get(own, 'Transfer-Encoding: xchunked\r\n'), 501, true],
    ['a coding before chunked', get(own, 'Transfer-Encoding: gzip, chunked\r\n') + '0\r\n\r\n', 501, true],
    ['chunked alone', get(own, 'Transfer-Encoding: chunked\r\n') + '0\r\n\r\n', 200, false],
    ['HTTP/1.1 without Host', 'GET / HTTP/1.1\r\n\r\n', 400, true],
    ['two Host fields', get(own, `Host: ${own}\r\n`), 400, true],
    ['HTTP/1.0 without Host', 'GET / HTTP/1.0\r\n\r\n', 200, true],
    ['a Host that is no host', get('[::1'), 421, true],
  ];
  for (const [what, text, status, closes] of cases) {
    const answer = await exchange(text, closes);
    check(`${what}: ${status}${closes ? ' and closed' : ''}`,
      answer.status === status && (!closes || answer.closed),
      `got ${answer.status}${answer.closed ? ' and closed' : ' and kept open'}`);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Slow clients that send a header byte a second and come back a little after they are
// closed, while GETs of / go one after another; every GET must be answered.
async function trickle(slowCount, gets) {
  let running = true;
  const slow = async () => {
    while (running) {
      let socket;
      try { socket = await connect(); } catch { await sleep(200); continue; }
      socket.on('error', () => {});
      const closed = new Promise((resolve) => socket.on('close', resolve));
      const line = `GET / HTTP/1.1\r\nHost: ${own}\r\nX-Slow: ${'a'.repeat(4000)}`;
      let at = 0;
      const timer = setInterval(() => { if (running && at < line.length) socket.write(line[at++]); }, 1000);
      await Promise.race([closed, (async () => { while (running) await sleep(200); })()]);
      clearInterval(timer);
      socket.destroy();
      if (running) await sleep(500);
    }
  };
  const clients = Array.from({ length: slowCount }, slow);
  // The flood in place before the first GET.
  await sleep(2000);
  let answered = 0;
  for (let i = 0; i < gets; ++i) {
    const answer = await exchange(get(own, 'Connection: close\r\n'), false);
    if (answer.status === 200) answered += 1;
  }
  running = false;
  await Promise.all(clients);
  check(`${gets} GETs answered beside ${slowCount} slow connections`, answered === gets,
    `${answered} answered`);
}

// Opens a WebSocket and keeps it, never answering a close. Resolves once connected,
// with `told`, the status the handshake gets (0 when the server closes without one).
function openTab(origin = `http://${own}`) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    let data = '';
    let tell;
    const told = new Promise((resolveTold) => { tell = resolveTold; });
    socket.on('connect', () => {
      socket.write(upgrade(own, origin));
      resolve({ socket, told });
    });
    socket.on('data', (chunk) => {
      data += chunk.toString('latin1');
      const status = Number((data.match(/^HTTP\/1\.1 (\d{3})/) || [])[1] || 0);
      if (status) tell(status);
    });
    socket.on('error', () => { tell(0); resolve({ socket, told }); });
    socket.on('close', () => tell(0));
  });
}

// Every node taken by one tab, then a burst of tabs for which there is none, sent in
// batches as tabs that keep coming: the server must answer an ordinary request while
// they are all held open on this side.
async function busy(count) {
  const first = await openTab();
  const firstStatus = await first.told;
  check('the first tab gets its session', firstStatus === 101, `status ${firstStatus}`);
  const tabs = [];
  for (let i = 0; i < count; i += 50) {
    tabs.push(...await Promise.all(Array.from({ length: Math.min(50, count - i) }, () => openTab())));
  }
  // The wait is generous for an answer that takes a moment; a server whose table is full
  // of busy tabs kept for their close reply cannot answer before those go.
  const answer = await exchange(get(own, 'Connection: close\r\n'), false);
  check('a GET is answered while the busy tabs are held open', answer.status === 503,
    `got ${answer.status}`);
  const statuses = await Promise.all(tabs.map((tab) => tab.told));
  console.log(`${statuses.filter((status) => status === 101).length} of ${count} busy tabs ` +
    'had their handshake before the server closed them');
  // The tabs stay open on this side until the caller has looked at the server.
  console.log('held');
  await new Promise((resolve) => { process.stdin.once('data', resolve); process.stdin.once('end', resolve); });
  for (const tab of [first, ...tabs]) tab.socket.destroy();
}

// What is open when SIGTERM comes: an idle keep-alive connection after its answer, one
// half-sent request, a live session and a busy tab that never answers its close.
async function hold() {
  const keep = await connect();
  keep.on('error', () => {});
  await new Promise((resolve) => { keep.once('data', resolve); keep.write(get(own)); });
  const half = await connect();
  half.on('error', () => {});
  half.write(`GET / HTTP/1.1\r\nHost: ${own}\r\n`);
  const live = await (await openTab()).told;
  const busyTab = await (await openTab()).told;
  check('the live tab gets its session', live === 101, `status ${live}`);
  check('the busy tab gets its handshake', busyTab === 101, `status ${busyTab}`);
  if (failures === 0) console.log('ready');
  // Held until the test ends this process.
  await new Promise(() => {});
}

const modes = {
  edges: () => edges(rest[0]),
  trickle: () => trickle(Number(rest[0]), Number(rest[1])),
  busy: () => busy(Number(rest[0])),
  hold: hold,
};
if (!modes[mode]) {
  console.log(`FAIL: no mode '${mode}'`);
  process.exit(2);
}
modes[mode]().then(() => process.exit(failures === 0 ? 0 : 1), (error) => {
  console.log('FAIL: ' + error.message);
  process.exit(1);
});
