// A section of ANSI art that holds every code page 437 byte drawing a glyph, and a
// full block in each of the 16 colours beside a blank on each of the 8 backgrounds, in a
// tab of headless chromium: its rows in the xterm.js buffer are the characters the
// local terminal shows for the same section, and a page pixel of each colour is the
// palette's RGB.
// Usage: node glyphs_test.js URL EXPECTED_ROWS ROWS COLOUR_ROW
'use strict';
const fs = require('fs');
const { check, waitFor, launch, finish } = require('./harness');
const { vgaRgb, pixelColours } = require('./page_reading');

const [url, expectedFile, rowsText, colourRowText] = process.argv.slice(2);
const rows = Number(rowsText), colourRow = Number(colourRowText);

// The buffer's rows, trailing spaces (not no-break spaces) dropped, as tmux gives them.
async function bufferRows(page) {
  return page.evaluate(() => {
    const buffer = window.kestriad.term.buffer.active;
    const text = [];
    for (let y = 0; y < 25; y++) text.push(buffer.getLine(y).translateToString(false).replace(/ +$/, ''));
    return text;
  });
}

async function main() {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 620 });
    await page.goto(url);
    const shows = async (text) => (await bufferRows(page)).some((row) => row.includes(text));
    await waitFor('the intro', () => shows('Please distribute this program!'));
    await page.keyboard.press('x');
    await waitFor('the menu', () => shows('Complete List'));
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await waitFor('the section', () => shows('Every glyph'));
    // The title may come before the rest of the screen: the rows are read until they are
    // the terminal's, or the generous limit passes, and then compared.
    const want = fs.readFileSync(expectedFile, 'utf8').split('\n').slice(0, rows);
    let got = [];
    await waitFor('the whole section', async () => {
      got = (await bufferRows(page)).slice(0, rows);
      return want.every((row, i) => row === got[i]);
    }).catch(() => {});
    const differing = want.map((row, i) => (row === got[i] ? null :
      `row ${i + 1}:\n  want ${JSON.stringify(row)}\n  got  ${JSON.stringify(got[i])}`)).filter(Boolean);
    check('every glyph shows as the local terminal shows it', differing.length === 0, differing.join('\n'));

    // Row colourRow: a space, a full block in each VGA colour, a space, two blanks on
    // each background.
    const cells = [];
    for (let c = 0; c < 16; c++) cells.push({ x: 1 + c, y: colourRow - 1, full: true, colour: c });
    for (let b = 0; b < 8; b++) cells.push({ x: 18 + 2 * b, y: colourRow - 1, full: false, colour: b });
    const pixels = await pixelColours(page, cells);
    cells.forEach((cell, k) => {
      check(`a pixel of ${cell.full ? 'a block in' : 'a blank on'} colour ${cell.colour} is the palette's`,
        pixels[k] === vgaRgb[cell.colour], pixels[k].toString(16) + ' for ' + vgaRgb[cell.colour].toString(16));
    });
  } finally {
    await browser.close();
  }
}

finish('glyphs', main());
