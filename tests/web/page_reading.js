// What the web tests read of a tab beyond its rows: the palette the door paints in, the
// terminal's cursor state, and the colour of a page pixel of a cell.
'use strict';
const zlib = require('zlib');

// The palette's own colours, VGA order, which the door gives the browser in 24-bit SGR.
const vgaRgb = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

// Whether the terminal shows its cursor (DECTCEM), from xterm.js's own state.
async function cursorHidden(page) {
  return page.evaluate(() => window.kestriad.term._core.coreService.isCursorHidden);
}

// The RGB of a one-pixel PNG (8 bits a sample, RGB or RGBA, no interlace).
function pixelOf(png) {
  let at = 8, data = Buffer.alloc(0), type = 0;
  while (at < png.length) {
    const length = png.readUInt32BE(at), name = png.toString('latin1', at + 4, at + 8);
    if (name === 'IHDR') type = png[at + 8 + 9];
    if (name === 'IDAT') data = Buffer.concat([data, png.subarray(at + 8, at + 8 + length)]);
    at += 12 + length;
  }
  const row = zlib.inflateSync(data);  // a filter byte, then the pixel: its filter changes nothing
  if (type !== 2 && type !== 6) throw new Error('a PNG of colour type ' + type);
  return (row[1] << 16) | (row[2] << 8) | row[3];
}

// The colour of the page's pixel at the middle of a cell's left edge, where a glyph of
// this screen leaves the background, or at the middle of a full block. The terminal
// paints on an animation frame of its own after its buffer has changed, so a pixel that
// is not yet its cell's palette colour is looked at again after the next frames, for a
// bounded number of rounds: what a pixel settles to is the outcome, not how soon. The
// page fits the screen to the window over a few frames of its own after it loads, so
// the pixels are read once it has fitted it, and where a cell is is measured each round.
async function pixelColours(page, cells) {
  await page.waitForFunction(() => window.kestriad.fitted > 0, { timeout: 60000, polling: 100 });
  const colours = new Array(cells.length).fill(-1);
  for (let round = 0; round < 50; round++) {
    const waiting = cells.map((cell, k) => k).filter((k) => colours[k] !== vgaRgb[cells[k].colour]);
    if (waiting.length === 0) break;
    if (round > 0) {
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    }
    const screen = await page.evaluate(() => {
      const box = document.querySelector('.xterm-screen').getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width, height: box.height };
    });
    const width = screen.width / 80, height = screen.height / 25;
    for (const k of waiting) {
      const { x, y, full } = cells[k];
      const clip = { x: Math.floor(screen.left + x * width + (full ? width / 2 : 1)),
        y: Math.floor(screen.top + y * height + height / 2), width: 1, height: 1 };
      colours[k] = pixelOf(await page.screenshot({ clip: clip, type: 'png' }));
    }
  }
  return colours;
}

module.exports = { vgaRgb, pixelOf, cursorHidden, pixelColours };
