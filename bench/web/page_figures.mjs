// Figures of the web page: what a static server sends, as is and compressed; the time from
// navigation to the first frame, served and from the file system, with the CPU as it is and
// slowed four times; and the frame rate it keeps at each pace (bench/web/page_pace.mjs has
// more of that). Prints them and asserts nothing.
// Usage: node page_figures.mjs PAGE_DIR
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {launchBrowser, serve, waitForFrame} from '../../tests/web/harness.mjs';
import {pageSizes, sizeTable} from '../../tests/web/page_sizes.mjs';

const pageDir = path.resolve(process.argv[2] ?? 'build-web');
const loads = 10;

console.log(sizeTable(await pageSizes(pageDir)));

const {server, url} = await serve(pageDir);
const browser = await launchBrowser();
try {
  // A new browser context each time, so nothing comes from a cache.
  const firstFrame = async (address, cpuSlowdown) => {
    const times = [];
    for (let i = 0; i < loads; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpuSlowdown});
      await page.goto(address);
      await waitForFrame(page, 1, 30000);
      times.push(await page.evaluate(() => intro.firstFrameMs));
      await context.close();
    }
    times.sort((a, b) => a - b);
    return times;
  };
  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`navigation to first frame over ${loads} loads: median, fastest, slowest`);
  const pages = [['the three files, served', url], ['intro.html, served', `${url}intro.html`],
                 ['intro.html, file://', pathToFileURL(path.join(pageDir, 'intro.html')).href]];
  for (const cpuSlowdown of [1, 4]) {
    for (const [label, address] of pages) {
      const times = await firstFrame(address, cpuSlowdown);
      const cpu = cpuSlowdown === 1 ? 'CPU as is' : `CPU / ${cpuSlowdown}`;
      console.log(`  ${label.padEnd(24)} ${cpu.padEnd(10)} ${ms(times[loads >> 1]).padStart(9)}` +
                  `${ms(times[0]).padStart(10)}${ms(times[loads - 1]).padStart(10)}`);
    }
  }

  for (const [pace, query] of [['display pace', ''], ['?pace=vga', '?pace=vga']]) {
    const page = await browser.newPage();
    await page.goto(url + query);
    await waitForFrame(page, 70);
    const rate = await page.evaluate(async () => {
      const [frame, time] = [(await intro.ask('state')).shownFrame, performance.now()];
      await new Promise((resolve) => setTimeout(resolve, 5000));
      return ((await intro.ask('state')).shownFrame - frame) * 1000 / (performance.now() - time);
    });
    console.log(`frame rate over 5 s, ${pace}: ${rate.toFixed(2)} frames/s (the VGA's: 70.086)`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
