// The published pages in headless chromium: axe-core finds nothing on the article
// index, a paged and a typed section and the board lists; each article's page is
// titled by the article list; and the board list's own search, given random answers
// to its questions (the seed is printed), lists the rows kestriad-bbs search prints
// for the same answers, on the sample list and on a list made of the sort's and the
// match's edge cases. Without script the list is the whole list and offers no search.
//
// usage: node published_pages_test.js BUILD_DIR PAGES_DIR WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { launchChromium } = require('./chromium');

const [build, pagesDir, workDir] = process.argv.slice(2);
const tool = path.join(build, 'kestriad-bbs');
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let failures = 0;
let passes = 0;
function check(what, ok, detail) {
  if (ok) {
    passes += 1;
  } else {
    failures += 1;
    console.log(`FAIL: ${what}${detail === undefined ? '' : ': ' + detail}`);
  }
}

// A small seeded generator (mulberry32), so that a failing run can be repeated.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// One record of bbs.dat: 174 bytes, text fields as code page 437 bytes (given here as
// latin1 strings of those bytes), ended by a 0 byte.
function record(board) {
  const bytes = Buffer.alloc(174);
  const text = (value, at, width) => Buffer.from(value, 'latin1').copy(bytes, at, 0, width - 1);
  text(board.name, 0, 60);
  bytes[60] = board.area ?? 0;
  text(board.phone ?? '555-0100', 61, 20);
  bytes[81] = board.software ?? 0;
  bytes[82] = board.adult ?? 0;
  bytes[83] = board.pay ?? 0;
  bytes[84] = board.email ?? 0;
  bytes[85] = board.internet ?? 0;
  bytes[86] = board.rip ?? 0;
  bytes[87] = (board.baud ?? 4) & 0xff;
  bytes[88] = board.games ?? 0;
  text(board.comment ?? '', 94, 80);
  return bytes;
}

// The edge cases of the name sort and the match rule, in file order, among boards
// whose flags vary enough for random answers to find some.
function edgeBoards() {
  const boards = [
    { name: 'Zeta', adult: 1 },
    { name: 'alpha', email: 1 },
    // Neighbours equal but for case: the second never listed, even when the first fails.
    { name: 'ABC BBS', adult: 0, rip: 1 },
    { name: 'Abc Bbs', adult: 1, rip: 1 },
    { name: 'Echo', adult: 1, games: 1 },
    { name: 'ECHO', adult: 0, games: 1 },
    // Never listed, and the one after it has its name: dropped as well.
    { name: 'Mid Town', software: 255, adult: 1 },
    { name: 'mid town', adult: 1 },
    // A name before another it begins; upper case before lower case.
    { name: 'Alpha BBS', pay: 1 },
    { name: 'Alpha', pay: 2 },
    // The same name twice, apart: both listed, the earlier first.
    { name: 'Twin Lakes', adult: 1, baud: 6, phone: '555-0111' },
    { name: 'Between', pay: 2 },
    { name: 'Twin Lakes', adult: 1, baud: 6, phone: '555-0112' },
    // Alike in the first 29 characters: they keep their file order.
    { name: 'Long Name Board Of The Lake Shore West', internet: 1 },
    { name: 'Long Name Board Of The Lake Shore East', internet: 1 },
    // Bytes above 127 after every letter, by their values; only a-z fold in the match.
    { name: '\x9anterwelt', rip: 1 },
    { name: '\x81nterwelt', rip: 1 },
    { name: '[Bracket]', games: 1 },
    { name: '_Under', games: 1 },
    { name: '123 Numbers', email: 1 },
    { name: '', pay: 1 },
    // Flag bytes past yes and no meet no preference alone; speeds outside the codes.
    { name: 'Odd Flags', adult: 2, pay: 5, email: 255, internet: 7, rip: 3, games: 9 },
    { name: 'Slow Signed', baud: -1 },
    { name: 'Zero Speed', baud: 0 },
    { name: 'Seventh Speed', baud: 7 },
    // Phones the tel: link is made from.
    { name: 'Carries Its Own', area: 0, phone: '(216) 555-0101' },
    { name: 'No Number', phone: 'none' },
  ];
  const random = generator(7);
  const pick = (count) => Math.floor(random() * count);
  for (let i = 0; i < 40; i += 1) {
    boards.push({
      name: `${['Board', 'board', 'BOARD', 'Bo'][pick(4)]} ${pick(30)}`,
      area: pick(3), software: pick(23), adult: pick(2), pay: pick(3), email: pick(2),
      internet: pick(2), rip: pick(2), baud: 1 + pick(6), games: pick(2),
    });
  }
  return boards;
}

// The cells of the boards the page shows.
function shownCells(page) {
  return page.evaluate(() => {
    const table = document.getElementById('boards');
    if (!table) return [];
    return Array.from(table.tBodies)
      .filter((board) => board.getClientRects().length > 0)
      .map((board) => Array.from(board.rows[0].cells, (cell) => cell.textContent));
  });
}

// The rows of the boards the page shows, as the program's list row lays them out.
async function shownRows(page) {
  return (await shownCells(page)).map(([number, name, phone, area, software, flags, pay, speed]) =>
    number.padStart(3) + '. ' + name.padEnd(22) + '  ' + phone.padEnd(8) + ' ' + area + ' ' +
    software.padEnd(15) + '    ' + flags + ' ' + pay + (speed ? ' ' + speed : ''));
}

function searchRows(file, args) {
  const out = execFileSync(tool, ['search', file, ...args], { encoding: 'utf8' });
  return out === '' ? [] : out.replace(/\n$/, '').split('\n');
}

// The command line's words for a question's chosen value.
const optionOf = {
  'Minimum Baud': (text) => ['--min-speed', text],
  'Adult Availible': (text) => ['--adult', text.toLowerCase()],
  'Pay Board': (text) => ['--pay', { No: 'free', Yes: 'pay', Donation: 'donation' }[text]],
  'Internet Email': (text) => ['--email', text.toLowerCase()],
  'Full Internet': (text) => ['--internet', text.toLowerCase()],
  'Doom Type Games': (text) => ['--games', text.toLowerCase()],
  'Rip Graphics': (text) => ['--rip', text.toLowerCase()],
};

async function questions(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#find select'), (select) => ({
    id: select.id,
    label: document.querySelector(`label[for="${select.id}"]`).textContent,
    fixed: select.disabled,
    values: Array.from(select.options, (option) => ({ value: option.value, text: option.text })),
  })));
}

// Random answers, each question left at no preference half the time, compared with the
// search's rows for the same answers (and the options the page was made with).
async function compareSearches(page, file, fixedArgs, trials, random, name) {
  const asked = await questions(page);
  check(`${name}: seven questions`, asked.length === 7, asked.length);
  let found = 0, several = 0;
  for (let trial = 0; trial < trials; trial += 1) {
    // A column sort first now and then: an answer brings back FIND's own order.
    if (trial % 4 === 1) await page.$eval('th:nth-child(2) button', (button) => button.click());
    const args = [...fixedArgs];
    for (const question of asked) {
      if (question.fixed) continue;
      const choice = random() < 0.5 ? 0 : 1 + Math.floor(random() * (question.values.length - 1));
      const value = question.values[choice];
      await page.select(`#${question.id}`, value.value);
      if (choice > 0) args.push(...optionOf[question.label](value.text));
    }
    const expected = searchRows(file, args);
    const shown = await shownRows(page);
    const same = JSON.stringify(shown) === JSON.stringify(expected);
    check(`${name}: the page lists what search ${args.join(' ')} lists`, same,
      `\n  page:   ${JSON.stringify(shown)}\n  search: ${JSON.stringify(expected)}`);
    const status = await page.$eval('#found', (p) => p.textContent);
    const counted = expected.length === 0 ? 'No BBSs meet that criteria'
      : `${expected.length} board${expected.length === 1 ? '' : 's'}.`;
    check(`${name}: the count says ${counted}`, status === counted, status);
    if (expected.length > 0) found += 1;
    if (expected.length > 1) several += 1;
  }
  // The comparison means something only when the answers find boards, in some order.
  check(`${name}: answers that find boards`, found >= trials / 4, `${found} of ${trials}`);
  check(`${name}: answers that find several`, several >= trials / 5, `${several} of ${trials}`);
}

async function axeViolations(page) {
  await page.evaluate(axeSource);
  // An article's cells keep the colours the program shows them in; everything else of
  // the page, its own colours included, is held to every rule.
  return page.evaluate(async () => {
    const everything = await axe.run(document, { rules: { 'color-contrast': { enabled: false } } });
    const contrast = await axe.run({ include: [['html']], exclude: [['pre.screen']] },
      { runOnly: ['color-contrast'] });
    return [...everything.violations, ...contrast.violations].map((v) =>
      `${v.id} x${v.nodes.length}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  });
}

async function main() {
  const seed = Number(process.env.KESTRIAD_TEST_SEED || (Date.now() % 4294967296));
  console.log(`seed ${seed} (KESTRIAD_TEST_SEED=${seed} repeats this run)`);
  const random = generator(seed);

  const sample = path.join(build, 'sample', 'bbs.dat');
  const edge = path.join(workDir, 'edge.dat');
  fs.writeFileSync(edge, Buffer.concat(edgeBoards().map(record)));
  const exported = (file, args, name) => {
    const out = path.join(pagesDir, name);
    execFileSync(tool, ['export', file, '--format', 'html', ...args, '-o', out]);
    return out;
  };
  const sampleList = exported(sample, [], 'sample-list.html');
  const edgeList = exported(edge, [], 'edge-list.html');
  const freeList = exported(edge, ['--pay', 'free'], 'free-list.html');

  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => check('no script error on the page', false, error.message));
    const open = (file) => page.goto('file://' + file);

    // Every article of the index has a page titled as the list titles it.
    await open(path.join(pagesDir, 'index.html'));
    const articles = await page.$$eval('ol a', (links) =>
      links.map((a) => ({ href: a.getAttribute('href'), text: a.textContent })));
    check('the index lists articles', articles.length >= 10, articles.length);
    for (const article of articles) {
      await open(path.join(pagesDir, article.href));
      const title = await page.title();
      const heading = await page.$eval('h1', (h) => h.textContent);
      check(`${article.href} is titled "${article.text} - Kestriad"`,
        title === `${article.text} - Kestriad` && heading === article.text, `${title} / ${heading}`);
    }

    const sections = await (async () => {
      await open(path.join(pagesDir, 'index.html'));
      return page.$$eval('ul li', (items) => items.map((li) => ({
        href: li.querySelector('a').getAttribute('href'), typed: li.textContent.endsWith('(typed)'),
      })));
    })();
    const typed = sections.find((s) => s.typed);
    check('the index names a typed section', typed !== undefined);
    for (const file of ['index.html', articles[0].href, typed.href, 'sample-list.html', 'edge-list.html',
      'free-list.html']) {
      await open(path.join(pagesDir, file));
      // The cards are read too, open.
      await page.$$eval('details', (all) => all.forEach((d) => { d.open = true; }));
      const violations = await axeViolations(page);
      check(`axe finds nothing on ${file}`, violations.length === 0, violations.join('; '));
    }

    // tel: links from the digits.
    await open(edgeList);
    const links = await page.$$eval('tbody', (boards) => Object.fromEntries(boards.map((b) => {
      const a = b.rows[0].cells[2].querySelector('a');
      return [b.rows[0].cells[1].textContent + ' ' + b.rows[0].cells[2].textContent,
        a ? a.getAttribute('href') : null];
    })));
    check('a number with its area code dials it', links['Carries Its Own (216) 555-0101'] ===
      'tel:+1-216-555-0101', links['Carries Its Own (216) 555-0101']);
    check('a number in the record\'s area code', links['Twin Lakes 555-0111'] ===
      'tel:+1-330-555-0111', links['Twin Lakes 555-0111']);
    check('a phone without digits is no link', links['No Number none'] === null);

    // The edge list with no answer: the sort's cases in the sort's order.
    const names = (await shownCells(page)).map((cells) => cells[1]);
    const before = (a, b) => names.indexOf(a) >= 0 && names.indexOf(a) < names.indexOf(b);
    check('an empty name first', names[0] === '');
    check('upper case before lower case', before('Zeta', 'alpha'));
    check('a name before one it begins', before('Alpha', 'Alpha BBS'));
    check('names alike in 29 characters in file order',
      before('Long Name Board Of The Lake Shore West', 'Long Name Board Of The Lake Shore East'));
    check('bytes above 127 last, by value', before('_Under', '\u00fcnterwelt') &&
      before('\u00fcnterwelt', '\u00dcnterwelt') && names[names.length - 1] === '\u00dcnterwelt');
    check('a neighbour equal but for case is dropped', !names.includes('Abc Bbs') &&
      !names.includes('ECHO') && !names.includes('mid town') && !names.includes('Mid Town'));
    check('the same name apart is listed twice', names.filter((n) => n === 'Twin Lakes').length === 2);

    await compareSearches(page, edge, [], 60, random, 'edge list');
    await open(sampleList);
    await compareSearches(page, sample, [], 60, random, 'sample list');
    await open(freeList);
    await compareSearches(page, edge, ['--pay', 'free'], 20, random, 'edge list of free boards');

    // Without script: the whole list, no search and no sort to offer.
    const plain = await browser.newPage();
    await plain.setJavaScriptEnabled(false);
    for (const [file, list] of [[sample, sampleList], [edge, edgeList]]) {
      await plain.goto('file://' + list);
      const rows = await shownRows(plain);
      check(`without script ${path.basename(list)} is the whole list`,
        JSON.stringify(rows) === JSON.stringify(searchRows(file, [])), rows.length);
      const offered = await plain.evaluate(() => ({
        form: document.getElementById('find').getClientRects().length,
        buttons: document.querySelectorAll('button').length,
        sorting: document.getElementById('sorting').getClientRects().length,
      }));
      check(`without script ${path.basename(list)} offers no search or sort`,
        offered.form === 0 && offered.buttons === 0 && offered.sorting === 0, JSON.stringify(offered));
    }
  } finally {
    await browser.close();
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAIL: ${error.stack}`);
  process.exit(1);
});
