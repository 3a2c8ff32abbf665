// The guide in a browser tab: an 80 x 25 xterm.js terminal on the tab's WebSocket.
// What comes as binary is the door's screen, as text the status line; what the
// keyboard makes goes back as it is.
'use strict';
(function () {
  const status = document.getElementById('status');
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
  term.open(document.getElementById('screen'));
  term.focus();
  window.kestriad = { term: term, ended: false };

  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  const socket = new WebSocket(scheme + location.host + '/session');
  socket.binaryType = 'arraybuffer';
  socket.onmessage = function (event) {
    if (typeof event.data === 'string') {
      status.textContent = event.data;
    } else {
      term.write(new Uint8Array(event.data));
    }
  };
  socket.onclose = function (event) {
    window.kestriad.ended = true;
    status.textContent = event.reason || 'The connection to Kestriad was lost. Reload the page to start again.';
    if (event.code === 1013) {
      // Every node is busy: nothing was started, so no screen is shown.
      document.getElementById('screen').hidden = true;
      status.id = 'busy';
    }
  };
  // A paste goes in pieces, each well within the server's message limit (4 kB).
  term.onData(function (data) {
    for (let at = 0; at < data.length && socket.readyState === WebSocket.OPEN; at += 1000) {
      socket.send(data.slice(at, at + 1000));
    }
  });

  // Keys that the guide uses and the browser would otherwise take (F1 help, F3 find,
  // F5 reload, F7 caret browsing, F10 the menu bar ...). Ctrl+W, Ctrl+T and Ctrl+N stay
  // the browser's: no page can keep them.
  const guideKeys = /^(F([1-9]|10)|Home|End|PageUp|PageDown|ArrowUp|ArrowDown|ArrowLeft|ArrowRight|Insert|Delete|Escape|Enter| )$/;
  term.attachCustomKeyEventHandler(function (event) {
    if (event.type === 'keydown' && guideKeys.test(event.key)) event.preventDefault();
    return true;
  });
  // A key pressed while the screen is not focused brings the focus back to it.
  window.addEventListener('keydown', function (event) {
    if (event.target === term.textarea) return;
    if (guideKeys.test(event.key)) event.preventDefault();
    term.focus();
  });
})();
