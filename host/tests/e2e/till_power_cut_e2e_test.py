#!/usr/bin/env python3
"""The counter till through power cuts: the real program and the sandbox killed with SIGKILL.

For each seed of a fixed list, the test rings up sales offline in the real program and kills it
at a random moment after the till said "Saved offline", starts it again (it syncs at once) and
kills it again at a random moment of that sync; once, it kills the sandbox in the middle of a
sync instead. At the end every sale the till showed as saved must be recorded on the sandbox
exactly once, or held. A driven web view keeps its storage in memory, so every kill here also
loses the whole local store: only the host's sales journal carries the sales over.

    python3 host/tests/e2e/till_power_cut_e2e_test.py <tawindo-desktop> <sandbox port> [--measure]

With --measure it prints the figures and passes whatever they are (to measure a program
without the journal). Run through scripts/test-till-power-cut-e2e.sh.
"""
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request
from pathlib import Path

from counter_till_e2e_test import OWNER_PHONE, OWNER_PIN, PAGE_HELPERS, REPO, Sandbox
from host_e2e_test import (STEP_TIMEOUT, Failure, WebDriverServer, check, make_environment,
                           wait_for, wait_for_start_page)

SEEDS = [3, 17, 29, 41]
# The whole run stops here, whatever remains; `make test` must stay short.
TIME_LIMIT = 240


class FileSandbox(Sandbox):
    """The sandbox on a database file, so that it can be killed and started again."""

    def __init__(self, port, database):
        self.port = port
        self.database = database
        self.base = f"http://127.0.0.1:{port}/v1"
        self.log = open(Path(tempfile.gettempdir()) / f"tawindo-power-cut-sandbox-{port}.log", "w")
        self.token = None
        self._start()

    def _start(self):
        self.process = subprocess.Popen(
            ["npx", "tsx", "sandbox/src/main.ts", "--port", str(self.port), "--db", str(self.database)],
            cwd=REPO, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)

    def kill_and_restart(self):
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()
        self._start()
        wait_for(self._up, "the sandbox after its kill")

    def recorded(self):
        """Customer phone to the number of sales recorded for it."""
        with sqlite3.connect(f"file:{self.database}?mode=ro", uri=True, timeout=10) as db:
            rows = db.execute("SELECT customer_phone, COUNT(*) FROM kiosk_sales "
                              "WHERE customer_phone IS NOT NULL GROUP BY customer_phone").fetchall()
        # The platform keeps the phone in its international form; its last nine digits name it.
        counts = {}
        for phone, count in rows:
            counts[phone[-9:]] = counts.get(phone[-9:], 0) + count
        return counts


class Program:
    """The real program, started through WebKitWebDriver and killed without warning."""

    def __init__(self, binary, root, env):
        self.binary, self.root, self.env = binary, root, env
        self.webdriver = None
        self.driver = None

    def start(self):
        self.webdriver = WebDriverServer(self.root, self.env)
        self.driver = self.webdriver.driver
        wait_for(lambda: self.driver.request("GET", "/status")["ready"], "WebKitWebDriver")
        self.driver.start(self.binary, [])

    def pid(self):
        found = subprocess.run(["pgrep", "-P", str(self.webdriver.process.pid), "-f", self.binary],
                               capture_output=True, text=True).stdout.split()
        check(found, "the program's process was not found")
        return int(found[0])

    def kill(self):
        os.kill(self.pid(), signal.SIGKILL)
        self.driver.session = None
        self.webdriver.stop(show_log=False)

    def stop(self, show_log):
        if self.webdriver:
            self.webdriver.stop(show_log)

    def page(self, script, *args):
        return self.driver.run(PAGE_HELPERS + script, *args)


def roomy_barcode(sandbox):
    """The code of a product sold in one form with the most units on the shelf."""
    best = None
    for number in range(1, 41):
        shelf = sandbox.call("GET", f"/kiosk/inventory/local?page={number}&limit=100&status=active")
        for product in shelf:
            variants = product.get("variants") or []
            if len(variants) != 1 or variants[0].get("options") or not variants[0].get("barcode"):
                continue
            if best is None or float(product["stock"]) > float(best["stock"]):
                best = product
        if len(shelf) < 100:
            break
    check(best is not None and float(best["stock"]) >= 20, "no product with room for the sales")
    return best["variants"][0]["barcode"]


def open_till(program):
    wait_for_start_page(program.driver)
    wait_for(lambda: program.page("return !!field('PIN')"), "the sign-in view")
    program.page("fill('Phone number', arguments[0]); fill('PIN', arguments[1]); press('Sign in');",
                 OWNER_PHONE.replace("+254", "0"), OWNER_PIN)
    # Each start is a new device to the platform (a driven web view forgets its identity), so
    # the notice of other signed-in devices comes, perhaps after the frame.
    leave = ("return [...document.querySelectorAll('button')].find((b) => "
             "/^Leave (it|them) signed in$/.test(norm(b.textContent)))")
    wait_for(lambda: program.page("return !!button('Till')"), "the counter frame")
    wait_for(lambda: program.page(leave), "the notice of other devices")
    program.page(leave + "?.click()")
    wait_for(lambda: program.page("return !document.querySelector('[role=dialog]')"),
             "the notice to close")
    program.page("press('Till')")
    wait_for(lambda: program.page("return !!document.querySelector('.tw-counter-tile')"),
             "the till book")


def go_offline(program):
    program.page("Object.defineProperty(Navigator.prototype, 'onLine', "
                 "{ get: () => false, configurable: true });"
                 "window.dispatchEvent(new Event('offline'));")
    wait_for(lambda: program.page("return document.body.innerText.includes('Offline — still selling')"),
             "the till to go offline")


def go_online(program):
    program.page("Object.defineProperty(Navigator.prototype, 'onLine', "
                 "{ get: () => true, configurable: true });"
                 "window.dispatchEvent(new Event('online'));")


def ring_up_offline(program, barcode, phone):
    """One sale to a customer phone of its own; answers once the till says "Saved offline"."""
    program.page("const b = button('New sale'); if (b) b.click();")
    # Typed rather than scanned: a scan is told apart by key timing, which a loaded machine
    # can stretch; the search box's Enter adds the line the code names all the same.
    program.page("fill('Customer phone (F2)', arguments[0]); fill('Search products', arguments[1]);"
                 "key('Enter');", phone, barcode)
    wait_for(lambda: program.page("return document.querySelector('[aria-label=\"Cart\"]')"
                                  "?.children.length > 0"), "the scanned line")
    program.page("key('F9')")
    wait_for(lambda: program.page("return !!dialog('Saved offline')"), "\"Saved offline\"")


def queue_left(program):
    return program.page("return JSON.parse(localStorage.getItem('tw_offline_sales') || '[]').length")


def held_phones(program):
    return program.page("return JSON.parse(localStorage.getItem('tw_offline_sales_held') || '[]')"
                        ".map((s) => s.body.customerPhone)")


def main():
    binary = str(Path(sys.argv[1]).resolve())
    port = int(sys.argv[2])
    measure = "--measure" in sys.argv
    started = time.monotonic()
    saved = []
    with tempfile.TemporaryDirectory(prefix="tawindo-power-cut-", ignore_cleanup_errors=True) as temp:
        root = Path(temp)
        env, _ = make_environment(root)
        sandbox = FileSandbox(port, root / "sandbox.db")
        program = Program(binary, root, env)
        ok = False
        try:
            sandbox.ready()
            barcode = roomy_barcode(sandbox)
            kills = 0
            for number, seed in enumerate(SEEDS):
                if time.monotonic() - started > TIME_LIMIT:
                    print(f"# time limit reached after {number} seeds", flush=True)
                    break
                rng = random.Random(seed)
                program.start()
                open_till(program)
                go_offline(program)
                for _ in range(rng.randint(1, 3)):
                    phone = f"0799{len(saved):06d}"
                    ring_up_offline(program, barcode, phone)
                    saved.append(phone)
                # Killed a moment after "Saved offline": the web view may not have written it.
                time.sleep(rng.uniform(0, 0.4))
                program.kill()
                kills += 1

                program.start()
                open_till(program)
                if number == len(SEEDS) - 1:
                    # The platform dies instead, in the middle of the sync of fresh sales.
                    go_offline(program)
                    for _ in range(2):
                        phone = f"0799{len(saved):06d}"
                        ring_up_offline(program, barcode, phone)
                        saved.append(phone)
                    go_online(program)
                    time.sleep(rng.uniform(0, 0.3))
                    sandbox.kill_and_restart()
                    kills += 1
                    program.page("const b = [...document.querySelectorAll('button')]"
                                 ".find((b) => / to sync/.test(b.textContent)); if (b) b.click();")
                    wait_for(lambda: queue_left(program) == 0, "the sync after the sandbox's kill")
                    program.stop(show_log=False)
                else:
                    # The start syncs what the journal brought back; killed somewhere in it.
                    time.sleep(rng.uniform(0, 1.5))
                    program.kill()
                    kills += 1
                print(f"ok - seed {seed}: {len(saved)} sales saved so far, {kills} kills", flush=True)

            # A last start, left to finish its sync.
            program.start()
            open_till(program)
            try:
                wait_for(lambda: queue_left(program) == 0 and
                         sum(sandbox.recorded().values()) + len(held_phones(program)) >= len(saved),
                         "the till to sync", timeout=60)
            except Failure as failure:
                if not measure:
                    raise
                print(f"# {failure}", flush=True)
            recorded = sandbox.recorded()
            held = held_phones(program)
            held = [p[-9:] for p in held if p]
            lost = [p for p in saved if recorded.get(p[-9:], 0) == 0 and p[-9:] not in held]
            doubled = [p for p in saved if recorded.get(p[-9:], 0) > 1]
            print(f"# {len(saved)} sales saved offline, {kills} kills: {len(saved) - len(lost) - len(held) - len(doubled)} "
                  f"recorded once, {len(lost)} lost, {len(doubled)} doubled, {len(held)} held "
                  f"({time.monotonic() - started:.0f} s)", flush=True)
            if not measure:
                check(not lost, f"sales lost: {lost}")
                check(not doubled, f"sales recorded twice: {doubled}")
                check(not held, f"sales held: {held}")
            ok = True
        except Failure as failure:
            print(f"not ok - {failure}", flush=True)
            try:
                print("page text:\n" + program.page("return document.body.innerText"), file=sys.stderr)
            except Exception:  # noqa: BLE001 - only a diagnostic
                pass
        finally:
            program.stop(show_log=not ok)
            sandbox.stop()
        if ok:
            print("till power-cut end-to-end check passed")
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
