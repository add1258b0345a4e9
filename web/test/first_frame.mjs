// The time from the start of the page's load to its first picture, for the
// game's page and for the smallest emscripten canvas page, in the same
// headless Chromium, each loaded in turn ROUNDS times; prints the medians
// and "RATIO web_first_frame" (twice the peer's time over the game's: at
// least 1 when the game shows its first frame within twice the peer's).
//
//   node first_frame.mjs SITE PEER [ROUNDS]
import { serve, launch } from './site.mjs';

const [site, peer, rounds = '5'] = process.argv.slice(2);
const game = await serve(site), small = await serve(peer);
const browser = await launch();
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const times = { game: [], peer: [] };
try {
  for (let i = 0; i < +rounds; i++) {
    for (const [what, url, probe] of [
      ['game', game.url, () => typeof Module !== 'undefined' && Module.krFirstFrame && Module.krFirstFrame()],
      ['peer', small.url, () => window.peerFirstFrame || 0],
    ]) {
      const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
      const page = await context.newPage();
      await page.goto(url);
      const t = await (await page.waitForFunction(probe, null, { timeout: 60000, polling: 5 })).jsonValue();
      times[what].push(t);
      await context.close();
    }
  }
} finally {
  await browser.close();
  game.close();
  small.close();
}
const g = median(times.game), p = median(times.peer);
console.log(`first frame: game ${g.toFixed(1)} ms, peer ${p.toFixed(1)} ms (medians of ${rounds}; ` +
            `game ${times.game.map((t) => t.toFixed(0)).join(' ')}; peer ${times.peer.map((t) => t.toFixed(0)).join(' ')})`);
console.log(`RATIO web_first_frame ${(2 * p / g).toFixed(3)}`);
