#!/usr/bin/env python3
"""Takes pictures of a page in headless Chromium, as a reader's window shows it.

    page_screenshot.py PAGE OUT.png [SELECTOR OUT.png]...

OUT.png is the first screen of PAGE in a 1280 x 800 window; each further SELECTOR OUT.png the
same window scrolled so that the first element SELECTOR matches stands at its top.
"""
import base64
import json
import pathlib
import shutil
import sys
import tempfile

import page_in_chromium as chromium


def take(tools, path):
    tools.painted()
    shot = tools.call("Page.captureScreenshot", format="png")
    pathlib.Path(path).write_bytes(base64.b64decode(shot["data"]))


def main():
    if len(sys.argv) < 3 or len(sys.argv) % 2 == 0:
        sys.exit(__doc__)
    page, first, further = pathlib.Path(sys.argv[1]).resolve(), sys.argv[2], sys.argv[3:]
    with tempfile.TemporaryDirectory() as profile:
        browser, port = chromium.start_chromium(shutil.which("chromium") or "chromium", profile)
        try:
            tools = chromium.DevTools(chromium.page_target(port))
            tools.call("Page.enable")
            tools.call("Runtime.enable")
            tools.call("Emulation.setDeviceMetricsOverride", width=chromium.DESKTOP[0], height=chromium.DESKTOP[1],
                       deviceScaleFactor=1, mobile=False)
            tools.call("Page.navigate", url=page.as_uri())
            tools.wait_for("Page.loadEventFired")
            take(tools, first)
            for selector, path in zip(further[::2], further[1::2]):
                tools.evaluate(f"document.querySelector({json.dumps(selector)}).scrollIntoView({{block: 'start'}})")
                tools.evaluate("Promise.all([...document.images].filter(i => i.getBoundingClientRect().top < innerHeight)"
                               ".map(i => i.decode().catch(() => 0)))")
                take(tools, path)
            tools.ws.close()
        finally:
            chromium.stop_chromium(browser)


if __name__ == "__main__":
    main()
