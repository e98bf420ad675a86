// The page's pace side by side with a plain worker page (plain_worker.html), in one browser run:
// for each pace, with the intro in a worker and on the main thread, the intro's frames a second,
// the pictures drawn a second (one at each animation frame the intro woke for), how many frames
// each of those advanced the picture by, and the CPU
// of all the browser's processes, in % of one core and against the plain page's. Each page is
// measured `rounds` times, in turn with the others, for `seconds` each; the median is printed.
// Prints figures and asserts nothing.
// Usage: node page_pace.mjs PAGE_DIR [SECONDS] [ROUNDS]
import {readdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchBrowser, serve, showState, waitForFrame} from '../../tests/web/harness.mjs';

const pageDir = path.resolve(process.argv[2] ?? 'build-web');
const seconds = Number(process.argv[3] ?? 10);
const rounds = Number(process.argv[4] ?? 3);
const viewport = {width: 960, height: 720};

// CPU time in seconds of this process's descendants: the browser and all its processes.
const ticksPerSecond = 100;
function browserCpuSeconds() {
  const parents = new Map(), cpu = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === process.pid) {
        total += pid === process.pid ? 0 : seconds;
        break;
      }
    }
  }
  return total;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

const {server, url} = await serve(pageDir);
const plain = await serve(path.dirname(fileURLToPath(import.meta.url)));
const browser = await launchBrowser();
const pages = [
  ['plain worker page', `${plain.url}plain_worker.html`, 'plain'],
  ['intro, worker, display pace', url, 'worker'],
  ['intro, worker, ?pace=vga', `${url}?pace=vga`, 'worker'],
  ['intro, main thread, display pace', url, 'main'],
  ['intro, main thread, ?pace=vga', `${url}?pace=vga`, 'main'],
];
const figures = pages.map(() => ({cpu: [], rate: [], drawn: [], histogram: {}}));
try {
  for (let round = 0; round < rounds; ++round) {
    for (const [i, [, address, kind]] of pages.entries()) {
      const page = await browser.newPage({viewport});
      if (kind === 'main') {
        await page.addInitScript(() => delete HTMLCanvasElement.prototype.transferControlToOffscreen);
      }
      await page.goto(address);
      const frames = kind === 'plain' ? () => page.evaluate(() => frames())
                                      : async () => (await showState(page)).shownFrame;
      if (kind !== 'plain') await waitForFrame(page, 70);
      await page.waitForTimeout(1000);  // the refresh measured, the pace taken
      const [cpu0, frames0, time0] = [browserCpuSeconds(), await frames(), performance.now()];
      await page.waitForTimeout(seconds * 1000);
      const [cpu1, frames1, time1] = [browserCpuSeconds(), await frames(), performance.now()];
      const elapsed = (time1 - time0) / 1000;
      figures[i].cpu.push(100 * (cpu1 - cpu0) / elapsed);
      figures[i].rate.push((frames1 - frames0) / elapsed);
      if (kind === 'plain') {
        figures[i].drawn.push((frames1 - frames0) / elapsed);
      } else {
        const log = (await showState(page, true)).frames.filter((f) => f[1] >= frames0);
        figures[i].drawn.push((log.length - 1) * 1000 / (log[log.length - 1][0] - log[0][0]));
        for (let k = 1; k < log.length; ++k) {
          const advance = log[k][1] - log[k - 1][1];
          figures[i].histogram[advance] = (figures[i].histogram[advance] ?? 0) + 1;
        }
      }
      await page.close();
    }
  }
} finally {
  await browser.close();
  server.close();
  plain.server.close();
}

console.log(`headless Chromium without a GPU, ${viewport.width}x${viewport.height}, ` +
            `${rounds} x ${seconds} s each, medians`);
console.log(`${'page'.padEnd(34)}${'frames/s'.padStart(9)}${'drawn/s'.padStart(8)}${'CPU %'.padStart(8)}` +
            `${'x plain'.padStart(9)}  frames advanced per animation frame`);
const plainCpu = median(figures[0].cpu);
for (const [i, [label]] of pages.entries()) {
  const {cpu, rate, drawn, histogram} = figures[i];
  const total = Object.values(histogram).reduce((a, b) => a + b, 0);
  const shares = Object.entries(histogram)
                     .map(([advance, n]) => `${advance}: ${(100 * n / total).toFixed(1)}%`)
                     .join(', ');
  console.log(`${label.padEnd(34)}${median(rate).toFixed(2).padStart(9)}${median(drawn).toFixed(2).padStart(8)}` +
              `${median(cpu).toFixed(1).padStart(8)}${(median(cpu) / plainCpu).toFixed(2).padStart(9)}` +
              `  ${i === 0 ? '1: 100% (one picture each)' : shares}`);
}
