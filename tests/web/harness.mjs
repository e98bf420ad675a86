// The web page on a loopback port in Debian's Chromium, driven by playwright-core.
import {execFileSync} from 'node:child_process';
import {readFile} from 'node:fs/promises';
import http from 'node:http';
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
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return {number: intro.shownFrame, rgba: Array.from(data)};
  });
}

// Waits until the canvas shows frame `number` or a later one.
export function waitForFrame(page, number, timeout = 10000) {
  return page.waitForFunction((n) => intro.shownFrame >= n, number, {timeout});
}
