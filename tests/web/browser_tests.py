#!/usr/bin/env python3
"""The web page in a real headless Chromium, against the headless host.

    python3 tests/web/browser_tests.py [--build build] [--web build-web] [--out DIR]

For every gallery scene with a key script, the canvas at the end of the
scripted run must hold exactly the picture the headless host captures for
the same scene and script, and every animation of the gallery must end on
the frame the headless player shows. Keys typed into the page must reach the program
by position and turn the view exactly as the same keys in a key script do.
Every test skips, saying why, when the browser, the web build or the
desktop build is missing.
"""
import argparse
import base64
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "web"))

import browser  # noqa: E402
import pngfile  # noqa: E402
import serve  # noqa: E402

SETTINGS = {"build": os.path.join(ROOT, "build"), "web": os.path.join(ROOT, "build-web"), "out": None}


def canvas_rgb(page):
    """The canvas' pixels as (width, height, RGB bytes)."""
    width, height, data = page.evaluate(
        "(() => { const c = document.getElementById('screen');"
        " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        " let s = ''; for (let i = 0; i < d.length; i += 32768)"
        " s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));"
        " return [c.width, c.height, btoa(s)]; })()")
    rgba = base64.b64decode(data)
    rgb = bytearray(width * height * 3)
    rgb[0::3] = rgba[0::4]
    rgb[1::3] = rgba[1::4]
    rgb[2::3] = rgba[2::4]
    return width, height, bytes(rgb)


def png_rgb(path):
    return pngfile.read_rgb(path)


class PageTest(unittest.TestCase):
    """Serves the web build and opens one browser for the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.page = None
        cls.server = None
        cls.skip_reason = None
        chromium = browser.find_chromium()
        if chromium is None:
            cls.skip_reason = "no chromium on PATH (set CHROMIUM to its path)"
        elif not os.path.exists(os.path.join(SETTINGS["web"], "corvandel.wasm")):
            cls.skip_reason = f"no web build in {SETTINGS['web']} (bash scripts/web.sh --no-serve)"
        elif not os.access(cls.corvandel(), os.X_OK):
            cls.skip_reason = f"no desktop build in {SETTINGS['build']}"
        if cls.skip_reason:
            return
        cls.server = serve.start(SETTINGS["web"])
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.page = browser.Browser(chromium)
        with open(os.path.join(SETTINGS["web"], "scenes.json")) as f:
            cls.gallery = json.load(f)

    @classmethod
    def tearDownClass(cls):
        if cls.page:
            cls.page.close()
        if cls.server:
            cls.server.shutdown()
            cls.server.server_close()

    def setUp(self):
        if self.skip_reason:
            self.skipTest(self.skip_reason)

    @classmethod
    def corvandel(cls):
        return os.path.join(SETTINGS["build"], "host", "corvandel")

    @staticmethod
    def samples():
        return os.path.join(SETTINGS["build"], "samples")

    def run_page(self, query):
        """Opens the page on a query and waits for the program to end."""
        self.page.open(self.url + "?" + query)
        self.page.wait_for("window.corvState && (corvState.ended || corvState.error)", timeout=120)
        state = self.page.evaluate("corvState")
        self.assertIsNone(state["error"], query)
        return state

    def headless_capture(self, scene_file, keys_text, folder):
        """The headless host's capture of the last frame of a scripted run."""
        script = os.path.join(folder, "run.keys")
        with open(script, "w") as f:
            f.write(keys_text)
        capture = os.path.join(folder, "headless.png")
        subprocess.run([self.corvandel(), "--keys", script, "--capture", capture, scene_file], cwd=self.samples(),
                       stdout=subprocess.DEVNULL, check=True, timeout=120)
        return capture

    def assert_canvas_is(self, capture, name):
        """The canvas equals the capture pixel for pixel; on a mismatch the
        canvas is written beside the capture for a look."""
        expected = png_rgb(capture)
        actual = canvas_rgb(self.page)
        if actual == expected:
            return
        detail = f"size {actual[0]}x{actual[1]}, expected {expected[0]}x{expected[1]}"
        if actual[:2] == expected[:2]:
            differing = sum(1 for i in range(0, len(actual[2]), 3) if actual[2][i:i + 3] != expected[2][i:i + 3])
            detail = f"{differing} of {actual[0] * actual[1]} pixels differ"
        if SETTINGS["out"]:
            os.makedirs(SETTINGS["out"], exist_ok=True)
            pngfile.write_rgb(os.path.join(SETTINGS["out"], name + "-canvas.png"), *actual)
            pngfile.write_rgb(os.path.join(SETTINGS["out"], name + "-headless.png"), *expected)
            detail += f" (pictures in {SETTINGS['out']})"
        self.fail(f"{name}: the canvas is not the headless capture: {detail}")


class ScriptedRuns(PageTest):
    def test_every_scripted_scene_ends_on_the_headless_capture(self):
        scenes = [s for s in self.gallery["scenes"] if s["keys"]]
        self.assertTrue(scenes, "the gallery has no scene with a key script")
        for scene in scenes:
            with self.subTest(scene=scene["name"]), tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(self.samples(), scene["name"] + ".keys")) as f:
                    keys_text = f.read()
                capture = self.headless_capture(scene["file"], keys_text, folder)
                state = self.run_page(f"scene={scene['name']}&keys={scene['name']}")
                self.assertEqual(state["status"], 0)
                self.assert_canvas_is(capture, scene["name"])


class Animations(PageTest):
    FRAMES = 40

    def test_every_animation_plays_as_the_headless_player_shows_it(self):
        flics = self.gallery["flics"]
        if not flics:
            self.skipTest("the gallery has no animation")
        player = os.path.join(SETTINGS["build"], "tools", "flicplay")
        for flic in flics:
            with self.subTest(flic=flic["name"]), tempfile.TemporaryDirectory() as folder:
                capture = os.path.join(folder, "headless.png")
                subprocess.run([player, "--frames", str(self.FRAMES), "--capture", capture, flic["file"]],
                               cwd=self.samples(), stdout=subprocess.DEVNULL, check=True, timeout=120)
                state = self.run_page(f"flic={flic['name']}&frames={self.FRAMES}")
                self.assertEqual((state["status"], state["frames"]), (0, self.FRAMES))
                self.assert_canvas_is(capture, "flic-" + flic["name"])


class TypedKeys(PageTest):
    # (KeyboardEvent.code, key, Windows key code) for the protocol's events.
    LEFT = ("ArrowLeft", "ArrowLeft", 37)
    WIREFRAME = ("KeyW", "w", 87)
    ESCAPE = ("Escape", "Escape", 27)

    def type_key(self, key, down, modifiers=0):
        self.page.key(key[0], down, key=key[1], keycode=key[2], modifiers=modifiers)

    def wait_frames(self, count):
        start = self.page.evaluate("corvState.frames")
        self.page.wait_for(f"corvState.frames >= {start + count}", timeout=60)

    def test_typed_arrow_turns_the_view_as_the_same_keys_in_a_script(self):
        self.page.open(self.url + "?scene=demo")
        self.page.wait_for("window.corvState && corvState.frames >= 10", timeout=120)
        self.type_key(self.LEFT, True)
        self.wait_frames(3)  # a little: the torus stays in view
        self.type_key(self.LEFT, False)
        self.wait_frames(5)
        # A tap quicker than a frame: wire frames.
        self.type_key(self.WIREFRAME, True)
        self.type_key(self.WIREFRAME, False)
        self.wait_frames(5)
        self.type_key(self.ESCAPE, True)
        self.page.wait_for("corvState.ended", timeout=60)
        state = self.page.evaluate("corvState")
        log = state["keyLog"]
        self.assertEqual([line.split(" ", 2)[2] for line in log],
                         ["down Left", "up Left", "down W", "up W", "down Escape"], log)
        with tempfile.TemporaryDirectory() as folder:
            # The same keys at the same frames, played by the headless host.
            self.assert_canvas_is(self.headless_capture("demo.cfg", "\n".join(log) + "\n", folder), "typed-keys")
            # And the view did turn, and the tap did count: without the
            # arrow, or without the tap, the picture differs.
            for left_out in ("Left", "W"):
                script = "".join(line + "\n" for line in log if not line.endswith(" " + left_out))
                same = png_rgb(self.headless_capture("demo.cfg", script, folder)) == canvas_rgb(self.page)
                self.assertFalse(same, f"the same picture without {left_out}: {log}")

    def test_keys_reach_the_program_by_position_and_focus_loss_lets_go(self):
        self.page.open(self.url + "?scene=demo")
        self.page.wait_for("window.corvState && corvState.frames >= 5", timeout=120)
        typed = [("KeyQ", "a", 65), ("Numpad7", "7", 103), ("ShiftRight", "Shift", 16), ("ArrowUp", "ArrowUp", 38),
                 ("Digit1", "&", 49), ("IntlBackslash", "<", 226), ("NumpadEnter", "Enter", 13)]
        for key in typed:
            self.type_key(key, True)
            self.type_key(key, False)
        # Alt+Enter is the page's own (full screen), never the program's.
        self.type_key(("AltLeft", "Alt", 18), True)
        self.type_key(("Enter", "Enter", 13), True, modifiers=browser.Browser.ALT)
        self.type_key(("Enter", "Enter", 13), False, modifiers=browser.Browser.ALT)
        self.type_key(("AltLeft", "Alt", 18), False)
        self.wait_frames(2)
        self.page.evaluate("document.fullscreenElement ? document.exitFullscreen().then(() => 1) : 0")
        # A key held while the focus goes to the page's menu is let go.
        self.type_key(("KeyZ", "z", 90), True)
        self.wait_frames(2)
        self.page.evaluate("document.getElementById('scene').focus()")
        self.wait_frames(2)
        self.page.evaluate("document.getElementById('screen-box').focus()")
        self.type_key(self.ESCAPE, True)
        self.page.wait_for("corvState.ended", timeout=60)
        log = [line.split(" ", 2)[2] for line in self.page.evaluate("corvState.keyLog")]
        # Each key went down, then up (a tap is held until the program has
        # read it, so the releases may come a frame later, in press order).
        names = ["Q", "Keypad7", "RightShift", "Up", "1", "NonUsBackslash", "KeypadEnter", "LeftAlt", "Z"]
        for name in names:
            self.assertIn("down " + name, log)
            self.assertIn("up " + name, log)
            self.assertLess(log.index("down " + name), log.index("up " + name), name)
        self.assertEqual(sorted(log), sorted(["down " + n for n in names] + ["up " + n for n in names] +
                                             ["down Escape"]), log)
        self.assertEqual(log[-1], "down Escape")

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=SETTINGS["build"], help="the desktop build folder")
    parser.add_argument("--web", default=SETTINGS["web"], help="the web build folder")
    parser.add_argument("--out", help="where pictures that differ are written")
    options, rest = parser.parse_known_args()
    SETTINGS.update(build=os.path.abspath(options.build), web=os.path.abspath(options.web),
                    out=options.out and os.path.abspath(options.out))
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    skipped = len(result.skipped)
    print(f"browser: {result.testsRun - failed - skipped} passed, {failed} failed, {skipped} skipped")
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
