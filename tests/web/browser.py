"""A headless Chromium driven through its DevTools protocol over a pipe.

Chromium is started with --remote-debugging-pipe: it reads commands on file
descriptor 3 and writes answers and events on 4, each a JSON text ended by a
NUL byte, so nothing but the standard library is needed here.
"""
import json
import os
import shutil
import subprocess
import tempfile
import time


def find_chromium():
    """The browser to run: $CHROMIUM, or chromium (or its other names) on PATH."""
    named = os.environ.get("CHROMIUM")
    if named:
        return shutil.which(named) or (named if os.access(named, os.X_OK) else None)
    for name in ("chromium", "chromium-browser", "google-chrome", "chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


class BrowserError(Exception):
    pass


class Browser:
    """One headless browser with one page; close() ends it."""

    def __init__(self, executable, width=1100, height=900):
        self.profile = tempfile.mkdtemp(prefix="corv-chromium-")
        to_browser_read, to_browser_write = os.pipe()
        from_browser_read, from_browser_write = os.pipe()
        args = [executable, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-extensions", "--mute-audio", "--remote-debugging-pipe",
                f"--user-data-dir={self.profile}", f"--window-size={width},{height}", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium does not start as root without it

        def give_pipes():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=give_pipes, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.writer = os.fdopen(to_browser_write, "wb", buffering=0)
        self.reader = os.fdopen(from_browser_read, "rb", buffering=0)
        self.pending = b""
        self.next_id = 0
        self.session = None
        targets = self.command("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.command("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.command("Page.enable")
        self.command("Runtime.enable")

    def close(self):
        try:
            self.writer.close()
        except OSError:
            pass
        try:
            self.process.terminate()
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _read_message(self, timeout):
        import select
        deadline = time.monotonic() + timeout
        while b"\0" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError("the browser did not answer in time")
            ready, _, _ = select.select([self.reader], [], [], left)
            if ready:
                chunk = self.reader.read(1 << 16)
                if not chunk:
                    raise BrowserError("the browser closed its pipe")
                self.pending += chunk
        text, self.pending = self.pending.split(b"\0", 1)
        return json.loads(text)

    def command(self, method, timeout=30, **params):
        """Sends one command to the page (or the browser before a page is
        attached) and returns its result."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session:
            message["sessionId"] = self.session
        self.writer.write(json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message(timeout)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise BrowserError(f"{method}: {answer['error'].get('message')}")
                return answer.get("result", {})

    def evaluate(self, expression, timeout=30):
        """The value of a script expression in the page (promises awaited)."""
        result = self.command("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                              awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}: "
                               f"{result['exceptionDetails'].get('exception', {}).get('description')}")
        return result["result"].get("value")

    def open(self, url):
        self.command("Page.navigate", url=url)

    def wait_for(self, expression, timeout=60, poll=0.05):
        """Waits until the expression is true in the page; its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() >= deadline:
                raise BrowserError(f"still not true after {timeout} s: {expression}")
            time.sleep(poll)

    ALT = 1  # the protocol's modifier bits

    def key(self, code, down, key=None, keycode=0, modifiers=0):
        """A key going down or up at a KeyboardEvent.code position."""
        self.command("Input.dispatchKeyEvent", type="keyDown" if down else "keyUp", code=code, key=key or code,
                     windowsVirtualKeyCode=keycode, nativeVirtualKeyCode=keycode, modifiers=modifiers)

    def screenshot(self, path):
        import base64
        data = self.command("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
