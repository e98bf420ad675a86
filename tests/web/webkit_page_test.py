#!/usr/bin/python3
"""The web page in WebKitGTK (the engine of GNOME Web and Safari), in a window on an Xvfb of its
own: served from 127.0.0.1, the page shows the picture on the screen (as the X server has it,
not only in the canvas), also loaded again in the same tab after the show ended and when
intro.html follows index.html there, each counted as content from its first paint and keeping
out a script put into it; with the desktop's animations off the show waits for a key; opened
from the file system, index.html says on the page why it cannot start.

Usage: webkit_page_test.py PAGE_DIR   (needs python3-gi, gir1.2-webkit2-4.1, Xvfb, ffmpeg)"""

import functools
import http.server
import json
import os
import pathlib
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "dos"))
import dosbox_harness  # noqa: E402  (its Xvfb on a free display number)

WIDTH, HEIGHT = 640, 480
TIMEOUT = 20.0
FILE_SAYS = ("The intro cannot start here: a page opened as a file may not load intro.wasm.\n"
             "Open intro.html instead, or serve this folder (scripts/serve-web.sh).")


class Failure(Exception):
    pass


def import_webkit():
    """GTK and WebKitGTK, imported once DISPLAY names the test's own X server: GTK opens it as it
    is imported."""
    global GLib, Gtk, WebKit2
    import gi
    gi.require_version("Gtk", "3.0")
    gi.require_version("WebKit2", "4.1")
    from gi.repository import GLib, Gtk, WebKit2


class Browser:
    def __init__(self):
        self.view = WebKit2.WebView()
        self.window = Gtk.Window()
        self.window.set_default_size(WIDTH, HEIGHT)
        self.window.move(0, 0)
        self.window.add(self.view)
        self.window.show_all()

    def _wait(self, done, what):
        deadline = time.monotonic() + TIMEOUT
        while not done():
            if time.monotonic() > deadline:
                raise Failure(f"{what}: nothing after {TIMEOUT} s")
            Gtk.main_iteration_do(False) or time.sleep(0.005)

    def run(self, body):
        """Runs the JavaScript function body `body` (it may await) and returns its result, which
        must be JSON."""
        result = {}

        def finished(view, outcome):
            try:
                result["value"] = view.call_async_javascript_function_finish(outcome).to_string()
            except GLib.Error as error:
                result["error"] = error.message
        self.view.call_async_javascript_function(f"return JSON.stringify(await (async () => {{ {body} }})());",
                                                 -1, None, None, None, None, finished)
        self._wait(lambda: result, body)
        if "error" in result:
            raise Failure(f"{body}: {result['error']}")
        return json.loads(result["value"])

    def poll(self, body, what):
        """Runs `body` until it gives a true value; returns that."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                value = self.run(body)
            except Failure:
                value = None  # the page not there yet
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"{what} did not come within {TIMEOUT} s")
            self.pause(0.05)

    def pause(self, seconds):
        """Lets the browser run for `seconds`."""
        end = time.monotonic() + seconds
        self._wait(lambda: time.monotonic() > end, "a pause")

    def load(self, address, reload=False):
        loaded = []
        handler = self.view.connect("load-changed", lambda view, event: loaded.append(event)
                                    if event == WebKit2.LoadEvent.FINISHED else None)
        if reload:
            self.view.reload()
        else:
            self.view.load_uri(address)
        self._wait(lambda: loaded, f"loading {address}")
        self.view.disconnect(handler)


def screen_colours(display):
    """Red and grey pixels of the X server's screen now."""
    picture = subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "x11grab", "-video_size",
         f"{WIDTH}x{HEIGHT}", "-i", display, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
         "rgb24", "-"], check=True, capture_output=True).stdout
    red = grey = 0
    for i in range(0, len(picture), 3):
        r, g, b = picture[i], picture[i + 1], picture[i + 2]
        if r > 60 and g < 20 and b < 20:
            red += 1
        elif r > 60 and r == g == b:
            grey += 1
    return red, grey


def check_picture(browser, display, what):
    """The show runs and the screen shows stars and the red text."""
    browser.poll("return intro.thread !== '' || intro.cannotStart !== ''", f"{what}: the start")
    said = browser.run("return intro.cannotStart")
    if said:
        raise Failure(f"{what}: the page says: {said}")
    state = browser.poll("var s = await intro.ask('state'); return s.shownFrame >= 140 && s",
                         f"{what}: frame 140")
    red, grey = screen_colours(display)
    thread = browser.run("return intro.thread")
    # The frames a second over the last 60 animation frames the intro woke for, after a second
    # in which the test asks the page nothing.
    browser.pause(1.2)
    frames = browser.run("return (await intro.ask('log')).frames.slice(-60)")
    rate = 1000 * (frames[-1][1] - frames[0][1]) / (frames[-1][0] - frames[0][0])
    print(f"{what}: frame {state['shownFrame']} shown, on the {thread} thread, {rate:.1f} "
          f"frames a second (refresh {state['refreshRate']:.1f} Hz); "
          f"on the screen {red} red pixels, {grey} grey")
    if red < 500 or grey < 50:
        raise Failure(f"{what}: the screen shows {red} red pixels and {grey} grey: no picture")


def check_counted_and_guarded(browser, what):
    """The browser counts the page's content from the start (a first contentful paint), and the
    page's policy keeps out a script put into it by someone else."""
    paints = browser.poll("var p = performance.getEntriesByType('paint').map(e => e.name);"
                          "return p.includes('first-contentful-paint') && p", f"{what}: the paints")
    ran = browser.run("document.body.append(Object.assign(document.createElement('script'),"
                      " {textContent: 'window.injected = true'}));"
                      "await new Promise(r => requestAnimationFrame(r)); return window.injected === true")
    print(f"{what}: paint entries {', '.join(paints)}; a script put in {'ran' if ran else 'did not run'}")
    if ran:
        raise Failure(f"{what}: a script put into the page ran")


def check_waits_for_go(browser, url):
    """With the desktop's animations off (prefers-reduced-motion: reduce), the show waits for a
    key, which goes no further than starting it."""
    Gtk.Settings.get_default().props.gtk_enable_animations = False
    try:
        browser.load(url)
        browser.pause(1.0)
        waited = browser.run("return [intro.thread, (await intro.ask('state')).shownFrame,"
                             " document.getElementById('status').textContent]")
        if waited[:2] != ["", 0] or "Press a key, click or tap to start it." not in waited[2]:
            raise Failure(f"asked for less motion, the page did not wait: {waited}")
        browser.run("dispatchEvent(new KeyboardEvent('keydown', {code: 'Escape'})); return 1")
        browser.poll("return (await intro.ask('state')).shownFrame >= 70", "the show after a key")
        if browser.run("return intro.ended"):
            raise Failure("asked for less motion, the Esc that started the show ended it")
        print("asked for less motion: the page waited, and a key started the show")
    finally:
        Gtk.Settings.get_default().props.gtk_enable_animations = True


def end_show(browser):
    browser.run("dispatchEvent(new KeyboardEvent('keydown', {code: 'Escape'})); return 1")
    browser.poll("return (await intro.ask('state')).latch === 1", "Esc in port 60h")
    browser.run("dispatchEvent(new KeyboardEvent('keyup', {code: 'Escape'})); return 1")
    browser.poll("return intro.ended", "the end of the show")


def main():
    page_dir = pathlib.Path(sys.argv[1]).resolve()
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=str(page_dir))
    handler.func.extensions_map[".wasm"] = "application/wasm"
    handler.func.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_port}/"

    env = dict(os.environ)
    xvfb, display = dosbox_harness.start_xvfb(env, f"{WIDTH}x{HEIGHT}")
    os.environ["DISPLAY"] = display
    try:
        import_webkit()
        browser = Browser()
        browser.load(url)
        check_picture(browser, display, "index.html served")
        check_counted_and_guarded(browser, "index.html served")
        end_show(browser)
        browser.load(url, reload=True)
        check_picture(browser, display, "reloaded after the show ended")
        end_show(browser)
        browser.load(url + "intro.html")
        check_picture(browser, display, "intro.html next in the same tab")
        check_counted_and_guarded(browser, "intro.html next in the same tab")
        check_waits_for_go(browser, url)
        browser.load((page_dir / "index.html").as_uri())
        said = browser.poll("return intro.cannotStart", "index.html from the file system: a word")
        shown = browser.run("var s = document.getElementById('status');"
                            "return !s.hidden && s.getClientRects().length > 0 && s.textContent")
        if said != FILE_SAYS or shown != said:
            raise Failure(f"index.html from the file system says {said!r}, shows {shown!r}")
        print(f"index.html from the file system says: {said}")
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        dosbox_harness.stop_xvfb(xvfb)
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
