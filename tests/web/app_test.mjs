// The page as an app, in headless Chromium with a profile that outlives the browser as a user's
// does: installable, with its manifest and the icons cut from the show; after one visit it
// plays with no network; a new build served replaces the one it kept. intro.html, the page in
// one file, stays no app.
// Usage: node app_test.mjs PAGE_DIR INTRO_CAPTURE MAKE_ICON FRAME X Y WIDTH HEIGHT
//   (the frame and the square the desktop's icons are cut from, packaging/icon/icon_frame.cmake)
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {copyFile, mkdir, mkdtemp, readFile, readdir, rm, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {launchChromiumProfile, readPng, readShownFrame, serve, waitForFrame} from './harness.mjs';
import {keptFiles, pageBuild} from '../../web/service_worker.mjs';

const [pageDir, introCapture, makeIcon, ...iconFrame] =
    process.argv.slice(2).map((p, i) => (i < 3 ? path.resolve(p) : p));
const webSource = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web');
let scratch;

before(async () => {
  scratch = await mkdtemp(path.join(tmpdir(), 'intro-web-app-'));
});
after(async () => {
  await rm(scratch, {recursive: true, force: true});
});

// A browser of its own, with a fresh profile kept in the scratch folder; `messages` collects the
// warnings and errors of its pages. Resolves to what `body` does, the browser closed after it.
let profiles = 0;
async function withBrowser(body, options = {}) {
  const profile = path.join(scratch, `profile-${++profiles}`);
  const messages = [];
  const launch = async (more = {}) => {
    const context = await launchChromiumProfile(profile, {viewport: {width: 960, height: 720},
                                                          ...options, ...more});
    context.on('page', (page) => {
      page.on('console', (m) => {
        if (m.type() === 'error' || m.type() === 'warning') messages.push(`${m.type()}: ${m.text()}`);
      });
      page.on('pageerror', (e) => messages.push(`error: ${e.message}`));
    });
    return context;
  };
  let context = await launch();
  try {
    // `relaunch` closes the browser and starts it again on the same profile.
    return await body({
      context: () => context,
      relaunch: async (more) => {
        await context.close();
        context = await launch(more);
        return context;
      },
      messages,
    });
  } finally {
    await context.close();
  }
}

// The page's offline worker holds the files of build `build` alone: the caches of the page's
// origin, looked at each animation frame for up to `timeout` ms.
function cachesHold(page, build, timeout = 30000) {
  return page.evaluate(async ([build, timeout]) => {
    const until = performance.now() + timeout;
    for (;;) {
      const names = await caches.keys();
      if (names.length === 1 && names[0].endsWith(` ${build}`)) return;
      if (performance.now() > until) throw new Error(`caches ${JSON.stringify(names)} after ${timeout} ms`);
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
  }, [build, timeout]);
}
// The page's offline worker has kept the files of build `build` and taken the page over.
async function keptBy(page, build) {
  await cachesHold(page, build);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 30000});
}

// The intro plays on `page`: a frame with the red text in rows 90 to 100 and stars elsewhere.
async function assertPlays(page) {
  await page.waitForFunction(() => intro.thread !== '');
  await waitForFrame(page, 3);
  const {rgba} = await readShownFrame(page);
  let red = 0, grey = 0, redOutside = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    const [r, g, b] = [rgba[i], rgba[i + 1], rgba[i + 2]], row = Math.floor(i / 4 / 320);
    if (r > 0 && g === 0 && b === 0) {
      if (row >= 90 && row <= 100) ++red; else ++redOutside;
    } else if (r > 0 && r === g && g === b && (row < 90 || row > 100)) {
      ++grey;
    }
  }
  assert.ok(red > 0 && redOutside === 0 && grey > 100,
            `red text: ${red} pixels (${redOutside} outside its rows), stars: ${grey}`);
}

// The icon make-icon cuts from the same frame of the stepped run as the desktop's icons, `size`
// pixels square: {width, height, channels, data}.
async function desktopIcon(size) {
  const dir = await mkdtemp(path.join(scratch, 'icon-'));
  execFileSync(introCapture, ['--frames', iconFrame[0], '--from', iconFrame[0], '--png', dir],
               {stdio: ['ignore', 'ignore', 'ignore']});
  const [frame] = await readdir(dir);
  const icon = path.join(dir, `${size}.png`);
  execFileSync(makeIcon, [path.join(dir, frame), ...iconFrame.slice(1), String(size), icon]);
  return readPng(await readFile(icon));
}

test('the page is an installable app: its manifest names the intro, full screen and black, with icons of 192 and 512 px cut from the show as the desktop\'s are', async () => {
  const {server, url} = await serve(pageDir);
  try {
    await withBrowser(async ({context, messages}) => {
      const page = await context().newPage();
      await page.goto(url);
      await assertPlays(page);
      const cdp = await context().newCDPSession(page);
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const {url: manifestUrl, errors, data} = await cdp.send('Page.getAppManifest');
      assert.equal(manifestUrl, `${url}intro.webmanifest`);
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      const page_ = await page.evaluate(() => ({
        title: document.title,
        description: document.querySelector('meta[name="description"]').content,
      }));
      assert.deepEqual(
          {name: manifest.name, short_name: manifest.short_name, description: manifest.description,
           display: manifest.display, orientation: manifest.orientation,
           background_color: manifest.background_color, theme_color: manifest.theme_color,
           start_url: new URL(manifest.start_url, manifestUrl).href},
          {name: page_.title, short_name: 'Intro', description: page_.description,
           display: 'fullscreen', orientation: 'landscape', background_color: '#000000',
           theme_color: '#000000', start_url: url});
      assert.deepEqual(manifest.icons.map((i) => [i.sizes, i.type]),
                       [['192x192', 'image/png'], ['512x512', 'image/png']]);
      for (const icon of manifest.icons) {
        const size = Number(icon.sizes.split('x')[0]);
        const response = await page.request.get(new URL(icon.src, manifestUrl).href);
        assert.equal(response.headers()['content-type'], 'image/png');
        const png = readPng(await response.body());
        const desktop = await desktopIcon(size);
        assert.deepEqual([png.width, png.height], [size, size], icon.src);
        assert.ok(png.channels === desktop.channels && png.data.equals(desktop.data),
                  `${icon.src} is not the desktop's icon at ${size} px`);
      }
      await cdp.detach();
      assert.deepEqual(messages, []);
    });
  } finally {
    server.close();
  }
});

test('after one visit the page plays with no network: reloaded, in a new tab with ?pace=vga, and in the browser started again', async () => {
  const {server, url} = await serve(pageDir);
  try {
    await withBrowser(async ({context, relaunch, messages}) => {
      const page = await context().newPage();
      await page.goto(url);
      await assertPlays(page);
      await keptBy(page, pageBuild(pageDir));

      await context().setOffline(true);
      const responses = [];
      page.on('response', (r) => {
        responses.push([path.basename(new URL(r.url()).pathname) || '/', r.fromServiceWorker()]);
      });
      await page.reload();
      await assertPlays(page);
      assert.deepEqual(responses.filter(([name]) => ['/', 'intro.js', 'intro.wasm'].includes(name)),
                       [['/', true], ['intro.js', true], ['intro.wasm', true]]);
      const vga = await context().newPage();
      await vga.goto(`${url}?pace=vga`);
      await assertPlays(vga);
      assert.equal((await vga.evaluate(() => intro.ask('state'))).refreshesPerFrame, 0);

      // No server at all now, the browser started again with its network off.
      server.close();
      const again = await (await relaunch({offline: true})).newPage();
      await again.goto(url);
      await assertPlays(again);
      assert.deepEqual(messages, []);
    });
  } finally {
    server.close();
  }
});

test('asked for less motion, the page is kept before its show is started, and offline waits for a key as it does online', async () => {
  const {server, url} = await serve(pageDir);
  try {
    await withBrowser(async ({context, messages}) => {
      const page = await context().newPage();
      await page.goto(url);
      await keptBy(page, pageBuild(pageDir));
      assert.equal(await page.evaluate(() => intro.thread), '', 'the show waited');
      await context().setOffline(true);
      await page.reload();
      await page.waitForFunction(() => /less motion/.test(document.getElementById('status').textContent));
      await page.keyboard.press('Space');
      await assertPlays(page);
      assert.deepEqual(messages, []);
    }, {reducedMotion: 'reduce'});
  } finally {
    server.close();
  }
});

// A copy of the page's files in a folder of the scratch folder; with `retitled`, built again
// with another title in index.html, and so another offline worker.
async function pageCopy(name, retitled) {
  const dir = path.join(scratch, name);
  await mkdir(dir);
  for (const file of [...keptFiles, 'service-worker.js']) {
    await copyFile(path.join(pageDir, file), path.join(dir, file));
  }
  if (retitled) {
    const index = path.join(dir, 'index.html');
    const html = await readFile(index, 'utf8');
    const title = /<title>([^<]*)<\/title>/.exec(html)[1];
    await writeFile(index, html.replace(`<title>${title}</title>`, `<title>${retitled}</title>`));
    execFileSync(process.execPath, [path.join(webSource, 'service_worker.mjs'),
                                    path.join(webSource, 'service_worker.js'), dir]);
  }
  return dir;
}

test('a new build served replaces the one kept: the visit that finds it plays the old one and fetches the new, the next load shows it', async () => {
  const old = await pageCopy('old');
  const rebuilt = await pageCopy('rebuilt', 'The intro, built again');
  const [oldBuild, newBuild] = [pageBuild(old), pageBuild(rebuilt)];
  assert.notEqual(oldBuild, newBuild);
  let served = old;
  const {server, url} = await serve(() => served);
  try {
    await withBrowser(async ({context, messages}) => {
      const page = await context().newPage();
      await page.goto(url);
      const oldTitle = await page.title();
      await assertPlays(page);
      await keptBy(page, oldBuild);

      served = rebuilt;
      await page.reload();
      assert.equal(await page.title(), oldTitle, 'the visit that finds the new build');
      await assertPlays(page);
      await cachesHold(page, newBuild);
      // The page running on goes on with the files it had.
      const {shownFrame} = await page.evaluate(() => intro.ask('state'));
      await waitForFrame(page, shownFrame + 10);

      await page.reload();
      assert.equal(await page.title(), 'The intro, built again', 'the next load');
      await assertPlays(page);
      assert.deepEqual(messages, []);
    });
  } finally {
    server.close();
  }
});

test('intro.html, the page in one file, is no app: no manifest, no offline worker, nothing kept', async () => {
  const {server, url} = await serve(pageDir);
  try {
    await withBrowser(async ({context, messages}) => {
      const page = await context().newPage();
      await page.goto(`${url}intro.html`);
      await assertPlays(page);
      // Long enough after its load for a worker to have been registered, were there one.
      await page.waitForFunction(() => document.readyState === 'complete');
      await waitForFrame(page, 70);
      const cdp = await context().newCDPSession(page);
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors.map((e) => e.errorId), ['no-manifest']);
      await cdp.detach();
      assert.deepEqual(await page.evaluate(async () => ({
        workers: (await navigator.serviceWorker.getRegistrations()).length,
        caches: await caches.keys(),
      })), {workers: 0, caches: []});
      assert.deepEqual(messages, []);
    });
  } finally {
    server.close();
  }
});
