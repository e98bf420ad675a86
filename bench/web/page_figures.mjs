// Figures of the web page: its size, the time from navigation to the first frame on loopback,
// and the frame rate it keeps. Prints them and asserts nothing.
// Usage: node page_figures.mjs PAGE_DIR
import {stat} from 'node:fs/promises';
import path from 'node:path';

import {launchBrowser, serve, waitForFrame} from '../../tests/web/harness.mjs';

const pageDir = path.resolve(process.argv[2] ?? 'build-web');
const loads = 10;

let total = 0;
for (const name of ['index.html', 'intro.js', 'intro.wasm']) {
  const {size} = await stat(path.join(pageDir, name));
  total += size;
  console.log(`${name.padEnd(11)} ${String(size).padStart(7)} bytes`);
}
console.log(`${'total'.padEnd(11)} ${String(total).padStart(7)} bytes (${(total / 1024).toFixed(1)} KiB)`);

const {server, url} = await serve(pageDir);
const browser = await launchBrowser();
try {
  // A new browser context each time, so nothing comes from a cache.
  const firstFrames = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url);
    await waitForFrame(page, 1);
    firstFrames.push(await page.evaluate(() => intro.firstFrameMs));
    await context.close();
  }
  firstFrames.sort((a, b) => a - b);
  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`navigation to first frame over ${loads} loads: median ${ms(firstFrames[loads >> 1])}, ` +
              `fastest ${ms(firstFrames[0])}, slowest ${ms(firstFrames[loads - 1])}`);

  const page = await browser.newPage();
  await page.goto(url);
  await waitForFrame(page, 10);
  const rate = await page.evaluate(async () => {
    const [frame, time] = [intro.shownFrame, performance.now()];
    await new Promise((resolve) => setTimeout(resolve, 5000));
    return (intro.shownFrame - frame) * 1000 / (performance.now() - time);
  });
  console.log(`frame rate over 5 s: ${rate.toFixed(2)} frames/s (the VGA's: 70.086)`);
} finally {
  await browser.close();
  server.close();
}
