// The page around the intro: the clock it runs on, the picture and the text screen, the
// keyboard, touch and full screen. `intro` also tells what the page shows: `shownFrame` is the
// number of the frame in the canvas, `retrace` the number of the latest vertical retrace (the
// canvas may lag behind it), `firstFrameMs` the page time at which the first frame was
// drawn, `ended` whether the intro has ended.
var intro = (function () {
  var screenArea = document.getElementById('screen');
  var canvas = document.getElementById('picture');
  var textScreen = document.getElementById('text');
  var context = canvas.getContext('2d');

  var page = {shownFrame: 0, retrace: 0, firstFrameMs: 0, ended: false, returnCode: -1};

  // The page's clock stands still while the tab is hidden.
  var hiddenMs = 0;
  var hiddenSince = document.hidden ? performance.now() : -1;
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      hiddenSince = performance.now();
    } else if (hiddenSince >= 0) {
      hiddenMs += performance.now() - hiddenSince;
      hiddenSince = -1;
    }
  });
  page.time = function () {
    return (hiddenSince >= 0 ? hiddenSince : performance.now()) - hiddenMs;
  };

  // The latest frame is drawn at the next animation frame; frames in between are never seen.
  var pendingFrame = 0, pendingPixels = 0, drawRequested = false;
  function draw() {
    drawRequested = false;
    if (page.ended || !pendingFrame) return;
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pendingPixels, 320 * 200 * 4);
    context.putImageData(new ImageData(bytes, 320, 200), 0, 0);
    page.shownFrame = pendingFrame;
    if (!page.firstFrameMs) page.firstFrameMs = performance.now();
  }
  page.present = function (pixels, number) {
    page.retrace = number;
    afterRetrace(number);
    pendingPixels = pixels;
    pendingFrame = number;
    if (!drawRequested) {
      drawRequested = true;
      requestAnimationFrame(draw);
    }
  };
  page.showPicture = function () {
    textScreen.hidden = true;
    canvas.hidden = false;
  };
  // Text mode starts on a cleared screen with the cursor at the top left.
  var lines = [''], column = 0;
  page.showTextScreen = function () {
    canvas.hidden = true;
    textScreen.hidden = false;
    pendingFrame = 0;
    lines = [''];
    column = 0;
    // 80 columns to the width of the screen, as in text mode, whichever monospace font the
    // browser has; the font grows with the screen, so this holds through resizes.
    var probe = document.createElement('span');
    probe.textContent = '0'.repeat(80);
    textScreen.replaceChildren(probe);
    textScreen.style.transform =
        'scaleX(' + screenArea.clientWidth / probe.getBoundingClientRect().width + ')';
    textScreen.replaceChildren();
  };

  // The text screen takes the printed bytes as DOS would show them: CR returns to the start
  // of the line, LF moves down one line.
  page.print = function (address, count) {
    var text = '';
    for (var i = 0; i < count; ++i) text += String.fromCharCode(HEAPU8[address + i]);
    for (var i = 0; i < text.length; ++i) {
      var c = text[i], row = lines.length - 1;
      if (c === '\r') {
        column = 0;
      } else if (c === '\n') {
        lines.push('');
      } else {
        lines[row] = lines[row].slice(0, column).padEnd(column, ' ') + c + lines[row].slice(column + 1);
        ++column;
      }
    }
    textScreen.textContent = lines.join('\n');
    var logged = text.replace(/\r/g, '').replace(/^\n+|\n+$/g, '');
    if (logged) console.log(logged);
  };
  page.end = function (returnCode) {
    page.ended = true;
    page.returnCode = returnCode;
    document.title = 'The intro has ended';
  };

  // PC scan code set 1 by KeyboardEvent.code, so the keyboard layout does not matter.
  // Keys of the extended set are sent as E0h followed by their code.
  var scanCodes = {};
  ('Escape Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 Minus Equal ' +
   'Backspace Tab KeyQ KeyW KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight ' +
   'Enter ControlLeft KeyA KeyS KeyD KeyF KeyG KeyH KeyJ KeyK KeyL Semicolon Quote Backquote ' +
   'ShiftLeft Backslash KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash ShiftRight ' +
   'NumpadMultiply AltLeft Space CapsLock F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 NumLock ScrollLock ' +
   'Numpad7 Numpad8 Numpad9 NumpadSubtract Numpad4 Numpad5 Numpad6 NumpadAdd Numpad1 Numpad2 ' +
   'Numpad3 Numpad0 NumpadDecimal - - IntlBackslash F11 F12')
      .split(' ').forEach(function (code, i) { scanCodes[code] = i + 1; });
  [['NumpadEnter', 0x1C], ['ControlRight', 0x1D], ['NumpadDivide', 0x35], ['AltRight', 0x38],
   ['Home', 0x47], ['ArrowUp', 0x48], ['PageUp', 0x49], ['ArrowLeft', 0x4B],
   ['ArrowRight', 0x4D], ['End', 0x4F], ['ArrowDown', 0x50], ['PageDown', 0x51],
   ['Insert', 0x52], ['Delete', 0x53], ['MetaLeft', 0x5B], ['MetaRight', 0x5C],
   ['ContextMenu', 0x5D]].forEach(function (key) { scanCodes[key[0]] = 0x100 | key[1]; });
  delete scanCodes['-'];

  function post(byte) {
    if (!page.ended) Module['_intro_post_key'](byte);
  }
  function sendKey(event, released) {
    var code = scanCodes[event.code];
    if (!code) return;
    if (code & 0x100) post(0xE0);
    post((code & 0x7F) | (released ? 0x80 : 0));
  }

  // A key pressed for a moment, as Esc for a tap, is let go only once a retrace has latched it
  // in port 60h, for the intro reads that port once a frame; let go at once, its release would
  // be latched with it and the intro would see only that.
  var heldKey = 0, heldSince = 0, lastRetrace = 0;
  function tapKey(code) {
    if (heldKey) return;
    post(code);
    heldKey = code;
    heldSince = lastRetrace;
  }
  function afterRetrace(number) {
    lastRetrace = number;
    if (heldKey && lastRetrace > heldSince) {
      post(heldKey | 0x80);
      heldKey = 0;
    }
  }

  // Touch screens have no Esc key: a tap on the picture is Esc. A long press toggles full
  // screen, so that a single tap keeps its one meaning; the mouse keeps its double click.
  var tapSlopPx = 10, longPressMs = 500;
  var touch = null;  // the finger on the picture: its pointer, where and when it came down
  var lastPointerType = 'mouse';
  screenArea.addEventListener('pointerdown', function (event) {
    lastPointerType = event.pointerType;
    if (event.pointerType === 'mouse') return;
    // A second finger makes it no tap.
    touch = event.isPrimary
        ? {id: event.pointerId, x: event.clientX, y: event.clientY, time: event.timeStamp}
        : null;
  });
  screenArea.addEventListener('pointercancel', function () { touch = null; });
  screenArea.addEventListener('pointerup', function (event) {
    if (!touch || event.pointerId !== touch.id) return;
    var moved = Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > tapSlopPx;
    var longPress = event.timeStamp - touch.time >= longPressMs;
    touch = null;
    if (moved) return;
    // A browser lets a page enter full screen when a finger lifts, not when it comes down.
    if (longPress) {
      toggleFullScreen();
    } else {
      tapKey(0x01);
    }
  });
  // The browser's own doings on a long press: its menu, picking text.
  screenArea.addEventListener('contextmenu', function (event) {
    if (lastPointerType !== 'mouse') event.preventDefault();
  });

  // Full screen by a double click or the F key, and out the same way. A browser leaves full
  // screen on Esc by itself and keeps that key from the page, so leaving otherwise than
  // through the page counts as Esc pressed.
  var leavingByPage = false;
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      leavingByPage = true;
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      // The events of a quick leave and enter may come only once full screen is back.
      leavingByPage = false;
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }
  document.addEventListener('fullscreenchange', function () {
    if (document.fullscreenElement) return;
    if (!leavingByPage) post(0x01);
    leavingByPage = false;
  });
  screenArea.addEventListener('dblclick', function () {
    if (lastPointerType === 'mouse') toggleFullScreen();
  });
  addEventListener('keydown', function (event) {
    if (event.code === 'KeyF' && !event.repeat && !event.ctrlKey && !event.altKey &&
        !event.metaKey) {
      toggleFullScreen();
    }
    sendKey(event, false);
  });
  addEventListener('keyup', function (event) { sendKey(event, true); });

  return page;
})();
