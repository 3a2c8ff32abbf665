// What changed on the guide's screen, in the words a person would say, for the page's
// polite live region. It reads the terminal's cells, never the stream that drew them, so
// the order of drawing, the frames and the star backdrop are never heard.
'use strict';
window.kestriadSpoken = (function () {
  // Drawing, not words: box and block characters, the backdrop's dots and the bullets.
  const drawingChars = '[\u2500-\u25ff\u00b7\u2219\u2022\u263c\u2302\u00a0]';
  const drawing = new RegExp(drawingChars, 'g'), drawingCell = new RegExp(drawingChars);
  const isWord = /[\p{L}\p{N}]/u;
  // More rows new than any card or pull-down has: another page.
  const pageRows = 12;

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

  // After a move of the highlight two items have changed their look and kept their
  // words. The one no longer lit now looks like the items around it that did not
  // change; the one lit now looks least like them. Rows whose words changed are left
  // out (`skip`).
  function newlyLit(before, after, skip) {
    const seen = new Map();
    after.text.forEach((row, y) => {
      if (skip.has(y)) return;
      for (let x = 0; x < row.length; x++) {
        const look = after.style[y][x];
        if (written(after, y, x) && look === before.style[y][x]) seen.set(look, (seen.get(look) || 0) + 1);
      }
    });
    let lit = null, rarest = Infinity;
    after.text.forEach((row, y) => {
      if (skip.has(y)) return;
      const differs = (x) => before.style[y][x] !== after.style[y][x];
      for (let from = 0; from < row.length; from++) {
        if (!differs(from)) continue;
        let to = from;
        while (to < row.length && differs(to)) to++;
        const text = words(row.slice(from, to));
        const look = lookOf(after, y, from, to);
        if (text !== '' && look !== null && (seen.get(look) || 0) < rarest) {
          rarest = seen.get(look) || 0;
          lit = text;
        }
        from = to;
      }
    });
    return lit === null ? [] : [lit + ', selected'];
  }

  const sameWords = (one, other) => one.text.every((row, y) => words(row) === words(other.text[y]));
  const title = (rows) => rows.find((row) => row !== '') || '';

  // What to say about the screen `after`, the screen `before` having been said last and
  // `earlier` the one before it.
  function describe(before, after, earlier) {
    const rows = after.text.map(words);
    if (!before) return title(rows);
    const changed = [];
    rows.forEach((row, y) => {
      if (words(before.text[y]) !== row) changed.push(y);
    });
    const first = rows.findIndex((row, y) => row !== '' || words(before.text[y]) !== '');
    // Another screen (its title is new), or the one under a card just closed: its title.
    if (changed.includes(first) || (changed.length > 0 && earlier && sameWords(after, earlier))) {
      return title(rows);
    }
    // A new page of a list or an article: where it starts.
    if (changed.length > pageRows) return rows[changed.find((y) => rows[y] !== '')] || '';
    // A card, a pull-down or a line drawn over what stays: its lines, and what is lit
    // beside them (the menu whose pull-down this is).
    const lines = changed.map((y) => rows[y]).filter(Boolean);
    return [...newlyLit(before, after, new Set(changed)), ...lines].join('. ');
  }

  return { snapshot: snapshot, describe: describe, words: words };
})();
