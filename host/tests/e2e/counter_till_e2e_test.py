#!/usr/bin/env python3
"""End-to-end test of the counter till with the real desktop host and a network receipt printer.

A counter owner signs in, chooses a network printer that is a TCP listener of this test, rings
up a cash sale by scanning and charges it with F9; the listener must receive the drawer pulse
and the receipt. Then the listener is unplugged: the next sale is still recorded, and the till
shows the host's "could not reach the printer at …" text on its printer chip.

Run through scripts/test-counter-till-e2e.sh, which builds the program against a sandbox on the
given port and provides the X server and the D-Bus session:
    python3 host/tests/e2e/counter_till_e2e_test.py <tawindo-desktop> <sandbox port>
"""
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import urllib.request
from pathlib import Path

from host_e2e_test import (STEP_TIMEOUT, Failure, WebDriverServer, check, make_environment,
                           wait_for, wait_for_start_page)

REPO = Path(__file__).resolve().parents[3]
OWNER_PHONE = "+254700000001"
OWNER_PIN = "1234"
DRAWER_PULSE = bytes([0x1B, 0x70, 0x00, 0x19, 0xFA])


class PrinterListener:
    """A network receipt printer: accepts connections on 127.0.0.1 and keeps each one's bytes."""

    def __init__(self):
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(8)
        self.port = self.server.getsockname()[1]
        self.jobs = []
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            threading.Thread(target=self._read, args=(connection,), daemon=True).start()

    def _read(self, connection):
        received = bytearray()
        with connection:
            connection.settimeout(STEP_TIMEOUT)
            while chunk := connection.recv(65536):
                received += chunk
        with self.lock:
            self.jobs.append(bytes(received))

    def received(self):
        with self.lock:
            return list(self.jobs)

    def unplug(self):
        try:
            self.server.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.server.close()


class Sandbox:
    """The platform stand-in on 127.0.0.1, in memory, started for this test alone."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}/v1"
        self.log = open(Path(tempfile.gettempdir()) / f"tawindo-counter-e2e-sandbox-{port}.log", "w")
        self.process = subprocess.Popen(
            ["npx", "tsx", "sandbox/src/main.ts", "--port", str(port), "--db", ":memory:"],
            cwd=REPO, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.token = None

    def ready(self):
        wait_for(self._up, "the sandbox")
        self.token = self.call("POST", "/auth/login",
                               {"phone": OWNER_PHONE, "pin": OWNER_PIN})["tokens"]["accessToken"]

    def _up(self):
        if self.process.poll() is not None:
            raise Failure(f"the sandbox ended with {self.process.returncode}")
        try:
            with urllib.request.urlopen(self.base + "/_sandbox/routes", timeout=2):
                return True
        except OSError:
            return False

    def call(self, method, path, body=None):
        headers = {"Content-Type": "application/json"}
        if self.token:
            headers["Authorization"] = f"Bearer {self.token}"
        request = urllib.request.Request(self.base + path, method=method, headers=headers,
                                         data=None if body is None else json.dumps(body).encode())
        with urllib.request.urlopen(request, timeout=STEP_TIMEOUT) as answer:
            return json.loads(answer.read()).get("data")

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 15)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
        self.log.close()


# Page-side helpers: find controls the way a person names them, and type as the scanner does.
PAGE_HELPERS = r"""
const norm = (t) => (t || '').replace(/\s+/g, ' ').trim();
const field = (name) => {
  for (const label of document.querySelectorAll('label')) {
    const own = [...label.childNodes].filter((n) => n.nodeType === 3 || n.tagName === 'SPAN');
    if (norm(own.map((n) => n.textContent).join(' ')) !== name) continue;
    const input = label.htmlFor ? document.getElementById(label.htmlFor)
      : label.querySelector('input, textarea');
    if (input) return input;
  }
  return document.querySelector(`[aria-label="${name}"], [placeholder="${name}"]`);
};
const fill = (name, value) => {
  const input = field(name);
  if (!input) throw new Error('no field ' + name);
  input.focus();
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set;
  set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
};
const button = (text) => [...document.querySelectorAll('button')].find(
  (b) => norm(b.textContent) === text || b.getAttribute('aria-label') === text);
const press = (text) => {
  const b = button(text);
  if (!b) throw new Error('no button ' + text);
  b.click();
};
const key = (k) => {
  const target = document.activeElement || document.body;
  target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
  target.dispatchEvent(new KeyboardEvent('keyup', { key: k, bubbles: true, cancelable: true }));
};
const dialog = (title) => [...document.querySelectorAll('[role=dialog]')].find(
  (d) => norm(d.querySelector('h2')?.textContent) === title);
"""


def find_product(sandbox, name):
    for number in range(1, 41):
        shelf = sandbox.call("GET", f"/kiosk/inventory/local?page={number}&limit=100&status=active")
        for product in shelf:
            if product["name"] == name:
                return product
        if len(shelf) < 100:
            break
    raise Failure(f"no {name} on the sandbox's shelf")


def page(driver, script, *args):
    return driver.run(PAGE_HELPERS + script, *args)


def money(amount):
    return f"{amount:,.2f}"


def row(left, right, width):
    room = max(1, width - len(right) - 1)
    if len(left) > room:
        left = left[:room - 1] + "."
    return left + " " * max(1, width - len(left) - len(right)) + right


def expected_receipt(sale, shop, stamp, width=48):
    """The receipt of a one-line cash sale, laid out here independently of the client's renderer."""
    out = bytearray(b"\x1b@\x1ba\x01\x1b!\x30")
    line = lambda text: out.extend(text.encode("ascii") + b"\n")
    line(shop["name"])
    out.extend(b"\x1b!\x00")
    line(f"Outlet {shop['code']}")
    line(stamp)
    line(f"Receipt {sale['id'][-8:].upper()}")
    line("-" * width)
    out.extend(b"\x1ba\x00")
    for item in sale["lines"]:
        line(item["name"])
        line(row(f"  {item['qty']} x {money(item['price'])}", money(item["qty"] * item["price"]), width))
    line("-" * width)
    line(row("Subtotal", money(sale["subtotal"]), width))
    if sale["discount"] > 0:
        line(row("Discount", "-" + money(sale["discount"]), width))
    out.extend(b"\x1b!\x10")
    line(row("TOTAL", money(sale["total"]), width // 2))
    out.extend(b"\x1b!\x00")
    line(row("Cash", money(sale["total"]), width))
    if sale["points"]:
        line("")
        line(f"Points earned: {sale['points']}")
    line(f"Served by {sale['servedBy']}")
    line("")
    out.extend(b"\x1ba\x01")
    if shop.get("paybill"):
        line(f"Pay Bill {shop['paybill']} - Acc {shop.get('paybillAccount') or ''}".strip())
    line("Asante sana!")
    line("Powered by Tawindo")
    line("")
    line("")
    line("")
    out.extend(b"\x1dVB\x00")
    return bytes(out)


def main():
    binary = str(Path(sys.argv[1]).resolve())
    sandbox_port = int(sys.argv[2]) if len(sys.argv) > 2 else 8797
    passed = []
    with tempfile.TemporaryDirectory(prefix="tawindo-counter-e2e-",
                                     ignore_cleanup_errors=True) as temp:
        root = Path(temp)
        env, _ = make_environment(root)
        printer = PrinterListener()
        sandbox = Sandbox(sandbox_port)
        webdriver = WebDriverServer(root, env)
        driver = webdriver.driver

        def step(name, action):
            action()
            passed.append(name)
            print(f"ok - {name}", flush=True)

        def scan(code):
            # A scanner types its code within a few milliseconds and ends it with Enter: every key
            # has arrived before the page handles the first, however long that takes it.
            page(driver, "const keys = [...arguments[0], 'Enter'].map((k) => ["
                         "new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }),"
                         "new KeyboardEvent('keyup', { key: k, bubbles: true, cancelable: true })]);"
                         "for (const [down, up] of keys) {"
                         "  const target = document.activeElement || document.body;"
                         "  target.dispatchEvent(down); target.dispatchEvent(up); }", list(code))

        def sales():
            return sandbox.call("GET", "/kiosk/sales?page=1&limit=30")

        try:
            sandbox.ready()
            shop = sandbox.call("GET", "/kiosk/me")
            sugar = find_product(sandbox, "Sugar 1kg")
            barcode = next(v["barcode"] for v in sugar["variants"] if v.get("barcode"))
            price = float(sugar["price"])

            wait_for(lambda: driver.request("GET", "/status")["ready"], "WebKitWebDriver")
            driver.start(binary, [])

            def sign_in():
                wait_for_start_page(driver)
                wait_for(lambda: page(driver, "return !!field('PIN')"), "the sign-in view")
                page(driver, "fill('Phone number', arguments[0]); fill('PIN', arguments[1]);"
                             "press('Sign in');", OWNER_PHONE.replace("+254", "0"), OWNER_PIN)
                # The test's own sign-in to the sandbox counts as another device.
                wait_for(lambda: page(driver, "return !!button('Leave it signed in')"),
                         "the other-devices notice")
                page(driver, "press('Leave it signed in')")
                # The counter app opens on Home; the till is its own entry in the side column.
                wait_for(lambda: page(driver, "return !!button('Till')"), "the counter frame")
                page(driver, "press('Till')")
                wait_for(lambda: page(driver, "return !!field('Search products')"),
                         "the counter layout till")
                wait_for(lambda: page(driver, "return !!document.querySelector('.tw-counter-tile')"),
                         "the till book")
            step("a counter owner signs in to the counter layout", sign_in)

            def choose_printer():
                page(driver, "press('No printer')")
                wait_for(lambda: page(driver, "return !!dialog('Receipt printer')"), "the printer sheet")
                page(driver, "fill('192.168.1.50', '127.0.0.1'); fill('Port', arguments[0]);"
                             "press('Use this printer');", str(printer.port))
                wait_for(lambda: page(driver, "return !!button(arguments[0])",
                                      f"Using 127.0.0.1:{printer.port}"), "the chosen printer")
                page(driver, "dialog('Receipt printer').querySelector('[aria-label=\"Close\"]').click()")
                wait_for(lambda: page(driver, "return !dialog('Receipt printer')"), "the sheet to close")
                stored = page(driver, "return localStorage.getItem('tw_till_printer')")
                check(json.loads(stored) == {"kind": "network", "host": "127.0.0.1",
                                             "port": printer.port}, f"stored printer: {stored}")
            step("a network printer is chosen in the printer sheet", choose_printer)

            def scan_and_charge():
                page(driver, "field('Search products').focus()")
                scan(barcode)
                wait_for(lambda: page(driver, "return document.querySelector('[aria-label=\"Cart\"]')"
                                              "?.textContent.includes('Sugar 1kg')"), "the scanned line")
                page(driver, "key('F9')")
                wait_for(lambda: page(driver, "return !!dialog('Sale recorded')"), "the finished sale")
                jobs = wait_for(lambda: (lambda j: j if len(j) >= 2 else None)(printer.received()),
                                "the drawer pulse and the receipt")
                check(len(jobs) == 2, f"{len(jobs)} print jobs arrived")
                check(DRAWER_PULSE in jobs, f"no drawer pulse among {[j[:8].hex() for j in jobs]}")
                receipt = next(j for j in jobs if j != DRAWER_PULSE)
                stamp = receipt.split(b"\n")[2].decode("ascii")
                check(re.fullmatch(r"\d{2}/\d{2}/\d{4}, \d{2}:\d{2}:\d{2}", stamp),
                      f"receipt time: {stamp!r}")
                recorded = sales()
                check(len(recorded) == 1, f"{len(recorded)} sales recorded")
                sale = recorded[0]
                expected = expected_receipt({
                    "id": sale["id"],
                    "lines": [{"name": "Sugar 1kg", "qty": 1, "price": price}],
                    "subtotal": price,
                    "discount": float(sale.get("discountTotal") or 0),
                    "total": float(sale["total"]),
                    "points": int(sale.get("pointsAwarded") or 0),
                    "servedBy": "Amina Wanjiru",
                }, shop, stamp)
                if receipt != expected:
                    raise Failure("the receipt differs:\n" + receipt.decode("latin-1") +
                                  "\n--- expected ---\n" + expected.decode("latin-1"))
            step("a scanned cash sale charged with F9 pulses the drawer and prints its receipt",
                 scan_and_charge)

            def unplugged():
                printer.unplug()
                scan(barcode)
                wait_for(lambda: page(driver, "return !dialog('Sale recorded') && "
                                              "document.querySelector('[aria-label=\"Cart\"]')"
                                              "?.textContent.includes('Sugar 1kg')"), "the next sale")
                page(driver, "key('F9')")
                wait_for(lambda: page(driver, "return !!dialog('Sale recorded')"), "the second sale")
                chip = wait_for(lambda: page(driver, "return [...document.querySelectorAll('button')]"
                                                     ".map((b) => norm(b.textContent))"
                                                     ".find((t) => t.startsWith('Printer: '))"),
                                "the printer chip")
                prefix = f"Printer: could not reach the printer at 127.0.0.1:{printer.port} — "
                check(chip.startswith(prefix) and len(chip) > len(prefix), f"printer chip: {chip!r}")
                check(len(sales()) == 2, "the second sale was not recorded")
            step("with the printer unplugged the sale is recorded and the chip names the failure",
                 unplugged)
        except Failure as failure:
            print(f"not ok - {failure}", flush=True)
            try:
                print("page text:\n" + page(driver, "return document.body.innerText"), file=sys.stderr)
            except Exception:  # noqa: BLE001 - only a diagnostic
                pass
            return 1
        finally:
            webdriver.stop(show_log=len(passed) < 4)
            printer.unplug()
            sandbox.stop()
        print(f"{len(passed)} counter till end-to-end checks passed")
        return 0


if __name__ == "__main__":
    sys.exit(main())
