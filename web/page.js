// The page around the intro: the picture and the text screen, the keyboard, touch and full
// screen. The intro itself, its virtual PC and the canvas it draws into, runs in a worker where
// the browser lets a worker draw into the page's canvas at its own animation frames, and on
// the page's main thread otherwise (web/machine.js); `runIntroMachine` starts it.
//
// `intro` tells the tests and figures how the show goes: `thread` ('worker' or 'main'),
// `firstFrameMs` the page time at which the first frame was drawn, `ended` whether the intro
// has ended and `returnCode` with what, `cannotStart` what the page says where the show cannot
// start (empty while it can); `ask('state')` resolves to the number of the frame in
// the canvas (`shownFrame`), of the latest vertical retrace (`retrace`, the canvas may lag
// behind it), what port 60h holds (`latch`), the refresh measured and the refreshes per frame
// (0 at the VGA's pace); `ask('log')` to that with `frames`, [time, shown frame, port 60h] of
// each animation frame the intro woke for; `ask('picture')` to the frame in the canvas, `number`
// and `rgba`. `say(text)` puts one or two lines on the page's status line, over the screen
// (#status), or with '' takes them away; the page says "Starting the intro…" there until the
// first frame is drawn.
var intro = (function () {
  var screenArea = document.getElementById('screen');
  var canvas = document.getElementById('picture');
  var textScreen = document.getElementById('text');
  // One line or two of what the page has to say before the show or instead of it: the first
  // thing the page paints, so that the browser counts its content from the start while the
  // picture comes from a worker.
  var statusLine = document.getElementById('status');
  var controls = document.getElementById('controls');
  var endButton = document.getElementById('end');
  var fullScreenButton = document.getElementById('full-screen');

  var page = {thread: '', firstFrameMs: 0, ended: false, returnCode: -1, cannotStart: ''};
  // Puts `text` on the status line, or with '' takes the line away.
  page.say = function (text) {
    statusLine.textContent = text;
    statusLine.hidden = !text;
  };
  var showBegun;
  var firstFrameShown = new Promise(function (resolve) { showBegun = resolve; });
  var machine = null;  // the machine, or what passes messages on to it in its worker
  var pending = [];    // what was told to the machine before it was there

  // ?pace=display or ?pace=vga forces the show's pace; by default the display's, where its
  // refresh is near enough the VGA's.
  var paces = {display: 1, vga: 2};
  var askedPace = new URLSearchParams(location.search).get('pace');
  if (askedPace !== null && !paces[askedPace]) {
    console.warn('intro: ?pace= takes display or vga, not "' + askedPace + '"; pacing by itself');
  }
  var pace = paces[askedPace] || 0;

  // What the machine tells the page.
  var told = {
    showPicture: function () {
      textScreen.hidden = true;
      canvas.hidden = false;
    },
    showTextScreen: function () { page.showTextScreen(); },
    print: function (text) { page.print(text); },
    end: function (returnCode) {
      page.ended = true;
      page.returnCode = returnCode;
      document.title = 'The intro has ended';
      endButton.hidden = true;
    },
    firstFrame: function (epochMs) {
      page.firstFrameMs = epochMs - performance.timeOrigin;
      page.say('');
      showBegun();
    },
  };

  // Text mode starts on a cleared screen with the cursor at the top left.
  var lines = [''], column = 0;
  page.showTextScreen = function () {
    canvas.hidden = true;
    textScreen.hidden = false;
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
  page.print = function (text) {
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

  // The machine in a worker: what the page tells it and asks it goes as messages.
  function machineInWorker(worker) {
    var answers = [], asked = 0;
    worker.onmessage = function (event) {
      var message = event.data;
      if (message.answer !== undefined) {
        answers[message.answer](message.value);
        delete answers[message.answer];
      } else {
        told[message.told].apply(null, message.with);
      }
    };
    var call = function (name) {
      return function () {
        worker.postMessage({call: name, with: Array.from(arguments)});
      };
    };
    return {
      postKey: call('postKey'),
      tapKey: call('tapKey'),
      setHidden: call('setHidden'),
      ask: function (what) {
        return new Promise(function (resolve) {
          answers[++asked] = resolve;
          worker.postMessage({ask: what, id: asked});
        });
      },
    };
  }

  // The worker's own code: it waits for the canvas and the intro's WebAssembly, then runs the
  // machine, passing on what the page tells it. It first says whether it can draw at animation
  // frames of its own.
  function workerMain() {
    var machine = null;
    var page = {};
    ['showPicture', 'showTextScreen', 'print', 'end', 'firstFrame'].forEach(function (name) {
      page[name] = function () { postMessage({told: name, with: Array.from(arguments)}); };
    });
    onmessage = function (event) {
      var message = event.data;
      if (message.start) {
        machine = runIntroMachine(moduleFor(message.start), page);
      } else if (message.ask !== undefined) {
        postMessage({answer: message.id, value: machine.ask(message.ask)});
      } else {
        machine[message.call].apply(null, message.with);
      }
    };
    postMessage({drawsAtAnimationFrames: typeof requestAnimationFrame === 'function' &&
                                         typeof OffscreenCanvas === 'function'});
  }

  // What the machine is started with: its canvas, the WebAssembly compiled, the pace.
  function moduleFor(start) {
    return {
      canvas: start.canvas,
      pace: start.pace,
      instantiateWasm: function (imports, receiveInstance) {
        WebAssembly.instantiate(start.wasm, imports).then(function (instance) {
          receiveInstance(instance, start.wasm);
        });
        return {};
      },
    };
  }

  function startOnMainThread(wasm) {
    page.thread = 'main';
    machine = runIntroMachine(moduleFor({canvas: canvas, wasm: wasm, pace: pace}), told);
    machine.ask = (function (ask) {
      return function (what) { return Promise.resolve(ask(what)); };
    })(machine.ask);
  }
  function start(wasm, worker) {
    if (worker) {
      var offscreen = canvas.transferControlToOffscreen();
      page.thread = 'worker';
      machine = machineInWorker(worker);
      worker.postMessage({start: {canvas: offscreen, wasm: wasm, pace: pace}}, [offscreen]);
    } else {
      startOnMainThread(wasm);
    }
    pending.forEach(function (call) { machine[call[0]].apply(null, call[1]); });
    pending = null;
  }
  // Calls on the machine, kept until it is there.
  function tell(name) {
    var args = Array.prototype.slice.call(arguments, 1);
    if (machine) machine[name].apply(null, args); else pending.push([name, args]);
  }
  page.ask = function (what) {
    if (machine) return machine.ask(what);
    return Promise.resolve({shownFrame: 0, retrace: 0, ended: false, latch: 0, refreshRate: 0,
                            refreshesPerFrame: 0, frames: []});
  };

  // Where the show cannot start, the page says why and what to do, on the page itself: one or
  // two lines where the picture would be (and on the console).
  function explain(text) {
    page.cannotStart = text;
    page.say(text);
    console.error('intro: ' + text.replace(/^The intro /, ''));
  }
  var openedFromFile = location.protocol === 'file:';
  function whyNoStart(error) {
    if (openedFromFile && typeof introWasm !== 'function') {
      return 'The intro cannot start here: a page opened as a file may not load intro.wasm.\n' +
             'Open intro.html instead, or serve this folder (scripts/serve-web.sh).';
    }
    return 'The intro cannot start: ' + (error && error.message || error) + '.';
  }

  // WebKit (Safari, GNOME Web) does not reliably show a canvas handed to a worker: WebKitGTK
  // 2.50 under accelerated compositing never shows what the worker draws, and GNOME Web shows
  // it on a tab's first load only. There the intro draws on the main thread.
  var ua = navigator.userAgent;
  var webKit = /AppleWebKit\//.test(ua) && !/(Chrome|Chromium|Edg)\//.test(ua);

  // A worker from the page's own script (a blob, so that it runs from the file system too),
  // where the canvas can be handed over; the worker's answer tells whether it can draw. The
  // WebAssembly is compiled here meanwhile, and goes to the worker compiled.
  var wasmModule = typeof WebAssembly !== 'object'
      ? Promise.reject(new Error('this browser runs no WebAssembly, or has it turned off.\n' +
                                 'The intro is made of it: a browser of 2017 or later runs it'))
      : (typeof introWasm === 'function'
          ? introWasm()
          : fetch('intro.wasm').then(function (response) {
              if (!response.ok) throw new Error('intro.wasm: ' + response.status);
              return response.arrayBuffer();
            })).then(function (bytes) { return WebAssembly.compile(bytes); });
  var workerAnswer = new Promise(function (resolve) {
    if (typeof Worker !== 'function' || !canvas.transferControlToOffscreen || webKit) {
      return resolve(null);
    }
    try {
      var source = [runIntroMachine, moduleFor, workerMain].join('\n') + '\nworkerMain();\n';
      var url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
      var worker = new Worker(url);
      URL.revokeObjectURL(url);
      worker.onmessage = function (event) {
        if (event.data.drawsAtAnimationFrames) return resolve(worker);
        worker.terminate();
        resolve(null);
      };
      // One that cannot start leaves the intro to the main thread; later errors are told. One
      // that was never loaded has no message: a policy kept it out, and says so (below).
      worker.onerror = function (event) {
        if (event.message) console.error('intro: the worker: ' + event.message);
        resolve(null);
      };
    } catch (error) {
      resolve(null);
    }
  });
  // A Content-Security-Policy stricter than the page's own is named with what it keeps out,
  // what the page needs and what follows: on the page too where the show cannot start without
  // it. A browser may tell of the policy before the start fails or after.
  var policy = 'the page\'s Content-Security-Policy ';
  var noWasmEval = 'The intro cannot start: ' + policy + 'does not let it compile WebAssembly ' +
                   '(script-src needs \'wasm-unsafe-eval\').';
  var keptOut = '';  // what the page says where a policy keeps out what the show needs
  var offlineWorkerKeptOut = false;  // said here, and not again where its registration fails
  document.addEventListener('securitypolicyviolation', function (event) {
    var blocked = event.blockedURI, directive = event.effectiveDirective;
    if (blocked === 'wasm-eval') {
      keptOut = noWasmEval;
    } else if (/intro\.wasm$/.test(blocked)) {
      keptOut = 'The intro cannot start: ' + policy + 'keeps out intro.wasm (connect-src needs ' +
                '\'self\').';
    } else if (/service-worker\.js$/.test(blocked)) {
      offlineWorkerKeptOut = true;
      console.warn('intro: ' + policy + 'keeps out its offline worker (worker-src needs ' +
                   '\'self\'); the page plays only with the network');
    } else if (directive === 'worker-src' || /^blob/.test(blocked)) {
      console.warn('intro: ' + policy + 'keeps out its worker (worker-src needs blob:); the ' +
                   'intro runs on the page\'s main thread');
    } else {
      var what = blocked === 'inline' ? 'an inline ' + directive.replace(/-src.*/, '') : blocked;
      console.warn('intro: ' + policy + 'keeps out ' + what + ' (' + directive + ')');
    }
    if (keptOut && page.cannotStart && page.cannotStart !== keptOut) explain(keptOut);
  });
  // The compile a policy refused, as Chromium, Firefox and WebKit word it.
  function refusedCompile(error) {
    return typeof WebAssembly === 'object' && error instanceof WebAssembly.CompileError &&
           /Content.Security.Policy|CSP/i.test(error.message);
  }
  // Where the user asks for less motion, the show does not start by itself but at a key, a
  // click or a tap, which goes no further; the buttons keep their own meaning.
  var waitingForGo = matchMedia('(prefers-reduced-motion: reduce)').matches;
  var go = new Promise(function (resolve) {
    if (!waitingForGo) return resolve();
    page.say('You asked for less motion. This show is all motion: stars fly at you and a ' +
             'line of text crawls by.\nPress a key, click or tap to start it.');
    function onGo(event) {
      if (event.type === 'pointerup' && event.target.closest('#controls')) return;
      event.stopPropagation();
      removeEventListener('keydown', onGo, true);
      removeEventListener('pointerup', onGo, true);
      waitingForGo = false;
      if (!page.cannotStart) page.say('Starting the intro…');
      resolve();
    }
    addEventListener('keydown', onGo, true);
    addEventListener('pointerup', onGo, true);
  });
  Promise.all([wasmModule, workerAnswer, go])
      .then(function (all) { start(all[0], all[1]); })
      .catch(function (error) {
        explain(keptOut || (refusedCompile(error) ? noWasmEval : whyNoStart(error)));
      });

  // The page as an app: served with its manifest (index.html; intro.html, the page in one file,
  // has none), it has an offline worker keep its files, so that after one visit it plays with
  // no network (web/service_worker.js). The worker fetches them again (from the browser's cache
  // where the server allows), so it comes once the page has loaded and the show has begun, or
  // waits for the user to start it: never before the show's own files, on a slow network. A
  // browser that keeps no worker (storage turned off, some browsers' private windows) plays the
  // page the same, with the network; a page whose show cannot start has nothing worth keeping.
  function keepOffline() {
    if (!navigator.serviceWorker) {
      console.info('intro: the page is not kept to play offline: the browser runs no service ' +
                   'worker here (it needs a page served over HTTPS or from this computer)');
      return;
    }
    navigator.serviceWorker.register('service-worker.js').then(function (registration) {
      // The worker of a new build, found when this page was loaded or later, takes over once it
      // has the new files, and the next load is the new page: this one has all of its own.
      var takeOver = function (worker) {
        if (worker.state === 'installed') worker.postMessage('take over');
      };
      var watch = function (worker) {
        if (!worker) return;
        takeOver(worker);
        worker.addEventListener('statechange', function () { takeOver(worker); });
      };
      watch(registration.installing);
      watch(registration.waiting);
      registration.addEventListener('updatefound', function () { watch(registration.installing); });
    }).catch(function (error) {
      // A browser may tell of the policy before the registration fails or after.
      var message = error && error.message || String(error);
      setTimeout(function () {
        if (offlineWorkerKeptOut || /Content.Security.Policy|CSP/i.test(message)) return;
        console.info('intro: the page is not kept to play offline: ' + message);
      });
    });
  }
  if (document.querySelector('link[rel="manifest"]') && !openedFromFile) {
    var loaded = new Promise(function (resolve) { addEventListener('load', resolve); });
    Promise.all([loaded, waitingForGo ? wasmModule : firstFrameShown])
        .then(keepOffline, function () {});
  }

  // The show stands still while the tab is hidden.
  tell('setHidden', document.hidden);
  document.addEventListener('visibilitychange', function () { tell('setHidden', document.hidden); });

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
    if (!page.ended) tell('postKey', byte);
  }
  function sendKey(event, released) {
    var code = scanCodes[event.code];
    if (!code) return;
    if (code & 0x100) post(0xE0);
    post((code & 0x7F) | (released ? 0x80 : 0));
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
      if (!page.ended) tell('tapKey', 0x01);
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
    fullScreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    if (document.fullscreenElement) return;
    if (!leavingByPage) post(0x01);
    leavingByPage = false;
  });
  screenArea.addEventListener('dblclick', function () {
    if (lastPointerType === 'mouse') toggleFullScreen();
  });

  // The ways to end the show and go full screen, in words and as buttons, come up while a mouse
  // moves over the page, and while a button has the keyboard's focus (by the style sheet).
  // Where the page may not go full screen (in a frame that does not allow it), none is offered.
  var controlsShownMs = 3000, controlsTimer = 0;
  addEventListener('pointermove', function (event) {
    if (event.pointerType !== 'mouse') return;
    controls.classList.add('shown');
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(function () { controls.classList.remove('shown'); }, controlsShownMs);
  });
  endButton.addEventListener('click', function () {
    if (!page.ended && !waitingForGo) tell('tapKey', 0x01);
  });
  fullScreenButton.addEventListener('click', toggleFullScreen);
  if (!document.fullscreenEnabled) {
    fullScreenButton.hidden = true;
    document.getElementById('ways').textContent =
        'Esc, or a tap on a touch screen, ends the show.';
  }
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
