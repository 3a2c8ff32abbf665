// One tab of the guide through a reverse proxy holding a throwaway certificate: the page
// comes over HTTPS, its session over wss://, and a key reaches the door and back.
// Usage: node proxy_test.js URL PROXY [QUIET_SECONDS]
// The browser resolves the URL's name to the loopback address, as a sysop's DNS would
// resolve it to the proxy. QUIET_SECONDS (0 unless given) leaves the tab on the menu
// without a key that long, for a run by hand beyond a proxy's idle timeout.
'use strict';
const { check, waitFor, finish } = require('./harness');
const { launchChromium } = require('./chromium');

const [url, proxy, quietSeconds = '0'] = process.argv.slice(2);

async function shows(page, text) {
  return page.evaluate((wanted) =>
    Array.from(document.querySelectorAll('.xterm-accessibility-tree > div'), (d) => d.textContent)
      .some((row) => row.includes(wanted)), text);
}

async function main() {
  const name = new URL(url).hostname;
  const browser = await launchChromium(['--ignore-certificate-errors',
    '--host-resolver-rules=MAP ' + name + ' 127.0.0.1']);
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => check(proxy + ': no script error on the page', false, e.message));
    const sockets = [];
    let lastFrame = Date.now(), longestSilence = 0;
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    client.on('Network.webSocketCreated', (event) => sockets.push(event.url));
    client.on('Network.webSocketFrameReceived', () => {
      longestSilence = Math.max(longestSilence, Date.now() - lastFrame);
      lastFrame = Date.now();
    });
    const response = await page.goto(url);
    check(proxy + ': the page comes through', response.status() === 200, 'status ' + response.status());
    await waitFor('the intro through ' + proxy, () => shows(page, 'Please distribute this program!'));
    const session = sockets.find((address) => address.startsWith('wss://'));
    check(proxy + ': the session goes over wss:// to the proxy', session === 'wss://' + new URL(url).host + '/session',
      sockets.join('\n'));
    await page.keyboard.press('Space');
    await waitFor('the menu through ' + proxy, () => shows(page, 'Complete List'));
    check(proxy + ': Space ends the intro', !(await shows(page, 'Please distribute this program!')));
    // The menu stands still: while the tab is quiet, only the server's pings cross the
    // proxy (the browser reports no control frames, so what it says is the door's silence).
    if (Number(quietSeconds) > 0) {
      // Ended early when the browser goes, as it does when the test is stopped.
      await new Promise((done) => {
        setTimeout(done, Number(quietSeconds) * 1000);
        browser.once('disconnected', done);
      });
      longestSilence = Math.max(longestSilence, Date.now() - lastFrame);
      console.log('note: the longest the door said nothing: ' + Math.round(longestSilence / 1000) + ' s');
    }
    await page.keyboard.press('Enter');
    await waitFor('the article through ' + proxy, () => shows(page, 'ESC - exit viewer'));
    check(proxy + ': Enter opens the article and the tab is open',
      !(await page.evaluate(() => window.kestriad.ended)));
  } finally {
    await browser.close();
  }
}

finish('proxy (' + proxy + ')', main());
