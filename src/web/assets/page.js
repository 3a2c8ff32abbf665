// The guide in a browser tab: an 80 x 25 xterm.js terminal on the tab's WebSocket,
// scaled to the window, with on-screen keys on a touch screen and a live region that
// says what changed. What comes as binary is the door's screen, as text the status
// line; what the keyboard makes goes back as it is.
'use strict';
(function () {
  const status = document.getElementById('status');
  const screen = document.getElementById('screen');
  const spoken = document.getElementById('spoken');
  const again = document.getElementById('again');
  const touchKeys = document.getElementById('touch-keys');

  // The bytes of each key the guide knows, as xterm.js itself sends them: for the
  // on-screen keys and for a key pressed while the screen does not have the focus.
  const keyBytes = {
    Escape: '\x1b', Enter: '\r', ' ': ' ',
    ArrowUp: '\x1b[A', ArrowDown: '\x1b[B', ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D',
    Home: '\x1b[H', End: '\x1b[F', Insert: '\x1b[2~', Delete: '\x1b[3~',
    PageUp: '\x1b[5~', PageDown: '\x1b[6~',
    F1: '\x1bOP', F2: '\x1bOQ', F3: '\x1bOR', F4: '\x1bOS', F5: '\x1b[15~', F6: '\x1b[17~',
    F7: '\x1b[18~', F8: '\x1b[19~', F9: '\x1b[20~', F10: '\x1b[21~'
  };
  // Keys without a character that the browser would otherwise take (F1 help, F3 find,
  // F5 reload, F7 caret browsing, F10 the menu bar, Space and the Page keys scrolling).
  // Tab stays the browser's, to leave the screen by; Ctrl+W, Ctrl+T and Ctrl+N too: no
  // page can keep them.
  const browserKeys = /^(F([1-9]|10)|Home|End|PageUp|PageDown|ArrowUp|ArrowDown|ArrowLeft|ArrowRight|Insert|Delete|Escape|Enter)$/;

  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    // The rows as text for a screen reader, and for anyone who reads what is shown.
    screenReaderMode: true,
    theme: kestriadTheme,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
    fontSize: 18,
    lineHeight: 1,
    letterSpacing: 0,
    // Bright is a colour on this screen, never a heavier font.
    fontWeight: 'normal',
    fontWeightBold: 'normal',
    drawBoldTextInBrightColors: true,
    // Box and block characters drawn to fill their cells, so the frames join.
    customGlyphs: true,
    cursorBlink: false,
    cursorStyle: 'underline',
    allowTransparency: false
  });
  term.open(screen);
  // The terminal's own live region reads out everything written, in the order it was
  // drawn; this page says what changed in words instead.
  for (const noise of screen.querySelectorAll('.live-region')) noise.remove();
  window.kestriad = { term: term, ended: false, spoken: [], sessions: 0, settled: 0, fitted: 0 };

  let socket = null;
  function send(bytes) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    // A paste goes in pieces, each well within the server's message limit (4 kB).
    for (let at = 0; at < bytes.length; at += 1000) socket.send(bytes.slice(at, at + 1000));
    expectChange();
  }
  term.onData(send);

  // --- Fitting the screen to the window: the largest font that shows every cell whole.
  function room() {
    const style = getComputedStyle(document.body);
    const chrome = Array.from(document.querySelectorAll('main > :not(#screen)'))
      .filter((element) => !element.hidden && getComputedStyle(element).position !== 'absolute')
      .reduce((sum, element) => sum + element.getBoundingClientRect().height, 0);
    return {
      width: document.documentElement.clientWidth - 2 * parseFloat(style.paddingLeft || 0) - 8,
      height: window.innerHeight - chrome - 2 * parseFloat(style.paddingTop || 0) - 8
    };
  }
  function drawn() {
    const box = screen.querySelector('.xterm-screen').getBoundingClientRect();
    return { width: box.width, height: box.height };
  }
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  // The terminal takes a new font size on its next frame, so each step waits for one.
  let fitting = 0;
  async function fit() {
    const run = ++fitting;
    const space = room();
    const page = document.documentElement;
    let size = term.options.fontSize;
    const resize = async (next) => {
      size = next;
      term.options.fontSize = size;
      // The terminal measures the new cells and sizes its screen on a frame of its own:
      // a measure taken after only one frame may still be the old size's, on a busy
      // machine, and would shrink the screen too far.
      await frame();
      await frame();
      return run === fitting;
    };
    // Cells grow with the font in whole device pixels, so a few steps settle it.
    for (let step = 0; step < 12; step++) {
      const now = drawn();
      const ratio = Math.min(space.width / now.width, space.height / now.height);
      if (ratio >= 1 && ratio < 1.03) break;
      const next = Math.max(2, Math.floor(size * ratio * 10) / 10);
      if (next === size || !(await resize(next))) break;
    }
    // Whatever the measures said, the page itself must not scroll.
    for (let guard = 0; guard < 40 && run === fitting; guard++) {
      const now = drawn();
      const fits = now.width <= space.width && now.height <= space.height &&
        page.scrollHeight <= window.innerHeight && page.scrollWidth <= page.clientWidth;
      if (fits || size <= 2 || !(await resize(Math.max(2, size - 0.5)))) break;
    }
    if (run === fitting) window.kestriad.fitted++;
  }
  window.addEventListener('resize', fit);
  // The list of keys, opened, takes its room from the screen rather than scrolling.
  document.getElementById('keys').addEventListener('toggle', fit);

  // --- The on-screen keys, where the device has touch: the keys a phone's own keyboard
  // has not got. Letters go through the phone's keyboard, by a tap on the screen.
  const onScreen = [
    ['Escape', 'Esc', 'Escape'], ['ArrowUp', '\u2191', 'Up'], ['ArrowDown', '\u2193', 'Down'],
    ['ArrowLeft', '\u2190', 'Left'], ['ArrowRight', '\u2192', 'Right'],
    ['PageUp', 'PgUp', 'Page Up'], ['PageDown', 'PgDn', 'Page Down'], ['Home', 'Home', 'Home'],
    ['Enter', 'Enter', 'Enter'], [' ', 'Space', 'Space'], ['F2', 'F2', 'F2, print']
  ];
  for (const [key, label, name] of onScreen) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', name);
    button.dataset.key = key;
    // The focus stays where it was, so a phone's keyboard stays up or down as it was.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => send(keyBytes[key]));
    touchKeys.appendChild(button);
  }
  const touch = window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  touchKeys.hidden = !touch;

  // --- Keys: xterm.js makes the bytes while its textarea has the focus. A key pressed
  // anywhere else on the page is sent just the same, and the focus goes back to the
  // screen, so no key is lost on the way.
  term.attachCustomKeyEventHandler(function (event) {
    if (event.type === 'keydown' && browserKeys.test(event.key)) event.preventDefault();
    return true;
  });
  window.addEventListener('keydown', function (event) {
    if (event.target === term.textarea || event.defaultPrevented) return;
    // A button's own keys are the button's, and the keys list's.
    if (event.target instanceof Element && event.target.closest('button, summary') &&
        (event.key === 'Enter' || event.key === ' ')) return;
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const bytes = keyBytes[event.key] || (event.key.length === 1 ? event.key : null);
    if (bytes === null) return;
    event.preventDefault();
    send(bytes);
    term.focus();
  });
  // Coming back to the tab, the keys go to the screen again.
  window.addEventListener('focus', function () {
    if (document.activeElement === document.body || document.activeElement === null) term.focus();
  });

  // --- Saying what changed, once the screen has settled after a key: when the door has
  // drawn and then kept still for a moment, or at the latest a while after the key (an
  // animation such as the key prompt never keeps still).
  const quiet = 250, longest = 1500;
  let said = null, saidBefore = null, settleTimer = 0, deadline = 0;
  function expectChange() {
    deadline = Date.now() + longest;
    clearTimeout(settleTimer);
    settleTimer = setTimeout(speak, longest);
  }
  function drew() {
    if (!deadline) return;
    clearTimeout(settleTimer);
    settleTimer = setTimeout(speak, Math.max(0, Math.min(quiet, deadline - Date.now())));
  }
  function speak() {
    deadline = 0;
    const shot = kestriadSpoken.snapshot(term);
    const text = kestriadSpoken.describe(said, shot, saidBefore);
    if (text) {
      saidBefore = said;
      said = shot;
    }
    window.kestriad.settled++;
    if (!text) return;
    spoken.textContent = text;
    window.kestriad.spoken.push({ text: text, rows: shot.text });
  }
  term.onWriteParsed(drew);

  // --- The session: one WebSocket, and a new one when the reader starts again.
  function ended(event) {
    window.kestriad.ended = true;
    if (event.code === 1013) {
      // Every node is busy: nothing was started, so no screen is shown.
      screen.hidden = true;
      status.textContent = event.reason;
      status.id = 'busy';
      return;
    }
    screen.classList.add('ended');
    status.textContent = event.reason || 'The connection to Kestriad was lost.';
    again.hidden = false;
    fit();
  }
  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    socket = new WebSocket(scheme + location.host + '/session');
    socket.binaryType = 'arraybuffer';
    socket.onopen = function () {
      window.kestriad.sessions++;
      expectChange();
    };
    socket.onmessage = function (event) {
      if (typeof event.data === 'string') {
        status.textContent = event.data;
      } else {
        term.write(new Uint8Array(event.data));
      }
    };
    socket.onclose = ended;
  }
  again.addEventListener('click', function () {
    again.hidden = true;
    screen.classList.remove('ended');
    window.kestriad.ended = false;
    status.textContent = 'Connecting to Kestriad\u2026';
    said = saidBefore = null;
    term.reset();
    fit();
    term.focus();
    connect();
  });

  fit();
  term.focus();
  connect();
})();
