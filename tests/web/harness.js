// What every browser test here shares: headless chromium, checks that print ok or FAIL,
// waits on a condition, and the exit status from the checks.
'use strict';
const { launchChromium } = require('./chromium');

let failures = 0;

function check(what, ok, detail) {
  if (ok) {
    console.log('ok: ' + what);
  } else {
    console.log('FAIL: ' + what + (detail ? '\n' + detail : ''));
    failures++;
  }
}

// Waits for a condition, with a generous limit: only the condition is checked.
async function waitFor(what, condition, limitMs = 60000) {
  const giveUp = Date.now() + limitMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > giveUp) throw new Error('gave up waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Glyphs drawn the same on every machine, for the screenshots.
const launch = () => launchChromium(['--font-render-hinting=none']);

// Ends the process when the test is done: status 0 only when every check passed.
function finish(name, done) {
  done.then(
    () => {
      console.log(failures === 0 ? name + ' checks passed' : failures + ' ' + name + ' check(s) failed');
      process.exit(failures === 0 ? 0 : 1);
    },
    (error) => {
      console.log('FAIL: ' + error.message);
      process.exit(1);
    });
}

module.exports = { check, waitFor, launch, finish };
