// The browser's terminal for the Netmeridian console: an 80x25 xterm.js
// joined to the program's terminal by the WebSocket that websocketd serves
// at the page's own address. Bytes go both ways unchanged; the program
// speaks UTF-8 to it (the wrapper sets the locale).
(function () {
  'use strict';

  // The 16 colours of a PC's text screen, which the program's screens are
  // drawn for: blue is the PC's dark blue, not xterm.js's lighter default.
  const pcColours = {
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  };

  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: '"DejaVu Sans Mono", monospace',
    fontSize: 16,
    theme: pcColours,
    // The program's screens never scroll back.
    scrollback: 0,
  });
  const status = document.getElementById('status');
  terminal.open(document.getElementById('terminal'));

  // For whoever drives the page (the browser test reads the screen here).
  const session = { terminal: terminal, connected: false, ended: false };
  window.netmeridian = session;

  const address = new URL(window.location.href);
  address.protocol = address.protocol === 'https:' ? 'wss:' : 'ws:';
  address.hash = '';
  const socket = new WebSocket(address.href);
  socket.binaryType = 'arraybuffer';
  const encoder = new TextEncoder();

  socket.onopen = function () {
    session.connected = true;
    status.textContent = '';
    terminal.focus();
  };
  // A message may end inside a UTF-8 sequence: xterm.js keeps the rest
  // for the next write.
  socket.onmessage = function (message) {
    terminal.write(new Uint8Array(message.data));
  };
  socket.onclose = function () {
    session.ended = true;
    status.textContent = 'The session has ended. Reload the page to start again.';
  };

  function send(bytes) {
    if (socket.readyState === WebSocket.OPEN) {
      socket.send(bytes);
    }
  }
  terminal.onData(function (text) {
    send(encoder.encode(text));
  });
  // Mouse reports and the like that are not text: one byte a character.
  terminal.onBinary(function (text) {
    send(Uint8Array.from(text, function (character) { return character.charCodeAt(0); }));
  });
})();
