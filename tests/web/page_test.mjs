// The intro's web page in headless Chromium: what it shows and at which pace, how it takes keys
// and taps, how it ends; and the page in one file, opened from the file system. Every test runs
// twice: with the intro in a worker, as Chromium runs it, and on the page's main thread, as a
// browser runs it that cannot hand a canvas to a worker.
// Usage: node page_test.mjs PAGE_DIR INTRO_CAPTURE
import assert from 'node:assert/strict';
import {copyFile, mkdtemp, rm, stat} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {audit, categories} from './lighthouse.mjs';
import {browserName, launchBrowser, readPng, readShownFrame, serve, showState, steppedFrame,
        waitForFrame, waitForLog} from './harness.mjs';

const [pageDir, introCapture] = process.argv.slice(2).map((p) => path.resolve(p));
let server, url, browser;

before(async () => {
  ({server, url} = await serve(pageDir));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// What Playwright cannot do in Firefox (through WebDriver BiDi): touch, full screen headless,
// the DevTools protocol, the setting for less motion; and Lighthouse runs in Chromium alone.
// Those tests are left out there.
const chromiumOnly = browserName === 'chromium' ? {} : {skip: `Playwright cannot do it in ${browserName}`};

// A phone held upright, as Playwright emulates one.
const phone = {viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true};

for (const thread of ['worker', 'main']) {

  // A fresh page with the intro running (or with `started` false, loaded), in a browser context
  // with `options` (its viewport, touch, ...) and from `address` (the served page unless told;
  // or a function that loads the page it is given); `messages` collects what reaches the
  // browser console, `requests` what the page asked for.
  async function openIntro(options = {viewport: {width: 960, height: 720}}, address = url, started = true) {
    const page = await browser.newPage(options);
    const messages = [], requests = [];
    page.on('console', (m) => messages.push({type: m.type(), text: m.text()}));
    page.on('pageerror', (e) => messages.push({type: 'error', text: e.message}));
    page.on('request', (r) => requests.push(r.url()));
    // A browser that cannot hand a canvas to a worker.
    if (thread === 'main') {
      await page.addInitScript(() => delete HTMLCanvasElement.prototype.transferControlToOffscreen);
    }
    await (typeof address === 'function' ? address(page) : page.goto(address));
    if (started) await assertStarted(page);
    return {page, messages, requests};
  }
  async function assertStarted(page) {
    await page.waitForFunction(() => intro.thread !== '');
    assert.equal(await page.evaluate(() => intro.thread), thread);
  }
  // A screenshot in Firefox takes a style sheet of Playwright's own, which the page's policy
  // keeps out: no fault of the page's.
  const playwrightsStyle = (m) => browserName === 'firefox' && /inline style \(style-src-elem\)/.test(m.text);
  async function closeWithoutErrors({page, messages}) {
    await page.close();
    assert.deepEqual(messages.filter((m) => (m.type === 'error' || m.type === 'warning') && !playwrightsStyle(m)), []);
  }

  // Pixels of one RGBA picture that match `test`, counted inside and outside rows 90 to 100.
  function countPixels(rgba, test) {
    let band = 0, rest = 0;
    for (let i = 0; i < rgba.length; i += 4) {
      if (!test(rgba[i], rgba[i + 1], rgba[i + 2])) continue;
      const row = Math.floor(i / 4 / 320);
      if (row >= 90 && row <= 100) ++band; else ++rest;
    }
    return {band, rest};
  }
  const isRed = (r, g, b) => r > 0 && g === 0 && b === 0;
  const isGrey = (r, g, b) => r > 0 && r === g && g === b;

  // The picture of a frame read from the page equals the same frame of the stepped run.
  async function assertSteppedFrame({number, rgba}) {
    const expected = await steppedFrame(introCapture, number);
    let differing = 0;
    for (let i = 0; i < expected.length; i += 4) {
      if (rgba[i] !== expected[i] || rgba[i + 1] !== expected[i + 1] ||
          rgba[i + 2] !== expected[i + 2] || rgba[i + 3] !== expected[i + 3]) {
        ++differing;
      }
    }
    assert.equal(differing, 0, `frame ${number}: ${differing} pixels differ from the stepped run`);
  }

  test(`${thread}: the first frames show stars and the red text`, async () => {
    const intro = await openIntro();
    await waitForFrame(intro.page, 3);
    const frame = await readShownFrame(intro.page);
    const red = countPixels(frame.rgba, isRed), grey = countPixels(frame.rgba, isGrey);
    assert.ok(red.band > 0 && red.rest === 0, `red text in rows 90 to 98: ${JSON.stringify(red)}`);
    assert.ok(grey.rest > 100 && grey.band === 0, `stars outside the text: ${JSON.stringify(grey)}`);
    await closeWithoutErrors(intro);
  });

  // The picture comes from a worker, which the browser does not count as the page's content;
  // the status line does, painted from the start.
  test(`${thread}: the browser counts the page's content from the start; the status line goes at the first frame`, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await waitForFrame(page, 1);
    assert.equal(await page.isVisible('#status'), false);
    const paints = await page.evaluate(async () => {
      const until = performance.now() + 10000;
      const names = () => performance.getEntriesByType('paint').map((e) => e.name);
      while (!names().includes('first-contentful-paint') && performance.now() < until) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
      return names();
    });
    assert.ok(paints.includes('first-contentful-paint'), paints.join(', '));
    await closeWithoutErrors(intro);
  });

  test(`${thread}: a frame in the canvas equals the same frame of the stepped run`, async () => {
    const intro = await openIntro();
    await waitForFrame(intro.page, 70);
    const frame = await readShownFrame(intro.page);
    await assertSteppedFrame(frame);
    await closeWithoutErrors(intro);
  });

  test(`${thread}: keys reach port 60h as scan codes of their place on the keyboard, whatever the layout`, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await waitForFrame(page, 2);
    const latchAfter = (type, code, key) => page.evaluate(async ([type, code, key]) => {
      dispatchEvent(new KeyboardEvent(type, {code, key}));
      // Two retraces of the intro's own after the event: the canvas may show an older frame.
      const frame = (await intro.ask('state')).retrace;
      for (;;) {
        const state = await intro.ask('state');
        if (state.retrace >= frame + 2) return state.latch;
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
    }, [type, code, key]);
    // [KeyboardEvent.code, .key on some layout, make code, break code]
    const keys = [
      ['KeyQ', 'a', 0x10, 0x90],  // AZERTY
      ['KeyZ', 'y', 0x2C, 0xAC],  // QWERTZ
      ['Digit1', '&', 0x02, 0x82],
      ['Space', ' ', 0x39, 0xB9],
      ['F12', 'F12', 0x58, 0xD8],
      ['ArrowUp', 'ArrowUp', 0x48, 0xC8],  // E0h, then the code
      ['ControlRight', 'Control', 0x1D, 0x9D],
      ['NumpadEnter', 'Enter', 0x1C, 0x9C],
    ];
    for (const [code, key, make, release] of keys) {
      assert.equal(await latchAfter('keydown', code, key), make, `${code} pressed`);
      assert.equal(await latchAfter('keyup', code, key), release, `${code} released`);
    }
    assert.equal(await latchAfter('keydown', 'AudioVolumeUp', 'AudioVolumeUp'), 0x9C, 'no PC key');
    await closeWithoutErrors(intro);
  });

  test(`${thread}: keys other than Esc change nothing`, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await waitForFrame(page, 5);
    for (const key of ['KeyA', 'Space', 'Enter', 'ArrowLeft', 'ShiftLeft', 'Digit1', 'F1', 'Tab']) {
      await page.keyboard.down(key);
      await page.waitForTimeout(40);
      await page.keyboard.up(key);
      await page.waitForTimeout(20);
    }
    await page.keyboard.down('KeyQ');  // held through the frame read below
    const start = (await showState(page)).shownFrame;
    await waitForFrame(page, start + 10);
    const frame = await readShownFrame(page);
    assert.equal((await showState(page)).latch, 0x10);
    await page.keyboard.up('KeyQ');
    assert.equal(await page.evaluate(() => intro.ended), false);
    await assertSteppedFrame(frame);
    await closeWithoutErrors(intro);
  });

  // After `before` was shown, the show ends as Esc ends it: the fade, then the text screen with
  // the credit line.
  async function assertEndedWithCredit(intro, before) {
    const {page} = intro;
    await page.waitForFunction(() => intro.ended, null, {timeout: 10000});

    const last = await readShownFrame(page);
    const brightness = (rgba) => rgba.reduce((sum, v, i) => (i % 4 === 3 ? sum : sum + v), 0);
    assert.ok(last.number >= before.number + 32, `the fade was shown: frames ${before.number} to ${last.number}`);
    assert.ok(brightness(last.rgba) < brightness(before.rgba) / 8, 'the last picture is faded');

    assert.equal(await page.title(), 'The intro has ended');
    assert.equal(await page.evaluate(() => intro.returnCode), 0);
    assert.equal(await page.isVisible('#picture'), false);
    const text = page.locator('#text');
    assert.equal(await text.isVisible(), true);
    assert.equal(await text.textContent(), '\nCode by Quillbarrow.\n');
    const style = await text.evaluate((e) => {
      const s = getComputedStyle(e), box = e.getBoundingClientRect(),
            area = e.parentElement.getBoundingClientRect();
      const line = document.createRange();
      line.selectNodeContents(e);
      return {colour: s.color, background: getComputedStyle(document.body).backgroundColor,
              left: box.left - area.left, top: box.top - area.top,
              columns: Math.round(80 * line.getBoundingClientRect().width / area.width)};
    });
    assert.deepEqual(style, {colour: 'rgb(170, 170, 170)', background: 'rgb(0, 0, 0)', left: 0, top: 0,
                             columns: 20});
    assert.ok(intro.messages.some((m) => m.type === 'log' && m.text === 'Code by Quillbarrow.'));
  }

  test(`${thread}: Esc fades the picture and ends on the text screen with the credit line`, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await waitForFrame(page, 30);
    const before = await readShownFrame(page);
    await page.keyboard.down('Escape');  // held for some frames, as a hand would
    await page.waitForTimeout(150);
    await page.keyboard.up('Escape');
    await assertEndedWithCredit(intro, before);
    await closeWithoutErrors(intro);
  });

  test(`${thread}: on a touch screen a tap on the picture ends the show as Esc does; a double tap too`, chromiumOnly, async () => {
    for (const taps of [1, 2]) {
      const intro = await openIntro(phone);
      const {page} = intro;
      await waitForFrame(page, 30);
      const before = await readShownFrame(page);
      // Down and up at once: the page holds Esc until the intro has seen it.
      for (let i = 0; i < taps; ++i) await page.tap('#picture');
      await assertEndedWithCredit(intro, before);
      // A double click enters full screen; a double tap is no double click.
      assert.equal(await page.evaluate(() => document.fullscreenElement), null, `${taps} taps`);
      await closeWithoutErrors(intro);
    }
  });

  test(`${thread}: asked for less motion, the show waits for a key, a click or a tap, which it takes as no key`, chromiumOnly, async () => {
    const desk = {viewport: {width: 960, height: 720}, reducedMotion: 'reduce'};
    // [browser context, how the user starts the show]
    const cases = [
      [desk, (page) => page.keyboard.press('Escape')],
      [desk, (page) => page.mouse.click(480, 360)],
      [{...phone, reducedMotion: 'reduce'}, (page) => page.tap('#screen')],
    ];
    for (const [options, startShow] of cases) {
      const intro = await openIntro(options, url, false);
      const {page} = intro;
      const waited = await page.evaluate(async () => {
        for (let i = 0; i < 60; ++i) await new Promise((resolve) => requestAnimationFrame(resolve));
        return {thread: intro.thread, shownFrame: (await intro.ask('state')).shownFrame};
      });
      assert.deepEqual(waited, {thread: '', shownFrame: 0}, 'a second without the show');
      assert.match(await page.locator('#status').innerText(),
                   /^You asked for less motion\. .*\nPress a key, click or tap to start it\.$/);
      await startShow(page);
      await assertStarted(page);
      await waitForFrame(page, 70);
      assert.equal(await page.evaluate(() => intro.ended), false);
      await assertSteppedFrame(await readShownFrame(page));
      await closeWithoutErrors(intro);
    }
  });

  // As another site's page embeds it, with the snippet of docs/web.md.
  test(`${thread}: in a frame, keys work once a click gives it focus, Esc ends the show there; full screen where the frame allows it`, chromiumOnly, async () => {
    for (const allow of ['fullscreen', '']) {
      const embedding = (page) => page.setContent(
          `<iframe src="${url}" title="The intro" width="640" height="480" allow="${allow}"
                   style="border: 0"></iframe>`);
      const intro = await openIntro(undefined, embedding, false);
      const {page} = intro;
      const frame = await (await page.waitForSelector('iframe')).contentFrame();
      await assertStarted(frame);
      await waitForFrame(frame, 5);
      await page.click('iframe');
      assert.equal(await frame.evaluate(() => document.getElementById('full-screen').hidden), !allow);
      if (allow) {
        await page.dblclick('iframe');
        await frame.waitForFunction(() => document.fullscreenElement !== null);
        await page.keyboard.press('KeyF');
        await frame.waitForFunction(() => document.fullscreenElement === null);
      }
      const before = await readShownFrame(frame);
      await page.keyboard.down('Escape');
      await waitForLog(frame, 'retrace', (await showState(frame)).retrace + 2);
      await page.keyboard.up('Escape');
      await assertEndedWithCredit({...intro, page: frame}, before);
      await closeWithoutErrors(intro);
    }
  });

  test(`${thread}: the picture fills the largest 4:3 area of the window, crisp, and follows resizes`, async () => {
    // [browser context, first box, viewport after a resize, box then]
    const cases = [
      [{viewport: {width: 1000, height: 500}}, {x: 167, y: 0, width: 667, height: 500},
       {width: 400, height: 600}, {x: 0, y: 150, width: 400, height: 300}],
      [phone, {x: 0, y: 276, width: 390, height: 293},  // upright
       {width: 844, height: 390}, {x: 162, y: 0, width: 520, height: 390}],  // turned
    ];
    for (const [options, first, resized, then] of cases) {
      const intro = await openIntro(options);
      const {page} = intro;
      await waitForFrame(page, 1);
      const box = () => page.locator('#picture').evaluate((e) => {
        const r = e.getBoundingClientRect();
        return {x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width),
                height: Math.round(r.height), rendering: getComputedStyle(e).imageRendering};
      });
      assert.deepEqual(await box(), {...first, rendering: 'pixelated'});
      await page.setViewportSize(resized);
      assert.deepEqual(await box(), {...then, rendering: 'pixelated'});
      await closeWithoutErrors(intro);
    }
  });

  test(`${thread}: a screen reader names and describes the picture; the ways to end it and go full screen come up with the mouse or the Tab key, in words and as buttons`, chromiumOnly, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await waitForFrame(page, 5);
    const cdp = await page.context().newCDPSession(page);
    const {nodes} = await cdp.send('Accessibility.getFullAXTree');
    await cdp.detach();
    const picture = nodes.find((n) => n.role?.value === 'image');
    assert.equal(picture.name.value, 'The intro');
    assert.match(picture.description.value, /^Stars fly out of the dark .* credit line is printed\. Esc, or a tap on a touch screen, ends the show; F, a double click or a long press goes full screen and back\.$/);

    const controlsShown = (shown) => page.waitForFunction(
        (shown) => getComputedStyle(document.getElementById('controls')).opacity === (shown ? '1' : '0'), shown);
    await controlsShown(false);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'End the show');
    await controlsShown(true);
    await page.evaluate(() => document.activeElement.blur());
    await controlsShown(false);
    await page.mouse.move(100, 100);
    await page.mouse.move(200, 200);
    await controlsShown(true);

    const fullScreen = page.getByRole('button', {name: 'Full screen'});
    await fullScreen.click();
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.getByRole('button', {name: 'Leave full screen'}).click();
    await page.waitForFunction(() => document.fullscreenElement === null);
    await fullScreen.waitFor();
    const before = await readShownFrame(page);
    await page.getByRole('button', {name: 'End the show'}).click();
    await assertEndedWithCredit(intro, before);
    assert.equal(await page.getByRole('button', {name: 'End the show'}).count(), 0);
    await closeWithoutErrors(intro);
  });

  test(`${thread}: on a phone held upright the ways stay in the band below the picture, and their buttons take taps`, chromiumOnly, async () => {
    const intro = await openIntro(phone);
    const {page} = intro;
    await waitForFrame(page, 5);
    const [picture, controls] = await Promise.all(['#picture', '#controls'].map(
        (selector) => page.locator(selector).evaluate((e) => {
          const box = e.getBoundingClientRect();
          return {top: box.top, bottom: box.bottom, opacity: getComputedStyle(e).opacity};
        })));
    assert.ok(controls.top >= picture.bottom && controls.opacity === '1',
              `picture ${JSON.stringify(picture)}, controls ${JSON.stringify(controls)}`);
    await page.tap('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.tap('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement === null);
    const before = await readShownFrame(page);
    await page.tap('#end');
    await assertEndedWithCredit(intro, before);
    await closeWithoutErrors(intro);
  });

  test(`${thread}: F and a double click toggle full screen; leaving it otherwise counts as Esc`, chromiumOnly, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await waitForFrame(page, 5);
    const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
    await page.dblclick('#screen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('KeyF');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.keyboard.press('KeyF');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    const start = (await showState(page)).shownFrame;
    await waitForFrame(page, start + 5);
    assert.equal(await page.evaluate(() => intro.ended), false, 'leaving through the page is no Esc');
    assert.equal(await fullScreen(), true);

    await page.evaluate(() => document.exitFullscreen());  // as the browser does on Esc
    await page.waitForFunction(() => intro.ended, null, {timeout: 10000});
    assert.equal(await page.title(), 'The intro has ended');
    await closeWithoutErrors(intro);
  });

  test(`${thread}: on a touch screen a long press toggles full screen; neither it, a drag nor a mouse click is Esc`, chromiumOnly, async () => {
    const intro = await openIntro(phone);
    const {page} = intro;
    await waitForFrame(page, 5);
    // One finger, as Chromium takes it from the DevTools protocol, along `path` of [x, y, ms held].
    const cdp = await page.context().newCDPSession(page);
    const touch = async (path) => {
      for (const [i, [x, y, ms]] of path.entries()) {
        const type = i === 0 ? 'touchStart' : 'touchMove';
        await cdp.send('Input.dispatchTouchEvent', {type, touchPoints: [{x, y}]});
        await page.waitForTimeout(ms);
      }
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    };
    await touch([[200, 400, 0], [200, 480, 0]]);  // a drag down the picture
    await page.mouse.click(200, 400);
    await touch([[200, 400, 800]]);
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await touch([[200, 400, 800]]);
    await page.waitForFunction(() => document.fullscreenElement === null);
    // Had the intro seen Esc, the picture would be fading.
    const start = (await showState(page)).shownFrame;
    await waitForFrame(page, start + 5);
    await assertSteppedFrame(await readShownFrame(page));
    await cdp.detach();
    await closeWithoutErrors(intro);
  });

  test(`${thread}: intro.html alone, opened from the file system, shows the frames of the stepped run`, async () => {
    const dir = await mkdtemp(path.join(tmpdir(), 'intro-web-file-'));
    try {
      const file = path.join(dir, 'intro.html');
      await copyFile(path.join(pageDir, 'intro.html'), file);
      const {size} = await stat(file);
      assert.ok(size <= 100000, `intro.html is ${size} bytes, more than 100 KB`);
      const intro = await openIntro(undefined, pathToFileURL(file).href);
      await waitForFrame(intro.page, 70);
      await assertSteppedFrame(await readShownFrame(intro.page));
      // The worker comes from the page's own script, as a blob.
      if (browserName === 'chromium') {  // Firefox tells of no requests for files
        assert.deepEqual(intro.requests.filter((r) => !r.startsWith('blob:')),
                         [pathToFileURL(file).href], 'the page asked for nothing else');
      }
      await closeWithoutErrors(intro);
    } finally {
      await rm(dir, {recursive: true, force: true});
    }
  });

  test(`${thread}: loaded again in the same tab after the show ended, the page shows the picture again`, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await waitForFrame(page, 3);
    await page.keyboard.down('Escape');  // let go once the intro has seen it in port 60h
    await waitForLog(page, 'latch', 1);
    await page.keyboard.up('Escape');
    await page.waitForFunction(() => intro.ended);
    await page.reload();
    await page.waitForFunction(() => intro.thread !== '');
    assert.equal(await page.evaluate(() => intro.thread), thread);
    await waitForFrame(page, 70);
    await assertSteppedFrame(await readShownFrame(page));
    // What the screen shows, not only the canvas: stars and the red text.
    const png = readPng(await page.locator('#picture').screenshot());
    let red = 0, grey = 0;
    for (let j = 0; j < png.data.length; j += png.channels) {
      const [r, g, b] = [png.data[j], png.data[j + 1], png.data[j + 2]];
      if (isRed(r, g, b)) ++red; else if (isGrey(r, g, b)) ++grey;
    }
    assert.ok(red > 1000 && grey > 100, `on the screen: ${red} red pixels, ${grey} grey`);
    await closeWithoutErrors(intro);
  });

  test(`${thread}: a hidden tab holds the show, which goes on without catching up`, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await waitForFrame(page, 5);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const hiddenAt = (await showState(page)).shownFrame;
    await page.waitForTimeout(1000);
    const shownAt = (await showState(page)).shownFrame;
    await setHidden(false);
    await waitForFrame(page, shownAt + 5);
    assert.ok(shownAt <= hiddenAt + 2, `frames while hidden: ${hiddenAt} to ${shownAt}`);
    // Had the hidden second been caught up, the count would have jumped by 70.
    const frame = await readShownFrame(page);
    assert.ok(frame.number < shownAt + 40, `after showing again: ${shownAt} to ${frame.number}`);
    await assertSteppedFrame(frame);
    await closeWithoutErrors(intro);
  });

  // The animation frames the intro woke for from one second after the first frame, for `seconds`
  // more: [time, frame shown, port 60h] each.
  async function framesAfterFirstSecond(page, seconds) {
    await waitForFrame(page, 1);
    const first = (await showState(page, true)).frames.at(-1);
    const {frames} = await waitForLog(page, 'frames', first[0] + 1000 * (1 + seconds),
                                      1000 * (seconds + 10));
    assert.ok(frames[0][0] <= first[0] + 1000, 'the log holds the frames since');
    return frames.filter((f) => f[0] >= first[0] + 1000);
  }
  // How many animation frames advanced the shown frame by how many: {advance: frames}.
  function histogram(frames) {
    const counts = {};
    for (let i = 1; i < frames.length; ++i) {
      const advance = frames[i][1] - frames[i - 1][1];
      counts[advance] = (counts[advance] ?? 0) + 1;
    }
    return counts;
  }

  // The intro measures the refresh from its first animation frames (the median of their
  // intervals): the interval it took is one the browser gives, however unevenly the browser
  // times its frames (Firefox's come 16 and 17 ms apart, around 60 Hz).
  test(`${thread}: at 60 Hz every animation frame shows the next frame, once the refresh is known`, async () => {
    const intro = await openIntro();
    const frames = await framesAfterFirstSecond(intro.page, 3);
    assert.deepEqual(histogram(frames), {1: frames.length - 1});
    const {refreshRate, refreshesPerFrame} = await showState(intro.page);
    const intervals = frames.slice(1).map((f, i) => f[0] - frames[i][0]);
    const [shortest, longest] = [Math.min(...intervals), Math.max(...intervals)];
    const rate = (frames.length - 1) * 1000 / (frames.at(-1)[0] - frames[0][0]);
    const taken = 1000 / refreshRate;
    // Timestamps in whole tenths of a millisecond or finer.
    assert.ok(taken >= shortest - 0.1 && taken <= longest + 0.1,
              `refresh measured: ${refreshRate.toFixed(2)} Hz (${taken.toFixed(2)} ms), the ` +
              `animation frames ${shortest.toFixed(2)} to ${longest.toFixed(2)} ms apart, ` +
              `${rate.toFixed(2)} a second`);
    assert.equal(refreshesPerFrame, 1);
    await closeWithoutErrors(intro);
  });

  test(`${thread}: with ?pace=vga the show keeps the VGA's 70.086 frames a second`, async () => {
    const intro = await openIntro(undefined, `${url}?pace=vga`);
    const frames = await framesAfterFirstSecond(intro.page, 5);
    const [first, last] = [frames[0], frames[frames.length - 1]];
    const rate = (last[1] - first[1]) * 1000 / (last[0] - first[0]);
    assert.ok(rate > 69.5 && rate < 70.5, `${rate.toFixed(2)} frames a second`);
    // At 60 Hz one animation frame in six shows the frame after next.
    assert.deepEqual(Object.keys(histogram(frames)), ['1', '2']);
    assert.equal((await showState(intro.page)).refreshesPerFrame, 0);
    await closeWithoutErrors(intro);
  });

  test(`${thread}: at the display's pace the fade takes 64 frames, each on an animation frame of its own`, async () => {
    const intro = await openIntro();
    const {page} = intro;
    await framesAfterFirstSecond(page, 0);
    // Held until a retrace after the press has come, so that the intro sees it.
    await page.keyboard.down('Escape');
    await waitForLog(page, 'retrace', (await showState(page)).retrace + 2);
    await page.keyboard.up('Escape');
    await page.waitForFunction(() => intro.ended, null, {timeout: 10000});
    const {frames, retrace} = await showState(page, true);
    // The first frame the intro saw Esc in, and the fade's: one frame each animation frame.
    const escAt = frames.findIndex((f) => f[2] === 0x01);
    const fade = frames.slice(escAt);
    assert.equal(retrace - fade[0][1], 64, 'frames from Esc to the text screen');
    assert.deepEqual(histogram(fade), {1: 63}, 'the fade\'s frames drawn, the last one never');
    await closeWithoutErrors(intro);
  });

  test(`${thread}: the screen shows the frame in the canvas, each pixel 5 by 6 at 1600x1200`, async () => {
    const intro = await openIntro({viewport: {width: 1600, height: 1200}});
    const {page} = intro;
    await waitForFrame(page, 30);
    // A hidden tab draws nothing more, so the screen holds still for the screenshot.
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const frame = await readShownFrame(page);
    const png = readPng(await page.locator('#picture').screenshot());
    assert.deepEqual([png.width, png.height], [1600, 1200]);
    let differing = 0;
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const i = 4 * (y * 320 + x), j = png.channels * ((6 * y + 3) * 1600 + 5 * x + 2);
        if ([0, 1, 2].some((c) => png.data[j + c] !== frame.rgba[i + c])) ++differing;
      }
    }
    assert.equal(differing, 0, `frame ${frame.number}: ${differing} pixels differ on the screen`);
    await assertSteppedFrame(frame);
    await closeWithoutErrors(intro);
  });

}  // for each thread

// Where the show cannot start, the page says why and what to do, on the page: the text of
// its status line, which is visible, and nothing on the console but that. Where the browser
// lets it start all the same (`runs`), the show runs instead.
async function openFailing(address, prepare = async () => {}) {
  const page = await browser.newPage({viewport: {width: 960, height: 720}});
  const messages = [];
  page.on('console', (m) => messages.push({type: m.type(), text: m.text()}));
  page.on('pageerror', (e) => messages.push({type: 'error', text: e.message}));
  await prepare(page);
  await page.goto(address);
  await page.waitForFunction(() => intro.cannotStart !== '' || intro.thread !== '');
  const said = await page.evaluate(() => intro.cannotStart);
  if (!said) {
    await waitForFrame(page, 3);
    await page.close();
    return {said, messages};
  }
  assert.equal(await page.locator('#status').textContent(), said);
  assert.ok(await page.locator('#status').isVisible(), 'the explanation is on the screen');
  await page.close();
  return {said, messages};
}

const cannotStart = [
  {
    what: 'index.html opened from the file system',
    address: () => pathToFileURL(path.join(pageDir, 'index.html')).href,
    // Firefox loads intro.wasm beside a page opened as a file, and the show runs.
    runs: browserName === 'firefox',
    said: 'The intro cannot start here: a page opened as a file may not load intro.wasm.\n' +
          'Open intro.html instead, or serve this folder (scripts/serve-web.sh).',
  },
  {
    what: 'a browser without WebAssembly',
    address: () => url,
    prepare: (page) => page.addInitScript(() => delete window.WebAssembly),
    said: 'The intro cannot start: this browser runs no WebAssembly, or has it turned off.\n' +
          'The intro is made of it: a browser of 2017 or later runs it.',
  },
];
for (const {what, address, prepare, runs, said} of cannotStart) {
  test(`${what}: the page says why it cannot start and what to do`, async () => {
    const failing = await openFailing(address(), prepare);
    if (runs && !failing.said) return;
    assert.equal(failing.said, said);
    // The browser's own line about the file it refused may come too.
    assert.deepEqual(failing.messages.filter((m) => m.text.startsWith('intro:')),
                     [{type: 'error', text: `intro: ${said.replace(/^The intro /, '')}`}]);
  });
}

// Resolves once `condition()` holds, looking every 20 ms, or throws after `timeout` ms.
async function until(condition, what, timeout = 10000) {
  const deadline = Date.now() + timeout;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

test('the page runs under its own strict Content-Security-Policy and names a stricter one on the console', async () => {
  // [a host's policy besides the page's own, the thread the intro runs on ('' for none), what
  // the console says in warnings and errors of the page's own, in any order: [type, text]; and
  // what it says at index.html alone, which has an offline worker]
  const worker = /Policy keeps out its worker \(worker-src needs blob:\); the intro runs on the page's main thread$/;
  const offline = /Policy keeps out its offline worker \(worker-src needs 'self'\); the page plays only with the network$/;
  const cases = [
    [null, 'worker', [], []],
    ["worker-src 'none'", 'main', [['warning', worker]], [['warning', offline]]],
    ["script-src 'self' 'unsafe-inline'", '', [
      ['warning', worker],
      ['error', /^intro: cannot start: the page's Content-Security-Policy does not let it compile WebAssembly \(script-src needs 'wasm-unsafe-eval'\)\.$/],
    ], []],
  ];
  for (const [policy, thread, saidByBoth, saidByIndex] of cases) {
    const {server: host, url: hosted} = await serve(pageDir, {
      headers: policy ? {'Content-Security-Policy': policy} : {},
    });
    try {
      for (const address of [hosted, `${hosted}intro.html`]) {
        const said = address === hosted ? [...saidByBoth, ...saidByIndex] : saidByBoth;
        const page = await browser.newPage();
        const messages = [];
        page.on('console', (m) => messages.push({type: m.type(), text: m.text()}));
        await page.goto(address);
        const ours = () => messages.filter((m) => m.type !== 'log' && m.text.startsWith('intro: '));
        await until(() => ours().length >= said.length, `${address} under ${policy}`);
        if (thread) {
          await waitForFrame(page, 2);
          assert.equal(await page.evaluate(() => intro.thread), thread);
        } else {
          // The page says it too, as the console's error without its "intro: ".
          const error = ours().find((m) => m.type === 'error').text;
          assert.equal(await page.locator('#status').innerText(),
                       error.replace(/^intro: cannot start/, 'The intro cannot start'));
        }
        if (!policy) assert.deepEqual(messages.filter((m) => m.type === 'error'), []);
        // A script put into the page by someone else does not run.
        await page.evaluate(() => document.body.append(
            Object.assign(document.createElement('script'), {textContent: 'window.injected = true'})));
        await until(() => ours().length > said.length, `${address}: the injected script told`);
        assert.equal(await page.evaluate(() => window.injected), undefined);
        const told = [...said, ['warning', /Policy keeps out an inline script \(script-src-elem\)$/]];
        const untold = [...told];
        for (const {type, text} of ours()) {
          const i = untold.findIndex(([t, pattern]) => t === type && pattern.test(text));
          assert.ok(i >= 0, `${address} under ${policy}: ${type} "${text}"`);
          untold.splice(i, 1);
        }
        assert.deepEqual(untold, [], `${address} under ${policy}`);
        await page.close();
      }
    } finally {
      host.close();
    }
  }
});

// Lighthouse's mobile audit (a phone on a slow 4G network, the CPU four times slower) of the
// page as a web host serves it, gzip-compressed, in Chromium: audited in full, which takes a
// first contentful paint, with no console error. Its performance score and paint times come
// from the CPU time the page took on this machine, busy or not, so they are printed here (and
// by bench/web/lighthouse.sh), not held to a bound; the other three scores are not timed.
test('Lighthouse audits the three files and intro.html in full: accessibility, best practices and SEO 90 or more', chromiumOnly, async (t) => {
  const {server: host, url: hosted} = await serve(pageDir, {compress: true});
  try {
    for (const address of [hosted, `${hosted}intro.html`]) {
      const result = await audit(address);
      t.diagnostic(`${address}: ${categories.map((c) => `${c} ${result.scores[c]}`).join(', ')}; ` +
                   `first contentful paint ${result.fcpMs.toFixed(0)} ms`);
      assert.equal(typeof result.scores.performance, 'number', `${address}: performance`);
      for (const category of categories.filter((c) => c !== 'performance')) {
        assert.ok(result.scores[category] >= 90,
                  `${address}: ${category} ${result.scores[category]}; ${result.failing.join(', ')}`);
      }
      assert.deepEqual(result.errors, [], `${address}: console errors`);
    }
  } finally {
    host.close();
  }
});
