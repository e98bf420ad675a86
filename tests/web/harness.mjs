// The web page on a loopback port in Debian's Chromium, driven by playwright-core.
import {execFileSync} from 'node:child_process';
import {mkdtemp, readFile, rm} from 'node:fs/promises';
import http from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {gzipSync, inflateSync} from 'node:zlib';

import {chromium, firefox} from 'playwright-core';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Serves the files of `folder` on 127.0.0.1 at a free port; resolves to the server and its URL.
// `folder` may be a function that says, at each request, which folder that is. With
// `compress`, gzip-compressed to a browser that takes it, as a web host sends them; `headers`
// go with every file.
export async function serve(folder, {compress = false, headers = {}} = {}) {
  const server = http.createServer(async (request, response) => {
    const dir = typeof folder === 'function' ? folder() : folder;
    const name = new URL(request.url, 'http://localhost').pathname;
    const file = path.join(dir, name === '/' ? 'index.html' : path.normalize(name));
    const type = contentTypes[path.extname(file)];
    try {
      if (!type || !file.startsWith(dir + path.sep)) throw new Error('not served');
      let body = await readFile(file);
      const sent = {...headers, 'Content-Type': type, 'Cache-Control': 'no-store'};
      if (compress && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        body = gzipSync(body);
        sent['Content-Encoding'] = 'gzip';
      }
      response.writeHead(200, sent);
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

// The system's browser, headless, with nothing that talks to the network by itself: Chromium,
// or with INTRO_WEB_BROWSER=firefox Debian's Firefox ESR, driven through WebDriver BiDi.
export const browserName = process.env.INTRO_WEB_BROWSER === 'firefox' ? 'firefox' : 'chromium';
export function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
}
const chromiumArgs = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
export function launchBrowser() {
  if (browserName === 'firefox') {
    const executablePath = execFileSync('sh', ['-c', 'command -v firefox-esr || command -v firefox'],
                                        {encoding: 'utf8'}).trim();
    return firefox.launch({executablePath, channel: 'moz-firefox', headless: true});
  }
  return chromium.launch({executablePath: chromiumPath(), headless: true, args: chromiumArgs});
}
// Chromium with a profile in `userDataDir` that outlives the run, as a user's does: its service
// workers and their caches stay from one start to the next. A browser context with `options`.
export function launchChromiumProfile(userDataDir, options = {}) {
  return chromium.launchPersistentContext(userDataDir, {
    ...options, executablePath: chromiumPath(), headless: true, args: chromiumArgs,
  });
}

// The frame the canvas shows, with its number, read at once so that the two belong together:
// the page reads its canvas through a copy, where the intro draws it (in a worker or not).
// The bytes cross from the page as base64, which is quicker than an array of numbers.
export async function readShownFrame(page) {
  const {number, base64} = await page.evaluate(async () => {
    const {number, rgba} = await intro.ask('picture');
    let binary = '';
    for (let i = 0; i < rgba.length; i += 8192) {
      binary += String.fromCharCode.apply(null, rgba.slice(i, i + 8192));
    }
    return {number, base64: btoa(binary)};
  });
  return {number, rgba: [...Buffer.from(base64, 'base64')]};
}

// How the show goes, as the page tells it (web/page.js): `shownFrame`, `retrace`, `latch`, the
// refresh and the pace; with `log` true, the animation frames the intro woke for.
export function showState(page, log = false) {
  return page.evaluate((what) => intro.ask(what), log ? 'log' : 'state');
}

// Waits until the canvas shows frame `number` or a later one, looking at each animation frame.
export function waitForFrame(page, number, timeout = 10000) {
  return waitForLog(page, 'shownFrame', number, timeout);
}

// Waits until the page's `what` (a field of its state; 'frames' for the time of the latest
// animation frame in its log) reaches `value`, looking at each animation frame.
export function waitForLog(page, what, value, timeout = 10000) {
  return page.evaluate(async ([what, value, timeout]) => {
    const until = performance.now() + timeout;
    for (;;) {
      const state = await intro.ask(what === 'frames' ? 'log' : 'state');
      const reached = what === 'frames' ? state.frames.length > 0 && state.frames.at(-1)[0]
                                        : state[what];
      if (reached >= value) return state;
      if (performance.now() > until) throw new Error(`${what} did not reach ${value} in ${timeout} ms`);
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
  }, [what, value, timeout]);
}

// Frame `number` of the intro on the stepped virtual PC with no key pressed, as RGBA bytes:
// what intro-capture dumps (768 DAC bytes, then 64000 screen bytes), the DAC expanded to 8 bits.
export async function steppedFrame(introCapture, number) {
  const dir = await mkdtemp(path.join(tmpdir(), 'intro-web-'));
  try {
    const dump = path.join(dir, 'frame.dump');
    execFileSync(introCapture, ['--frames', String(number), '--from', String(number), '--dump', dump],
                 {stdio: ['ignore', 'ignore', 'ignore']});
    const bytes = await readFile(dump);
    const dac = bytes.subarray(0, 768), screen = bytes.subarray(768, 768 + 64000);
    const expand = (v) => (v << 2) | (v >> 4);
    const rgba = new Uint8Array(screen.length * 4);
    screen.forEach((index, i) => {
      for (let c = 0; c < 3; ++c) rgba[4 * i + c] = expand(dac[3 * index + c]);
      rgba[4 * i + 3] = 255;
    });
    return rgba;
  } finally {
    await rm(dir, {recursive: true, force: true});
  }
}

// The pixels of a screenshot, as Chromium writes it (an 8-bit RGB or RGBA PNG, not interlaced):
// {width, height, channels, data}, the rows one after the other.
export function readPng(png) {
  let width = 0, height = 0, channels = 0;
  const compressed = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
      channels = {2: 3, 6: 4}[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('not an 8-bit RGB(A) PNG');
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    at += 12 + length;
  }
  const filtered = inflateSync(Buffer.concat(compressed));
  const stride = width * channels, data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = filtered[y * (stride + 1)], line = filtered.subarray(y * (stride + 1) + 1);
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? data[y * stride + x - channels] : 0;
      const up = y > 0 ? data[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? data[(y - 1) * stride + x - channels] : 0;
      const paeth = () => {
        const p = left + up - upLeft, [a, b, c] = [left, up, upLeft].map((v) => Math.abs(p - v));
        return a <= b && a <= c ? left : b <= c ? up : upLeft;
      };
      const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      data[y * stride + x] = (line[x] + predicted) & 0xFF;
    }
  }
  return {width, height, channels, data};
}
