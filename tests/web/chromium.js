// Debian's chromium, headless, as the browser tests drive it (CHROMIUM names another).
'use strict';
const puppeteer = require('puppeteer-core');

function launchChromium(extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--no-proxy-server', '--disable-gpu', ...extraArgs],
  });
}

module.exports = { launchChromium };
