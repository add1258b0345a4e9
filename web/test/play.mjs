// Plays Kettlerain's page in Debian's headless Chromium: a whole war with
// the mouse and a whole war with the keyboard, each replaying an input
// script of the headless backend, with the page reloaded before Load Game
// so that the war comes back from the browser's store. Every screenshot of
// the game's canvas is compared with the headless program's pixels for the
// same seed and input.
//
//   node play.mjs SITE KETTLERAIN RUNDIR WORKDIR SCRIPTS
//
// SITE is build-web/site, KETTLERAIN and RUNDIR the native program and its
// run folder, SCRIPTS the folder of war_script.sh.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, decodePng } from './site.mjs';

const [site, kettlerain, rundir, work, scripts] = process.argv.slice(2).map((a) => path.resolve(a));
if (process.argv.length < 7) {
  console.error('usage: node play.mjs SITE KETTLERAIN RUNDIR WORKDIR SCRIPTS');
  process.exit(2);
}
const SEED = '4242';
let failures = 0;
const fail = (what) => { console.log('FAIL: ' + what); failures++; };
const ok = (what) => console.log('ok: ' + what);

// The keyboard war: a snake over the 5 x 5 map, three shots a turn.
function keysScript() {
  const snake = [];
  for (let r = 0; r < 5; r++) for (let i = 0; i < 5; i++) snake.push([r, r % 2 ? 4 - i : i]);
  for (let i = 23; i >= 0; i--) snake.push(snake[i]);
  const arrow = (a, b) => b[0] > a[0] ? 'down' : b[0] < a[0] ? 'up' : b[1] > a[1] ? 'right' : 'left';
  const main = "window Vorli's Kettlerain";
  const s = [main, 'key n control', 'key up', 'key tab', 'key down', 'shot scenario.png', 'key enter',
             'key s control', 'window NOTE', 'close', main, 'key right'];
  let n = 0;
  for (let turn = 0; n < 27; turn++) {
    for (let k = 0; k < 3; k++, n++) s.push('key space', 'key ' + arrow(snake[n], snake[n + 1]));
    if (turn === 0) s.push('shot marked.png');
    s.push('key enter', 'key enter', 'key space');
    if (turn === 0) s.push('key enter');
  }
  s.push('shot end.png', 'key enter', 'key l control', 'shot loaded.png', 'close');
  return s.join('\n') + '\n';
}

// Runs the native program on the headless backend with the script; its
// screenshots land in dir.
function native(dir, script, again = false) {
  if (!again) fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  for (const f of fs.readdirSync(rundir))
    if (/\.(map|wav|hlp)$/.test(f)) fs.copyFileSync(path.join(rundir, f), path.join(dir, f));
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  execFileSync(kettlerain, ['--seed', SEED], {
    cwd: dir, stdio: ['ignore', 'ignore', 'inherit'], timeout: 120000,
    env: { ...process.env, KR_HOST: 'headless', KR_HOST_SCRIPT: 'script.txt', KR_HEADLESS_SCREEN: '1024x768' },
  });
}

// Waits until the program waits for input with nothing left to do, twice
// in a row.
async function idle(page) {
  for (let calm = 0, tries = 0; calm < 2; tries++) {
    if (tries > 2400) throw new Error('the program never waited for input');
    await page.waitForTimeout(25);
    calm = await page.evaluate(() => typeof Module !== 'undefined' && Module.krIdle && Module.krIdle()) ? calm + 1 : 0;
  }
}

async function canvasOf(page, title) {
  const frame = page.locator(`.kr-window[data-title="${title}"]`).filter({ visible: true });
  await frame.first().waitFor({ state: 'visible', timeout: 30000 });
  return frame.first();
}

function comparePng(webBuf, nativeFile, what) {
  if (!fs.existsSync(nativeFile)) return fail(`${what}: the headless program made no ${path.basename(nativeFile)}`);
  const a = decodePng(webBuf), b = decodePng(fs.readFileSync(nativeFile));
  if (a.width !== b.width || a.height !== b.height)
    return fail(`${what}: the page shows ${a.width}x${a.height}, the headless program ${b.width}x${b.height}`);
  // FreeType's rasteriser works in the target's `long`, 32 bits in wasm, so
  // the edge of a glyph may come out one step lighter or darker there: a
  // channel off by at most 2 counts as the same pixel, anything more does not.
  let differ = 0, near = 0, first = null;
  for (let i = 0; i < a.rgb.length; i++) {
    const p = a.rgb[i], q = b.rgb[i];
    if (p === q) continue;
    const d = Math.max(Math.abs((p >> 16) - (q >> 16)), Math.abs(((p >> 8) & 255) - ((q >> 8) & 255)),
                       Math.abs((p & 255) - (q & 255)));
    if (d <= 2) { near++; continue; }
    differ++;
    if (!first) first = [i % a.width, Math.floor(i / a.width), p, q];
  }
  if (differ) {
    fail(`${what}: ${differ} pixels differ, the first at ${first[0]},${first[1]}: ` +
         `#${first[2].toString(16).padStart(6, '0')} on the page, #${first[3].toString(16).padStart(6, '0')} headless`);
    fs.writeFileSync(nativeFile.replace(/\.png$/, '.web.png'), webBuf);
  } else {
    ok(`${what} matches the headless program's pixels` + (near ? ` (${near} glyph edge pixels within 2)` : ''));
  }
}

const keyName = { enter: 'Enter', escape: 'Escape', tab: 'Tab', space: 'Space', up: 'ArrowUp', down: 'ArrowDown',
                  left: 'ArrowLeft', right: 'ArrowRight', backspace: 'Backspace', home: 'Home', end: 'End',
                  pageup: 'PageUp', pagedown: 'PageDown', delete: 'Delete', insert: 'Insert' };
const modName = { control: 'Control', shift: 'Shift', alt: 'Alt' };

// Plays a headless input script on the page, comparing its screenshots
// with those in `shots`. Returns the program's trace.
async function play(page, lines, shots, what) {
  let win = null;
  for (const raw of lines) {
    const line = raw.trim();
    if (!line) continue;
    const [op, ...args] = line.split(/\s+/);
    if (op === 'window') {
      win = await canvasOf(page, line.slice(7));
      continue;
    }
    await idle(page);
    const canvas = win.locator('canvas');
    if (op === 'click') {
      const box = await canvas.boundingBox();
      await page.mouse.click(box.x + +args[0] + 0.5, box.y + +args[1] + 0.5);
    } else if (op === 'key') {
      const k = args[0].length === 1 ? 'Key' + args[0].toUpperCase() : keyName[args[0]];
      await page.keyboard.press([...args.slice(1).map((m) => modName[m]), k].join('+'));
    } else if (op === 'shot') {
      comparePng(await canvas.screenshot(), path.join(shots, path.basename(args[0])), `${what} ${args[0]}`);
    } else if (op === 'close') {
      await win.locator('.kr-close').click();
    } else {
      throw new Error('no such script line: ' + line);
    }
  }
  await idle(page).catch(() => {});
  return page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/game/log')));
}

// The trace, apart from addresses, is the headless program's.
function compareTrace(log, file, what) {
  const strip = (t) => t.replace(/\b(0x[0-9a-fA-F]+|[0-9a-f]{5,})\b/g, 'ADDR')
    .split('\n').filter(Boolean);
  const web = strip(log), headless = strip(fs.readFileSync(file, 'utf8'));
  const differs = web.findIndex((l, k) => l !== headless[k]);
  if (web.length > 10 && web.length === headless.length && differs < 0) ok(`${what}: the trace (${web.length} lines) is the headless program's`);
  else if (differs >= 0) fail(`${what}: the trace differs from the headless program's at line ${differs + 1}: ${web[differs]}`);
  else fail(`${what}: the trace has ${web.length} lines, the headless program's ${headless.length}`);
}

const server = await serve(site);
const browser = await launch();
try {
  const wars = [
    ['mouse', execFileSync('bash', [path.join(scripts, 'war_script.sh')], { encoding: 'utf8' })],
    ['keyboard', keysScript()],
  ];
  for (const [what, script] of wars) {
    const dir = path.join(work, what);
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    const errors = [];
    // The program's end (the close box) stops it with its exit status.
    page.on('pageerror', (e) => { if (!/^ExitStatus/.test(e.message)) errors.push(e.message); });
    const url = `${server.url}?args=--seed%20${SEED}`;
    await page.goto(url);
    // The page is reloaded just before the last Load Game (the File menu's
    // click, or Control+L); the headless program is started afresh there.
    const lines = script.split('\n');
    const at = lines.lastIndexOf(what === 'keyboard' ? 'key l control' : 'click 15 12');
    const first = lines.slice(0, at), second = [lines[0], ...lines.slice(at)];
    native(dir, first.join('\n') + '\n');
    fs.copyFileSync(path.join(dir, 'log'), path.join(dir, 'log.first'));
    const after = path.join(dir, 'after');
    fs.mkdirSync(after, { recursive: true });
    native(dir, second.map((l) => l.replace(/^shot /, 'shot after/')).join('\n') + '\n', true);
    await page.goto(`${server.url}?args=--seed%20${SEED}`);
    compareTrace(await play(page, first, dir, what), path.join(dir, 'log.first'), `${what} before the reload`);
    await page.waitForFunction(() => Module.krStored > 0 && !Module.krStoring, null, { timeout: 30000 });
    await page.reload();
    await canvasOf(page, "Vorli's Kettlerain");
    await idle(page);
    (await page.evaluate(() => Module.FS.readdir('/game').includes('game.sav')))
      ? ok(`${what}: the saved war is back after a reload`) : fail(`${what}: no game.sav after a reload`);
    compareTrace(await play(page, second, after, what), path.join(dir, 'log'), `${what} after the reload`);
    errors.length ? fail(`${what}: page errors: ${errors.join('; ')}`) : ok(`${what}: no page errors`);
    await context.close();
  }
  // The help opens in the page at its first topic and goes on with Next;
  // a window dragged by its caption takes its clicks where it now is.
  {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    await page.goto(`${server.url}?args=--seed%20${SEED}`);
    const main = await canvasOf(page, "Vorli's Kettlerain");
    await idle(page);
    await page.keyboard.press('Control+KeyH');
    const help = page.locator('#kr-help');
    await help.waitFor({ state: 'visible', timeout: 10000 });
    const first = await help.getAttribute('data-topic');
    await help.getByText('Next', { exact: true }).click();
    const next = await help.getAttribute('data-topic');
    first === 'introduction' && next === 'starting' && (await help.textContent()).includes('Choose New Game')
      ? ok('Help shows "introduction" in the page, and Next "starting"')
      : fail(`help: topics ${first}, ${next}`);
    await help.getByText('\u00d7', { exact: true }).click();
    const before = await main.locator('canvas').boundingBox();
    const cap = await main.locator('.kr-caption').boundingBox();
    await page.mouse.move(cap.x + 100, cap.y + 5);
    await page.mouse.down();
    await page.mouse.move(cap.x + 140, cap.y + 35, { steps: 4 });
    await page.mouse.up();
    await idle(page);
    const after = await main.locator('canvas').boundingBox();
    after.x - before.x === 40 && after.y - before.y === 30
      ? ok('the caption drags the window') : fail(`the window moved by ${after.x - before.x},${after.y - before.y}`);
    // The File menu drops down below its title where the window now is.
    const shut = decodePng(await main.locator('canvas').screenshot());
    await page.mouse.click(after.x + 15.5, after.y + 12.5);
    await idle(page);
    const open = decodePng(await main.locator('canvas').screenshot());
    let changed = 0;
    for (let y = 24; y < 80; y++) for (let x = 2; x < 100; x++) if (shut.rgb[y * shut.width + x] !== open.rgb[y * open.width + x]) changed++;
    changed > 200 ? ok('a click on the moved window opens its File menu')
      : fail(`the click on File of the moved window changed ${changed} pixels below it`);
    // A click lands on the pixel under the pointer: the last column of the
    // first cell of Computerdom's map marks that cell, not its neighbour.
    await page.keyboard.press('Escape');
    await idle(page);
    await page.keyboard.press('Control+KeyN');
    await idle(page);
    await page.mouse.click(after.x + 150.5, after.y + 224.5);  // Small
    await page.mouse.click(after.x + 100.5, after.y + 532.5);  // START
    await idle(page);
    const unmarked = decodePng(await main.locator('canvas').screenshot());
    await page.mouse.click(after.x + 318 + 49 + 0.5, after.y + 80 + 25 + 0.5);
    await idle(page);
    const marked = decodePng(await main.locator('canvas').screenshot());
    const cellChanged = (col) => {
      let n = 0;
      for (let y = 80; y < 130; y++)
        for (let x = 318 + 50 * col; x < 368 + 50 * col; x++) if (unmarked.rgb[y * unmarked.width + x] !== marked.rgb[y * marked.width + x]) n++;
      return n;
    };
    cellChanged(0) > 20 && cellChanged(1) === 0 ? ok('a click on the last column of a cell marks that cell')
      : fail(`a click on the last column of the first cell changed ${cellChanged(0)} pixels of it and ${cellChanged(1)} of the next`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `${failures} failures` : 'all ok');
process.exit(failures ? 1 : 0);
