// A burst of browser tabs opened at once on kestriad --web, over raw loopback sockets:
// each sends the page's WebSocket handshake and reads what the server sends. A tab is
// served when its door's first screen has come (SCREEN_BYTES of the door's output);
// it is turned away when the server closes it first or nothing more comes within the
// wait. Prints the count served, says "held" with every tab still open, and closes
// them when a line comes on its standard input.
// Usage: node web_burst.js PORT TABS WAIT_SECONDS
'use strict';
const net = require('net');

const [port, tabs, waitSeconds] = process.argv.slice(2).map(Number);
const screenBytes = 1000;
const host = `127.0.0.1:${port}`;
const handshake = `GET /session HTTP/1.1\r\nHost: ${host}\r\nOrigin: http://${host}\r\n` +
  'Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n' +
  'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n';

// Counts the payload bytes of the server's binary frames (the door's output), after
// the handshake's answer.
function openTab() {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(handshake));
    let data = Buffer.alloc(0);
    let upgraded = false;
    let doorBytes = 0;
    const finish = (served) => { clearTimeout(timer); resolve({ socket, served }); };
    const timer = setTimeout(() => finish(false), waitSeconds * 1000);
    socket.on('data', (chunk) => {
      data = Buffer.concat([data, chunk]);
      if (!upgraded) {
        const end = data.indexOf('\r\n\r\n');
        if (end < 0) return;
        if (!data.subarray(0, 12).toString('latin1').startsWith('HTTP/1.1 101')) return finish(false);
        upgraded = true;
        data = data.subarray(end + 4);
      }
      while (data.length >= 2) {
        const opcode = data[0] & 0x0f;
        let length = data[1] & 0x7f, at = 2;
        if (length === 126) { if (data.length < 4) return; length = data.readUInt16BE(2); at = 4; }
        if (length === 127) { if (data.length < 10) return; length = Number(data.readBigUInt64BE(2)); at = 10; }
        if (data.length < at + length) return;
        if (opcode === 8) return finish(false);  // closed: every node busy, or refused
        if (opcode === 2) doorBytes += length;
        data = data.subarray(at + length);
        if (doorBytes >= screenBytes) return finish(true);
      }
    });
    socket.on('error', () => finish(false));
    socket.on('close', () => finish(false));
  });
}

async function main() {
  const opened = await Promise.all(Array.from({ length: tabs }, openTab));
  console.log(`served ${opened.filter((tab) => tab.served).length} of ${tabs}`);
  console.log('held');
  await new Promise((resolve) => { process.stdin.once('data', resolve); process.stdin.once('end', resolve); });
  for (const tab of opened) tab.socket.destroy();
}

main().then(() => process.exit(0), (error) => {
  console.log('error: ' + error.message);
  process.exit(1);
});
