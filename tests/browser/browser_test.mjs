// The program in a web browser, as a caller meets it: a headless Chromium,
// driven over its DevTools protocol, opens the xterm.js page that websocketd
// serves (web/) and shellinabox's own page, and works the screens with keys
// (and a paste of a megabyte).
//
//   node browser_test.mjs --program BINARY --source SOURCE_DIR --modules NODE_MODULES
//                         [--only xterm|paste|shellinabox] [--screenshot PNG] [--sanitized]
//
// Exits 0 when every check passed, 1 on a failure, and 77 (a skip) when a
// Debian package it needs is missing on a machine where it cannot install
// (not root); as root, a missing package is a failure, for
// scripts/ensure_packages.sh installs them.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import {
  copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
  writeFileSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { createServer, connect } from 'node:net';
import { tmpdir, userInfo } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';

const kSkip = 77;
const kWaitMs = 20000;

const { values: options } = parseArgs({
  options: {
    program: { type: 'string' },
    source: { type: 'string' },
    modules: { type: 'string' },
    only: { type: 'string' },
    screenshot: { type: 'string' },
    // The program is a build under the sanitizers, many times slower.
    sanitized: { type: 'boolean' },
  },
});
for (const name of ['program', 'source', 'modules']) {
  if (!options[name]) {
    console.error(`browser_test: --${name} is required`);
    process.exit(2);
  }
}
const isRoot = process.getuid?.() === 0;

// `text` as one word for sh.
function shellQuoted(text) {
  return `'${text.replaceAll("'", "'\\''")}'`;
}

function commandPath(command) {
  const found = spawnSync('sh', ['-c', 'command -v "$1"', 'sh', command], { encoding: 'utf8' });
  return found.status === 0 ? found.stdout.trim() : null;
}

// The commands each page needs, with the Debian package of each.
const needs = {
  xterm: { websocketd: 'websocketd', socat: 'socat', chromium: 'chromium' },
  paste: { websocketd: 'websocketd', socat: 'socat', chromium: 'chromium' },
  shellinabox: { shellinaboxd: 'shellinabox', chromium: 'chromium' },
};
const pages = options.only ? [options.only] : ['xterm', 'paste', 'shellinabox'];
const missingPackages = new Set();
for (const page of pages) {
  for (const [command, debianPackage] of Object.entries(needs[page])) {
    if (!commandPath(command)) missingPackages.add(debianPackage);
  }
}
if (missingPackages.size > 0) {
  const line = `apt-get install -y ${[...missingPackages].join(' ')}`;
  if (isRoot) {
    console.error(`browser_test: FAILED: missing Debian packages (scripts/ensure_packages.sh installs them): ${line}`);
    process.exit(1);
  }
  console.log(`browser_test: SKIPPED: missing Debian packages; install them with: sudo ${line}`);
  process.exit(kSkip);
}

const require = createRequire(path.join(options.modules, 'index.js'));
const puppeteer = require('puppeteer-core');

// Everything a run makes lives in one folder, removed at the end.
const work = mkdtempSync(path.join(tmpdir(), 'netmeridian-browser-'));
const children = [];
let browser = null;

async function cleanUp() {
  if (browser) await browser.close().catch(() => {});
  for (const child of children) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  }
  await Promise.all(children.map(exited));
  rmSync(work, { recursive: true, force: true });
}

function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => child.once('exit', resolve));
}

// A port that the kernel has just handed out on the loopback interface;
// the server started next binds it.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Resolves once something accepts a connection on the port, fails when the
// server ended first or the time ran out.
async function listening(child, port, name) {
  const deadline = Date.now() + kWaitMs;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`${name} ended with status ${child.exitCode}`);
    const accepted = await new Promise((resolve) => {
      const socket = connect(port, '127.0.0.1');
      socket.once('connect', () => {
        socket.destroy();
        resolve(true);
      });
      socket.once('error', () => resolve(false));
    });
    if (accepted) return;
    if (Date.now() > deadline) throw new Error(`${name} did not listen on port ${port}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function start(command, args, name, environment = {}) {
  const child = spawn(command, args, {
    cwd: work,
    env: {
      ...process.env, NETMERIDIAN_PRINTER: path.join(work, 'printer.txt'), NETMERIDIAN_LOG: 'off', ...environment,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.output = '';
  const keep = (chunk) => {
    child.output += chunk;
  };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  child.name = name;
  children.push(child);
  return child;
}

async function openBrowser() {
  const profile = path.join(work, 'profile');
  mkdirSync(profile);
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
  ];
  if (isRoot) args.push('--no-sandbox');
  // pipe: the DevTools protocol over a pipe, so the browser opens no port.
  return puppeteer.launch({
    executablePath: commandPath('chromium'),
    headless: true,
    pipe: true,
    userDataDir: profile,
    args,
    defaultViewport: { width: 1000, height: 700 },
  });
}

// Waits until the screen, as read by readRows in the page, satisfies the
// test; the failure shows the screen as it was. Both functions run in the
// page, as their source: they can use no variable of this file.
async function waitForScreen(page, readRows, description, test) {
  try {
    await page.waitForFunction(
      (readSource, testSource) => {
        const rows = new Function(`return (${readSource})()`)();
        return new Function('screen', `return (${testSource})(screen)`)(rows);
      },
      { timeout: kWaitMs, polling: 'raf' },
      readRows.toString(),
      test.toString(),
    );
  } catch (error) {
    const shown = await page.evaluate(readRows).catch(() => null);
    throw new Error(`waiting for ${description}: ${error.message}\nthe screen:\n${JSON.stringify(shown, null, 1)}`);
  }
}

// The xterm.js screen: its 25 rows as text, the cursor (counted from 1) and
// the colour numbers of one cell (row 11, column 18: the menu's "7").
function readXtermScreen() {
  const terminal = window.netmeridian?.terminal;
  if (!terminal) return null;
  const buffer = terminal.buffer.active;
  const rows = [];
  for (let row = 0; row < terminal.rows; ++row) {
    rows.push(buffer.getLine(buffer.viewportY + row).translateToString(false));
  }
  const cell = buffer.getLine(buffer.viewportY + 10).getCell(17);
  return {
    rows,
    columns: terminal.cols,
    cursorRow: buffer.cursorY + 1,
    cursorColumn: buffer.cursorX + 1,
    ended: window.netmeridian.ended,
    foreground: cell.isFgPalette() ? cell.getFgColor() : -1,
    background: cell.isBgPalette() ? cell.getBgColor() : -1,
  };
}

// The program's processes that this test started (through the server it
// runs). Known by their name and parent in /proc/PID/stat, which anyone may
// read: the program is not dumpable, so its exe and cwd links are root's
// alone.
function statOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const close = stat.lastIndexOf(')');
  const [state, parent] = stat.slice(close + 2).split(' ');
  return { name: stat.slice(stat.indexOf('(') + 1, close), state, parent: Number(parent) };
}

function programsRunning() {
  const name = path.basename(options.program).slice(0, 15);  // the kernel keeps 15 characters
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = statOf(entry);
      if (stat.name !== name || stat.state === 'Z') continue;  // a zombie has ended
      let ancestor = stat.parent;
      while (ancestor > 1 && ancestor !== process.pid) ancestor = statOf(ancestor).parent;
      if (ancestor === process.pid) found.push(Number(entry));
    } catch {
      // gone already
    }
  }
  return found;
}

async function noProgramLeft(description) {
  const deadline = Date.now() + kWaitMs;
  while (programsRunning().length > 0) {
    if (Date.now() > deadline) throw new Error(`${description}: the program still runs (${programsRunning()})`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A recipe of a guide as its reader copies it (tests/support/guide_recipe.sh
// finds it, as for every test that runs a guide's recipe).
function guideRecipe(guide, first) {
  const found = spawnSync('sh', [path.join(options.source, 'tests', 'support', 'guide_recipe.sh'),
    path.join(options.source, 'doc', guide), first], { encoding: 'utf8' });
  if (found.status !== 0) throw new Error(`doc/${guide} has no block that starts with ${JSON.stringify(first)}`);
  return found.stdout;
}

// `text` with each installed path replaced by the test's own; a path that
// the text does not hold fails the test, so that the guide cannot move one
// unnoticed.
function withPaths(text, paths) {
  for (const [installed, here] of paths) {
    if (!text.includes(installed)) throw new Error(`${installed} is not in:\n${text}`);
    text = text.replaceAll(installed, here);
  }
  return text;
}

// The websocketd unit of doc/browsers.md as the service manager would run
// it: its ExecStart (split at blanks, as it has no quotes) and its
// Environment lines, with the installed paths and the port replaced by the
// test's own. It runs as the test's user in the test's folder, for the
// unit's User and WorkingDirectory.
function websocketdOfTheUnit(port, staticDir, program) {
  const unit = withPaths(guideRecipe('browsers.md', '[Unit]\nDescription=Netmeridian console in a web browser'), [
    ['--port=8080', `--port=${port}`],
    ['/var/lib/netmeridian-web/page', staticDir],
    ['/usr/lib/netmeridian/netmeridian-websocket', path.join(options.source, 'web', 'netmeridian-websocket')],
    ['/usr/bin/netmeridian', program],
    ['/home/callers/printouts/web.txt', path.join(work, 'printer.txt')],
  ]);
  const environment = {};
  let command = null;
  for (const line of unit.split('\n')) {
    if (line.startsWith('Environment=')) {
      const setting = line.slice('Environment='.length);
      environment[setting.slice(0, setting.indexOf('='))] = setting.slice(setting.indexOf('=') + 1);
    } else if (line.startsWith('ExecStart=')) {
      command = line.slice('ExecStart='.length).split(/\s+/).filter((word) => word !== '');
    }
  }
  if (!command) throw new Error(`the unit has no ExecStart:\n${unit}`);
  return { command, environment };
}

// websocketd as the unit runs it, serving the page as an operator serves it
// (web/page, with xterm.js from npm), with `program` for the unit's and at
// most `maxForks` programs at a time when that is given; resolves to its
// port.
async function startWebsocketd(program, maxForks) {
  const staticDir = path.join(work, 'page');
  if (!existsSync(staticDir)) {
    mkdirSync(staticDir);
    for (const file of ['index.html', 'netmeridian.js', 'netmeridian.css']) {
      copyFileSync(path.join(options.source, 'web', 'page', file), path.join(staticDir, file));
    }
    symlinkSync(path.join(options.modules, '@xterm', 'xterm'), path.join(staticDir, 'xterm'));
  }
  const port = await freePort();
  const { command, environment } = websocketdOfTheUnit(port, staticDir, program);
  if (maxForks !== undefined) {
    const at = command.findIndex((word) => word.startsWith('--maxforks='));
    if (at < 0) throw new Error(`the unit's websocketd has no --maxforks: ${command.join(' ')}`);
    command[at] = `--maxforks=${maxForks}`;
  }
  const server = start(command[0], command.slice(1), 'websocketd', environment);
  await listening(server, port, 'websocketd');
  return port;
}

async function xtermPage() {
  const port = await startWebsocketd(options.program);

  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  const wait = (description, test) => waitForScreen(page, readXtermScreen, description, test);

  // The start screen, on the 80x25 terminal the page gives it, in UTF-8
  // (the banner's blocks) and in colour (light grey on blue).
  await wait('the start screen', (screen) =>
    screen?.rows[13].startsWith('              Netmeridian Communications Incorporated') &&
    screen.rows[22].includes('[ Press A Key To Continue ]'));
  let screen = await page.evaluate(readXtermScreen);
  assert.equal(screen.columns, 80);
  assert.equal(screen.rows.length, 25);
  assert.match(screen.rows[1], /^ {3}██ {2}██ ██████ ██████/);

  // A key leaves the start screen for the menu, whose one-cell field waits
  // on row 13, column 48.
  await page.keyboard.press('Enter');
  await wait('the menu', (shown) =>
    shown.rows[10].includes('7. End Program') && shown.rows[12].includes('Enter your selection') &&
    shown.cursorRow === 13 && shown.cursorColumn === 48);
  screen = await page.evaluate(readXtermScreen);
  assert.equal(screen.rows[1], `  ╔${'═'.repeat(70)}╗`.padEnd(80));
  assert.deepEqual([screen.foreground, screen.background], [7, 4], 'light grey on blue');
  if (options.screenshot) {
    await (await page.$('#terminal')).screenshot({ path: options.screenshot });
  }

  // The area-code field takes typed text; Home moves to its first cell.
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await wait('the area-code prompt', (shown) =>
    shown.rows[6].startsWith('Enter area code to display  (999 to quit) : ') && shown.cursorColumn === 45);
  await page.keyboard.type('202');
  await wait('202 in the field', (shown) => shown.rows[6].startsWith('Enter area code to display  (999 to quit) : 202'));
  screen = await page.evaluate(readXtermScreen);
  assert.ok(screen.cursorColumn > 45, `the cursor after the typed code, at column ${screen.cursorColumn}`);
  await page.keyboard.press('Home');
  await wait('the cursor on the field\'s first cell', (shown) => shown.cursorRow === 7 && shown.cursorColumn === 45);
  await page.keyboard.press('Enter');
  await wait('the 202 entries', (shown) =>
    shown.rows[0].startsWith('Washington DC - Capitol Hill') &&
    shown.rows.some((row) => row.includes('[ Press A Key To Continue ]')));
  // Any key ends the pause at the end of the list; 999 goes back to the menu.
  await page.keyboard.press('Space');
  await wait('the area-code prompt again', (shown) => shown.rows[6].startsWith('Enter area code to display  (999 to quit) : ') &&
    shown.cursorColumn === 45);
  await page.keyboard.type('999');
  await page.keyboard.press('Enter');
  await wait('the menu again', (shown) => shown.rows[12].includes('Enter your selection') && shown.cursorColumn === 48);

  // Choice 7: the thank-you line, the program ends and the connection with it.
  await page.keyboard.type('7');
  await page.keyboard.press('Enter');
  await wait('the thank-you line and the end of the session', (shown) =>
    shown.rows.some((row) => row.includes('Thank You For Investigating Netmeridian')) && shown.ended);
  assert.match(await page.$eval('#status', (status) => status.textContent), /session has ended/);
  await page.close();

  // A caller who closes the page mid-session hangs up: the program ends.
  const leaving = await browser.newPage();
  await leaving.goto(`http://127.0.0.1:${port}/`);
  await waitForScreen(leaving, readXtermScreen, 'the start screen for the caller who leaves', (shown) =>
    shown?.rows[22].includes('[ Press A Key To Continue ]'));
  assert.equal(programsRunning().length, 1, 'one program for the one connection');
  await leaving.close();
  await noProgramLeft('after the page was closed');
}

// The program's exit status for each connection, as a wrapper around it
// notes them, one line each, in the order they end. A hang-up is passed on
// to the program alone, which the wrapper outlives to note its status.
function statusNotingProgram() {
  const statuses = path.join(work, 'statuses');
  const wrapper = path.join(work, 'noting-netmeridian');
  writeFileSync(wrapper, `#!/bin/sh\ntrap : HUP\n${shellQuoted(options.program)} "$@"\necho $? >>${shellQuoted(statuses)}\n`,
    { mode: 0o755 });
  const read = () => (existsSync(statuses) ? readFileSync(statuses, 'utf8').split('\n').filter(Boolean).map(Number) : []);
  return { wrapper, read };
}

// Resolves to the status that the `count`th program to end ended with, and
// how many milliseconds after `since` its end was seen.
async function nthEnd(noted, count, since, description) {
  const deadline = Date.now() + kWaitMs;
  for (;;) {
    const statuses = noted.read();
    if (statuses.length >= count) return { status: statuses[count - 1], ms: Date.now() - since };
    if (Date.now() > deadline) throw new Error(`${description}: the program had not ended after ${kWaitMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

// A paste of 1 MB into the page, one WebSocket message: socat, writing it
// into the program's terminal, reads none of the program's output until it
// has all gone in. Ctrl+C behind it ends the program with 130, closing the
// page behind it with 129 (the hang-up); each within 2 s (a build under the
// sanitizers, which takes seconds to work through the megabyte, only
// within the hang bound), and the one slot that websocketd has is free
// again for the next caller.
async function pastePage() {
  const noted = statusNotingProgram();
  const port = await startWebsocketd(noted.wrapper, 1);
  const kPaste = 'x'.repeat(1 << 20);  // letters: the menu's digit field refuses each
  const ends = [
    { how: 'Ctrl+C', status: 130 },
    { how: 'the page closed', status: 129 },
  ];
  for (const [index, end] of ends.entries()) {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    const wait = (description, test) => waitForScreen(page, readXtermScreen, `${description} (${end.how})`, test);
    await wait('the start screen', (screen) => screen?.rows[22].includes('[ Press A Key To Continue ]'));
    await page.keyboard.press('Enter');
    await wait('the menu', (screen) => screen.rows[12].includes('Enter your selection') && screen.cursorColumn === 48);
    await page.evaluate((text) => window.netmeridian.terminal.paste(text), kPaste);
    let since;
    if (end.status === 130) {
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      since = Date.now();
      await page.keyboard.up('Control');
    } else {
      since = Date.now();
      await page.close();
    }
    const ended = await nthEnd(noted, index + 1, since, end.how);
    assert.equal(ended.status, end.status, `the status after ${end.how}`);
    console.log(`paste: the program ended with ${ended.status} ${ended.ms} ms after ${end.how}`);
    const limit = options.sanitized ? kWaitMs : 2000;
    assert.ok(ended.ms <= limit, `the program ended ${ended.ms} ms after ${end.how}`);
    if (!page.isClosed()) await page.close();
  }
  // The slot is free: the next caller gets the start screen.
  const next = await browser.newPage();
  await next.goto(`http://127.0.0.1:${port}/`);
  await waitForScreen(next, readXtermScreen, 'the start screen for the next caller', (screen) =>
    screen?.rows[22].includes('[ Press A Key To Continue ]'));
  await next.close();
  await noProgramLeft('after the last page was closed');
}

// shellinabox draws its terminal as lines of text in #console.
function readShellInABoxScreen() {
  const console = document.querySelector('#vt100 #console');
  if (!console) return null;
  return { rows: console.innerText.split('\n') };
}

async function shellInABoxPage() {
  const port = await freePort();
  const user = userInfo();
  const group = spawnSync('id', ['-gn'], { encoding: 'utf8' }).stdout.trim();
  // The guide's wrapper for shellinabox (TERM=linux: shellinabox says xterm
  // but knows neither the repeat sequence nor DECSCUSR), handing on to a
  // stand-in for the SSH login's wrapper with the test's settings.
  const login = path.join(work, 'netmeridian-login');
  writeFileSync(login, [
    '#!/bin/sh', `cd ${shellQuoted(work)} || exit 1`, 'LC_ALL=C.UTF-8',
    `NETMERIDIAN_PRINTER=${shellQuoted(path.join(work, 'printer.txt'))}`, 'NETMERIDIAN_LOG=off',
    'export LC_ALL NETMERIDIAN_PRINTER NETMERIDIAN_LOG', `exec ${shellQuoted(options.program)}`, '',
  ].join('\n'), { mode: 0o755 });
  const command = path.join(work, 'netmeridian-shellinabox');
  writeFileSync(command, withPaths(guideRecipe('browsers.md', '#!/bin/sh\n# The program for a shellinabox caller.'),
    [['/usr/local/bin/netmeridian-login', login]]), { mode: 0o755 });
  const server = start('shellinaboxd', [
    '--localhost-only', '--disable-ssl', `--port=${port}`, '--no-beep', '--quiet',
    `--service=/:${user.username}:${group}:${work}:${command}`,
  ], 'shellinaboxd');
  await listening(server, port, 'shellinaboxd');

  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  const wait = (description, test) => waitForScreen(page, readShellInABoxScreen, description, test);
  // The whole start screen as the program draws it: a terminal type whose
  // sequences shellinabox does not know would leave runs of blocks short
  // or stray letters behind.
  await wait('the start screen', (screen) => {
    const expected = [
      '',
      '   ██  ██ ██████ ██████ ██    ██ ██████ █████  ██ (07/01/91)',
      '   ███ ██ ██       ██   ███  ███ ██     ██  ██ ██',
      '   ██████ █████    ██   ██ ██ ██ █████  █████  ██',
      '   ██ ███ ██       ██   ██    ██ ██     ██ ██  ██',
      '   ██  ██ ██████   ██   ██    ██ ██████ ██  ██ ██',
      '',
      `      ╔${'═'.repeat(26)}╗       █████  ██  ████  ██  ██`,
      '      ║ Low Cost Alternative For ║       ██  ██ ██ ██  ██ ███ ██',
    ];
    return screen?.rows.length >= 25 &&
      expected.every((row, index) => screen.rows[index].trimEnd() === row) &&
      screen.rows[13].trimEnd() === '              Netmeridian Communications Incorporated' &&
      screen.rows[22].trimEnd() === '                   [ Press A Key To Continue ]';
  });
  await page.keyboard.press('Enter');
  await wait('the menu', (screen) =>
    screen.rows.some((row) => row.includes('7. End Program')) &&
    screen.rows.some((row) => row.includes('Enter your selection')));
  await page.keyboard.type('7');
  await page.keyboard.press('Enter');
  await wait('the thank-you line', (screen) =>
    screen.rows.some((row) => row.includes('Thank You For Investigating Netmeridian')));
  // The program's end ends the session: shellinabox shows its button to
  // connect again.
  await page.waitForFunction(() => {
    const button = document.querySelector('#reconnect');
    return button && getComputedStyle(button).visibility === 'visible' && button.innerHTML.includes('Connect');
  }, { timeout: kWaitMs, polling: 'raf' });
  await page.close();
}

const tests = { xterm: xtermPage, paste: pastePage, shellinabox: shellInABoxPage };
let failed = 0;
try {
  copyFileSync(path.join(options.source, 'fonelist.txt'), path.join(work, 'fonelist.txt'));
  writeFileSync(path.join(work, 'printer.txt'), '', { mode: 0o600 });
  browser = await openBrowser();
  for (const page of pages) {
    try {
      await tests[page]();
      console.log(`ok: the ${page} page`);
    } catch (error) {
      ++failed;
      console.log(`FAILED: the ${page} page: ${error.stack}`);
      for (const child of children) {
        if (child.output) console.log(`${child.name} said:\n${child.output}`);
      }
    }
  }
} finally {
  await cleanUp();
}
console.log(`${pages.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
