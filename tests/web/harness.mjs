// The web page on a loopback port in Debian's Chromium, driven by playwright-core.
import {execFileSync} from 'node:child_process';
import {mkdtemp, readFile, rm} from 'node:fs/promises';
import http from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';

import {chromium} from 'playwright-core';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
};

// Serves the files of `dir` on 127.0.0.1 at a free port; resolves to the server and its URL.
export async function serve(dir) {
  const server = http.createServer(async (request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname;
    const file = path.join(dir, name === '/' ? 'index.html' : path.normalize(name));
    const type = contentTypes[path.extname(file)];
    try {
      if (!type || !file.startsWith(dir + path.sep)) throw new Error('not served');
      const body = await readFile(file);
      response.writeHead(200, {'Content-Type': type, 'Cache-Control': 'no-store'});
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

// The system's browser, headless, with nothing that talks to the network by itself.
export function launchBrowser() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  return chromium.launch({
    executablePath,
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// The frame the canvas shows, with its number, read at once so that the two belong together.
export function readShownFrame(page) {
  return page.evaluate(() => {
    // Read through a copy, so that the page's own canvas stays as the page made it.
    const canvas = document.getElementById('picture');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d', {willReadFrequently: true});
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    return {number: intro.shownFrame, rgba: Array.from(data)};
  });
}

// Waits until the canvas shows frame `number` or a later one.
export function waitForFrame(page, number, timeout = 10000) {
  return page.waitForFunction((n) => intro.shownFrame >= n, number, {timeout});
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
