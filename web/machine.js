// The machine's side of the page, in a worker or on the page's main thread: the animation frames
// the intro's clock waits for, the canvas it draws into, the keys it takes. `page` is the rest of
// the page, which keeps the text screen, the keyboard, touch and full screen; in a worker it
// passes on what is told to it as messages.
var machine = (function () {
  var canvas = Module['canvas'];
  var context = canvas.getContext('2d');

  var exposed = {pace: Module['pace'] || 0};
  var running = false, ended = false, shownFrame = 0, lastRetrace = 0;
  Module['onRuntimeInitialized'] = function () { running = true; };

  // The animation frames the intro waits for. The time of a frame leaves out the time the page
  // was hidden; while hidden, the page asks for no frames, so the show stands still.
  var hidden = false, hiddenSince = 0, hiddenMs = 0;
  var waiting = null;  // the wait for a frame: refreshes still to come, and whom to tell
  // What the frames showed, for the tests and figures: the time of each frame the intro woke
  // for, the number of the frame then shown and what port 60h held, the latest `logLength`.
  var logLength = 1200, log = new Float64Array(3 * logLength), logged = 0;
  function animationFrame(time) {
    if (!waiting || hidden) return;
    if (--waiting.refreshes > 0) {
      requestAnimationFrame(animationFrame);
      return;
    }
    var resolve = waiting.resolve;
    waiting = null;
    var slot = 3 * (logged++ % logLength);
    log[slot] = time;
    log[slot + 1] = shownFrame;
    log[slot + 2] = Module['_intro_keyboard_latch']();
    resolve(time - hiddenMs);
  }
  exposed.nextFrame = function (refreshes) {
    draw();
    return new Promise(function (resolve) {
      waiting = {refreshes: refreshes, resolve: resolve};
      if (!hidden) requestAnimationFrame(animationFrame);
    });
  };
  exposed.setHidden = function (isHidden) {
    if (isHidden === hidden) return;
    hidden = isHidden;
    if (hidden) {
      hiddenSince = performance.now();
    } else {
      hiddenMs += performance.now() - hiddenSince;
      if (waiting) requestAnimationFrame(animationFrame);
    }
  };

  // The latest frame is drawn when the intro next waits for an animation frame, so frames in
  // between are never drawn.
  // The pixels stay where the intro first put them (its memory never grows), so one ImageData
  // over them serves every frame.
  var pendingFrame = 0, pendingPixels = 0, image = null;
  function draw() {
    if (!pendingFrame) return;
    if (!image || image.data.byteOffset !== pendingPixels) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pendingPixels, 320 * 200 * 4), 320, 200);
    }
    context.putImageData(image, 0, 0);
    if (!shownFrame) page.firstFrame(performance.timeOrigin + performance.now());
    shownFrame = pendingFrame;
    pendingFrame = 0;
  }
  exposed.present = function (pixels, number) {
    afterRetrace(number);
    pendingPixels = pixels;
    pendingFrame = number;
  };
  exposed.showPicture = function () { page.showPicture(); };
  exposed.showTextScreen = function () {
    pendingFrame = 0;
    page.showTextScreen();
  };
  exposed.print = function (address, count) {
    var text = '';
    for (var i = 0; i < count; ++i) text += String.fromCharCode(HEAPU8[address + i]);
    page.print(text);
  };
  exposed.end = function (returnCode) {
    ended = true;
    page.end(returnCode);
  };

  exposed.postKey = function (byte) {
    if (running && !ended) Module['_intro_post_key'](byte);
  };
  // A key pressed for a moment, as Esc for a tap, is let go only once a retrace has latched it
  // in port 60h, for the intro reads that port once a frame; let go at once, its release would
  // be latched with it and the intro would see only that.
  var heldKey = 0, heldSince = 0;
  exposed.tapKey = function (code) {
    if (heldKey) return;
    exposed.postKey(code);
    heldKey = code;
    heldSince = lastRetrace;
  };
  function afterRetrace(number) {
    lastRetrace = number;
    if (heldKey && lastRetrace > heldSince) {
      exposed.postKey(heldKey | 0x80);
      heldKey = 0;
    }
  }

  // What the tests and figures ask: the frames, the keyboard latch and the pace; the picture in
  // the canvas, read through a copy so that the canvas stays as the intro made it.
  exposed.ask = function (what) {
    if (what === 'picture') {
      var copy = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(320, 200)
                                                       : document.createElement('canvas');
      copy.width = 320;
      copy.height = 200;
      var copyContext = copy.getContext('2d', {willReadFrequently: true});
      copyContext.drawImage(canvas, 0, 0);
      return {number: shownFrame, rgba: Array.from(copyContext.getImageData(0, 0, 320, 200).data)};
    }
    var first = Math.max(0, logged - logLength), frames = [];
    if (what === 'log') {
      for (var i = first; i < logged; ++i) {
        var slot = 3 * (i % logLength);
        frames.push([log[slot], log[slot + 1], log[slot + 2]]);
      }
    }
    return {
      shownFrame: shownFrame,
      retrace: lastRetrace,
      ended: ended,
      latch: running && !ended ? Module['_intro_keyboard_latch']() : 0,
      refreshRate: running ? Module['_intro_refresh_rate']() : 0,
      refreshesPerFrame: running ? Module['_intro_refreshes_per_frame']() : 0,
      frames: frames,
    };
  };
  return exposed;
})();
