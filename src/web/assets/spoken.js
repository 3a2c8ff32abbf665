// What changed on the guide's screen, in the words a person would say, for the page's
// polite live region. It reads the terminal's cells, never the stream that drew them, so
// the order of drawing, the frames and the star backdrop are never heard.
'use strict';
window.kestriadSpoken = (function () {
  // Drawing, not words: box and block characters, the backdrop's dots and the bullets.
  const drawingChars = '[\u2500-\u25ff\u00b7\u2219\u2022\u263c\u2302\u00a0]';
  const drawing = new RegExp(drawingChars, 'g'), drawingCell = new RegExp(drawingChars);
  const isWord = /[\p{L}\p{N}]/u;
  // Most of the rows new: another screen, told by its title.
  const newScreenRows = 20;

  // The visible rows as text, and each cell's colours (and brightness) as one value.
  function snapshot(term) {
    const buffer = term.buffer.active;
    const text = [], style = [];
    for (let y = 0; y < term.rows; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      let row = '';
      const styles = [];
      for (let x = 0; x < term.cols; x++) {
        const cell = line && line.getCell(x);
        row += (cell && cell.getChars()) || ' ';
        styles.push(!cell ? '' : [cell.getFgColorMode(), cell.getFgColor(), cell.getBgColorMode(),
          cell.getBgColor(), cell.isBold()].join());
      }
      text.push(row);
      style.push(styles);
    }
    return { text: text, style: style };
  }

  // A stretch of a row as what is written there: the words in order, the gaps between
  // columns (two blanks or more) said as a comma.
  function words(row) {
    return row.replace(drawing, ' ').split(/\s{2,}/)
      .map((part) => part.split(/\s+/).filter((word) => isWord.test(word)).join(' '))
      .filter((part) => part !== '')
      .join(', ');
  }

  const written = (shot, y, x) => shot.text[y][x] !== ' ' && !drawingCell.test(shot.text[y][x]);

  // The look most of a stretch's written cells have.
  function lookOf(shot, y, from, to) {
    const counts = new Map();
    for (let x = from; x < to; x++) {
      if (written(shot, y, x)) counts.set(shot.style[y][x], (counts.get(shot.style[y][x]) || 0) + 1);
    }
    let best = null;
    for (const [look, count] of counts) if (best === null || count > counts.get(best)) best = look;
    return best;
  }

  // After a move of the highlight the words are the same and two items have changed
  // their look: the one lit now wears the look that is rarest on the screen.
  function newlyLit(before, after) {
    const seen = new Map();
    after.text.forEach((row, y) => {
      for (let x = 0; x < row.length; x++) {
        if (written(after, y, x)) seen.set(after.style[y][x], (seen.get(after.style[y][x]) || 0) + 1);
      }
    });
    let lit = null, rarest = Infinity;
    after.text.forEach((row, y) => {
      let from = -1, to = -1;
      for (let x = 0; x < row.length; x++) {
        if (before.style[y][x] !== after.style[y][x]) {
          if (from < 0) from = x;
          to = x + 1;
        }
      }
      if (from < 0) return;
      const text = words(row.slice(from, to));
      const look = lookOf(after, y, from, to);
      if (text !== '' && look !== null && seen.get(look) < rarest) {
        rarest = seen.get(look);
        lit = text;
      }
    });
    return lit;
  }

  // What to say about the screen `after`, the screen `before` having been said last.
  function describe(before, after) {
    const rows = after.text.map(words);
    const changed = rows.filter((row, y) => !before || words(before.text[y]) !== row);
    // Another screen: its title, the first line that has words.
    if (changed.length >= newScreenRows) return rows.find((row) => row !== '') || '';
    // A card, a pull-down or a line drawn over what stays: its lines.
    if (changed.length > 0) return changed.filter(Boolean).join('. ');
    const lit = newlyLit(before, after);
    return lit === null ? '' : lit + ', selected';
  }

  return { snapshot: snapshot, describe: describe, words: words };
})();
