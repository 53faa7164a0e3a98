#!/usr/bin/env python3
"""Loads a report page in headless Chromium and says, as JSON on stdout, what a person sees.

    page_in_chromium.py [--chromium PATH] [--click HEADER]... [--type TEXT] PAGE

Through the Chrome DevTools protocol, in a 1280 x 800 window: the time from the start of the
navigation until the page has loaded and painted twice (loadMs, the browser's own clock), the
results table as its rows' visible texts and verdicts' colours, the first screen (where the first
reason a run did not pass stands, and whether the page scrolls sideways), and on a report's
page what a reader's clicks do: the rows still shown after a click on the failed total and after
typing TEXT into the filter, and where a click on the matrix's last cell scrolls to. Then every
picture with its decoded width, the scripts and dialogs the page had, and after each --click (a
real mouse click on the results table's header of that text) the rows' scenarios. Then the same
page on a phone's width and in print: whether the page itself stays within the screen while the
table scrolls sideways, the colours in a dark scheme, and whether print lets the table out; and
with script turned off, the rows, those shown, and the decoded pictures.
"""
import argparse
import json
import os
import pathlib
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

START_TIMEOUT = 30  # seconds for Chromium to offer its DevTools socket
CALL_TIMEOUT = 60   # seconds for any one answer
STOP_GRACE = 10     # seconds for Chromium to end on TERM, and for its helpers after KILL
DESKTOP = (1280, 800)
PHONE = (390, 800)

# The rows' visible texts, cell by cell.
ROWS = "[...document.querySelectorAll('#results tbody tr')].map(r => [...r.cells].map(c => c.innerText.trim()))"
# The rows in their order, each as its scenario's and controller's text and its verdict, and
# whether a reader sees it (laid out, not hidden).
ROW_SCENARIOS = """(() => {
    const heads = [...document.querySelectorAll('#results thead th')].map(t => t.textContent.trim());
    const column = heads.indexOf('scenario'), controller = heads.indexOf('controller');
    return [...document.querySelectorAll('#results tbody tr')].map(r => ({scenario: r.cells[column].innerText.trim(),
        controller: controller < 0 ? null : r.cells[controller].innerText.trim(),
        verdict: r.getAttribute('data-verdict'), shown: r.getClientRects().length > 0}));
})()"""
SHOWN_ROWS = ROW_SCENARIOS + ".filter(r => r.shown)"


class DevTools:
    """One page target, its commands answered in order and its events kept."""

    def __init__(self, url):
        self.ws = websocket.create_connection(url, suppress_origin=True, timeout=CALL_TIMEOUT)
        self.last_id = 0
        self.events = []
        self.dialogs = 0

    def call(self, method, **params):
        self.last_id += 1
        sent = self.last_id
        self.ws.send(json.dumps({"id": sent, "method": method, "params": params}))
        while True:
            message = self.receive()
            if message.get("id") == sent:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})

    def receive(self):
        message = json.loads(self.ws.recv())
        if message.get("method") == "Page.javascriptDialogOpening":
            # Counted, and closed so that the page goes on.
            self.dialogs += 1
            self.last_id += 1
            self.ws.send(json.dumps({"id": self.last_id, "method": "Page.handleJavaScriptDialog",
                                     "params": {"accept": True}}))
        elif "method" in message:
            self.events.append(message["method"])
        return message

    def wait_for(self, event):
        while event not in self.events:
            self.receive()
        self.events.remove(event)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def painted(self):
        """After the next two frames: what is shown has been laid out and painted."""
        return self.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now()))))")

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)


def start_chromium(chromium, profile):
    args = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
            "--remote-debugging-port=0", "--remote-allow-origins=*", f"--user-data-dir={profile}",
            f"--window-size={DESKTOP[0]},{DESKTOP[1]}", "about:blank"]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses root
    # Unbuffered, so that readline() takes one line and select() still sees what follows it: a
    # buffered reader can swallow the DevTools line with the one before, and select() then waits.
    # In a process group of its own, so that its helpers (zygote, renderers, crash handler) end
    # with it: one left behind goes on writing into the profile while it is removed.
    browser = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               bufsize=0, start_new_session=True)
    deadline = time.monotonic() + START_TIMEOUT
    seen = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([browser.stderr], [], [], deadline - time.monotonic())
        if not ready:
            break
        line = browser.stderr.readline()
        if not line:
            break
        seen += line
        found = re.search(rb"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
        if found:
            # What it says from here on is read and dropped, so that a full pipe never stops it.
            threading.Thread(target=browser.stderr.read, daemon=True).start()
            return browser, int(found.group(1))
    browser.kill()
    raise RuntimeError("Chromium offered no DevTools socket:\n" + seen.decode(errors="replace"))


def stop_chromium(browser):
    """TERM to Chromium and its helpers, KILL to what is left after STOP_GRACE; returns once none
    of them is left."""
    group = browser.pid  # its own session: the group's id is its pid
    try:
        os.killpg(group, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        browser.wait(STOP_GRACE)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(group, signal.SIGKILL)
    except ProcessLookupError:
        pass
    browser.wait()
    # The helpers are not this script's children: their end is seen by the group emptying.
    deadline = time.monotonic() + STOP_GRACE
    while time.monotonic() < deadline:
        try:
            os.killpg(group, 0)
        except ProcessLookupError:
            return
        time.sleep(0.02)


def page_target(port):
    direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with direct.open(f"http://127.0.0.1:{port}/json/list", timeout=CALL_TIMEOUT) as answer:
        targets = json.load(answer)
    return next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")


def header_centre(tools, text):
    return tools.evaluate(f"""(() => {{
        const th = [...document.querySelectorAll('#results thead th')].find(t => t.textContent.trim() === {json.dumps(text)});
        th.scrollIntoView({{block: 'center', inline: 'center'}});
        const r = th.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
    }})()""")


def centre_of(tools, selector):
    """Scrolls the element into view and gives its centre; None when the page has none."""
    return tools.evaluate(f"""(() => {{
        const e = document.querySelector({json.dumps(selector)});
        if (!e) return null;
        e.scrollIntoView({{block: 'center', inline: 'center'}});
        const r = e.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
    }})()""")


def first_screen(tools):
    """What the window shows before any scrolling: the first reason a run did not pass, as a box."""
    return tools.evaluate("""(() => {
        const why = [...document.querySelectorAll('#results tbody tr')]
            .filter(r => !['pass', 'expected-failure'].includes(r.getAttribute('data-verdict')))
            .map(r => r.querySelector('td.why')).find(c => c);
        const box = why ? why.getBoundingClientRect() : null;
        return {viewport: [innerWidth, innerHeight], pageWidth: document.documentElement.scrollWidth,
                firstReason: why ? why.innerText.trim() : null,
                reasonBox: box ? [box.left, box.top, box.right, box.bottom] : null};
    })()""")


def reader_clicks(tools, typed):
    """A report's totals, filter and matrix as a reader uses them; empty for a page without them."""
    seen = {}
    failed = centre_of(tools, "a.total[data-verdict=fail]")
    if failed is None:
        return seen
    tools.click(*failed)
    tools.painted()
    seen["afterFailedTotal"] = tools.evaluate(SHOWN_ROWS)
    seen["address"] = tools.evaluate("location.hash")
    tools.click(*centre_of(tools, "a.total[data-verdict='']"))
    if typed:
        tools.click(*centre_of(tools, "#filter"))
        tools.call("Input.insertText", text=typed)
        tools.painted()
        seen["afterTyping"] = tools.evaluate(SHOWN_ROWS)
        tools.click(*centre_of(tools, "a.total[data-verdict='']"))
    seen["afterAll"] = len(tools.evaluate(SHOWN_ROWS))
    cell = centre_of(tools, "#matrix tbody tr:last-child td:last-child a")
    if cell is not None:
        tools.evaluate("scrollTo(0, 0)")
        # Its centre once more, now from the top of the page, where a reader starts.
        cell = centre_of(tools, "#matrix tbody tr:last-child td:last-child a")
        target = tools.evaluate("document.querySelector('#matrix tbody tr:last-child td:last-child a').getAttribute('href')")
        tools.click(*cell)
        tools.painted()
        seen["matrixLink"] = tools.evaluate(f"""(() => {{
            const section = document.getElementById({json.dumps(target[1:])});
            const box = section.getBoundingClientRect(), heading = section.querySelector('h3');
            return {{target: {json.dumps(target)}, top: box.top, scrollY: scrollY,
                     heading: heading ? heading.innerText.trim() : null}};
        }})()""")
        tools.evaluate("scrollTo(0, 0)")
    return seen


def look(tools, page, clicks, typed=None):
    seen = {}
    tools.call("Page.enable")
    tools.call("Runtime.enable")
    # The window's inside exactly, whatever frame the browser would draw around it.
    tools.call("Emulation.setDeviceMetricsOverride", width=DESKTOP[0], height=DESKTOP[1], deviceScaleFactor=1, mobile=False)
    tools.call("Page.navigate", url=page.as_uri())
    tools.wait_for("Page.loadEventFired")
    seen["loadMs"] = tools.painted()
    seen["title"] = tools.evaluate("document.title")
    seen["headers"] = tools.evaluate("[...document.querySelectorAll('#results thead th')].map(t => t.textContent.trim())")
    seen["rows"] = tools.evaluate(ROWS)
    seen["firstScreen"] = first_screen(tools)
    seen.update(reader_clicks(tools, typed))
    # Every picture, each loaded now as it would be once scrolled to.
    tools.evaluate("[...document.images].forEach(i => { i.loading = 'eager'; })")
    seen["images"] = tools.evaluate("Promise.all([...document.images].map(i => i.decode().then(() => 0, () => 0)))"
                                    ".then(() => [...document.images].map(i => ({complete: i.complete, "
                                    "naturalWidth: i.naturalWidth, alt: i.alt})))")
    seen["verdictColours"] = tools.evaluate("[...document.querySelectorAll('#results tbody .verdict')]"
                                            ".map(v => getComputedStyle(v).backgroundColor)")
    seen["scripts"] = tools.evaluate("document.scripts.length")
    seen["headings"] = tools.evaluate("[...document.querySelectorAll('h3')].map(h => h.innerText.trim())")
    # Whether each heading's verdict badge stands right of everything before it, as it is written.
    seen["badgesAfterNames"] = tools.evaluate("""[...document.querySelectorAll('h3')].filter(h => h.querySelector('.verdict')).map(h => {
        const badge = h.querySelector('.verdict'), before = document.createRange();
        before.setStart(h, 0);
        before.setEndBefore(badge);
        const right = Math.max(...[...before.getClientRects()].map(r => r.right));
        return badge.getBoundingClientRect().left >= right - 0.5;
    })""")
    seen["afterClicks"] = []
    for text in clicks:
        tools.click(*header_centre(tools, text))
        seen["afterClicks"].append(tools.evaluate(ROW_SCENARIOS + ".map(r => r.scenario)"))

    tools.call("Emulation.setDeviceMetricsOverride", width=PHONE[0], height=PHONE[1], deviceScaleFactor=1, mobile=True)
    tools.painted()
    seen["phone"] = tools.evaluate("""(() => {
        const wide = document.querySelector('#results').parentElement;
        return {viewport: innerWidth, page: document.documentElement.scrollWidth,
                table: wide.scrollWidth, tableBox: wide.clientWidth};
    })()""")
    # A reader whose system is dark: the page's colours follow, its verdicts still told apart.
    tools.call("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": "dark"}])
    seen["dark"] = tools.evaluate("""({page: getComputedStyle(document.body).backgroundColor,
        text: getComputedStyle(document.body).color,
        verdicts: [...document.querySelectorAll('#results tbody .verdict')].map(v => getComputedStyle(v).backgroundColor)})""")
    tools.call("Emulation.setEmulatedMedia", features=[])
    seen["light"] = tools.evaluate("getComputedStyle(document.body).backgroundColor")
    seen["tableInMain"] = tools.evaluate("!!document.querySelector('main #results')")
    tools.call("Emulation.setEmulatedMedia", media="print")
    seen["printOverflow"] = tools.evaluate("getComputedStyle(document.querySelector('#results').parentElement).overflowX")
    tools.call("Emulation.setEmulatedMedia", media="screen")

    tools.call("Emulation.setScriptExecutionDisabled", value=True)
    tools.call("Page.reload")
    tools.wait_for("Page.loadEventFired")  # no frame callbacks run without script: the load is enough
    seen["withoutScript"] = {"rows": len(tools.evaluate(ROWS)), "shownRows": len(tools.evaluate(SHOWN_ROWS)),
                             "pictures": tools.evaluate("[...document.images].filter(i => i.naturalWidth > 0).length"),
                             "scriptRan": tools.evaluate("document.querySelector('#results th').hasAttribute('tabindex')")}
    seen["dialogs"] = tools.dialogs
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--click", action="append", default=[])
    parser.add_argument("--type", help="text typed into a report's filter")
    parser.add_argument("page", type=pathlib.Path)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as profile:
        browser, port = start_chromium(options.chromium, profile)
        try:
            tools = DevTools(page_target(port))
            seen = look(tools, options.page.resolve(), options.click, options.type)
            tools.ws.close()
        finally:
            stop_chromium(browser)
    json.dump(seen, sys.stdout)
    print()


if __name__ == "__main__":
    main()
