#!/usr/bin/env python3
"""Takes the README's picture of the page: headless Chromium on the sample
scene, a moment into a flight, saved as a PNG file.

    python3 tests/web/screenshot.py [--web build-web] [--out docs/web-page.png]
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "web"))

import browser  # noqa: E402
import serve  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description="Screenshot of the page in headless Chromium.")
    parser.add_argument("--web", default=os.path.join(ROOT, "build-web"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "web-page.png"))
    options = parser.parse_args()
    chromium = browser.find_chromium()
    if chromium is None:
        print("no chromium on PATH", file=sys.stderr)
        return 1
    server = serve.start(options.web)
    try:
        with browser.Browser(chromium, width=960, height=900) as page:
            page.open(f"http://127.0.0.1:{server.server_address[1]}/?scene=demo")
            page.wait_for("window.corvState && corvState.frames >= 20", timeout=60)
            # A turn to the left with the arrow key, as a person would fly.
            page.key("ArrowLeft", True, keycode=37)
            page.wait_for("corvState.frames >= 26", timeout=60)
            page.key("ArrowLeft", False, keycode=37)
            time.sleep(0.2)
            page.screenshot(options.out)
    finally:
        server.shutdown()
    print(f"wrote {options.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
