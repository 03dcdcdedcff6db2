#!/usr/bin/env python3
"""End-to-end test of the desktop host: drives the real program through WebKitWebDriver.

Run inside an X server and a private D-Bus session (scripts/test-host.sh does both):
    python3 host/tests/e2e/host_e2e_test.py host/build/tawindo-desktop \
        host/build/tests/tawindo-storage-probe
"""
import base64
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
from pathlib import Path

START_PAGE = "tawindo-app://tawindo.localhost/index.html"
STEP_TIMEOUT = 30


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, what, timeout=STEP_TIMEOUT):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            last = predicate()
            if last:
                return last
        except Failure:
            raise
        except Exception as error:  # noqa: BLE001 - a step still settling
            last = error
        time.sleep(0.2)
    raise Failure(f"timed out waiting for {what} (last: {last!r})")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Driver:
    """The few WebDriver commands the test needs."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=60) as answer:
                return json.loads(answer.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            detail = error.read().decode(errors="replace")
            raise RuntimeError(f"WebDriver {method} {path}: {error.code} {detail}") from None

    def start(self, binary, arguments):
        capabilities = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": ["--automation", *arguments]},
        }}}
        self.session = self.request("POST", "/session", capabilities)["sessionId"]
        self.request("POST", f"/session/{self.session}/timeouts", {"script": 20000})

    def stop(self):
        if self.session:
            try:
                self.request("DELETE", f"/session/{self.session}")
            except RuntimeError as error:
                # The window can be gone before the session is (the program is ending);
                # the session is over either way.
                if "no such window" not in str(error):
                    raise
            finally:
                self.session = None

    def run(self, script, *args):
        return self.request("POST", f"/session/{self.session}/execute/sync",
                            {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        return self.request("POST", f"/session/{self.session}/execute/async",
                            {"script": script, "args": list(args)})

    def url(self):
        return self.request("GET", f"/session/{self.session}/url")

    def go(self, url):
        self.request("POST", f"/session/{self.session}/url", {"url": url})

    def invoke(self, command, args=None):
        """The host's answer as {ok, value | error}, the way the page sees it."""
        return self.run_async(
            "const done = arguments[arguments.length - 1];"
            "window.__TAWINDO__.invoke(arguments[0], arguments[1]).then("
            "  (value) => done({ok: true, value}), (error) => done({ok: false, error}));",
            command, args if args is not None else {})


class WebDriverServer:
    """WebKitWebDriver on a free port; its log is shown when a run fails."""

    def __init__(self, root, env):
        self.log_path = root / "webdriver.log"
        self.log = open(self.log_path, "w")
        port = free_port()
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.driver = Driver(port)

    def stop(self, show_log):
        try:
            self.driver.stop()
        except Exception:  # noqa: BLE001 - the program may be gone already
            pass
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()
        if show_log:
            print(self.log_path.read_text()[-4000:], file=sys.stderr)


class Receiver:
    """A one-connection TCP listener on 127.0.0.1 that keeps what it receives."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.port = self.server.getsockname()[1]
        self.received = bytearray()
        self.done = threading.Event()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        self.server.settimeout(STEP_TIMEOUT)
        try:
            connection, _ = self.server.accept()
            with connection:
                while chunk := connection.recv(65536):
                    self.received += chunk
        finally:
            self.server.close()
            self.done.set()


class FakeApi:
    """A loopback API that allows the host's origin, as the sandbox does."""

    def __init__(self):
        import http.server

        origins = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 - the standard library's name
                origin = self.headers.get("Origin")
                origins.append(origin)
                body = b'{"data":{"pong":true}}'
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                if origin == "tawindo-app://tawindo.localhost":
                    self.send_header("Access-Control-Allow-Origin", origin)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.origins = origins
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class BeaconLog:
    """A loopback listener that keeps the bodies of the beacons a page sends it."""

    def __init__(self):
        import http.server

        bodies = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):  # noqa: N802 - the standard library's name
                length = int(self.headers.get("Content-Length") or 0)
                bodies.append(self.rfile.read(length).decode(errors="replace"))
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self.bodies = bodies
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class DeafPrinter:
    """A loopback printer address whose connection is never made: its listener's queue is full."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(0)
        self.port = self.server.getsockname()[1]
        self.filler = socket.create_connection(("127.0.0.1", self.port))

    def close(self):
        self.filler.close()
        self.server.close()


def exit_status_wrapper(root, binary):
    """A stand-in for the program that runs it and writes down how it ended."""
    status = root / "exit-status.txt"
    wrapper = root / "tawindo-with-status.sh"
    wrapper.write_text(f'#!/bin/sh\n"{binary}" "$@"\necho $? > "{status}"\n')
    wrapper.chmod(0o755)
    return str(wrapper), status


def make_environment(root):
    """Private XDG folders, and a fake default browser that writes down what it was given."""
    env = dict(os.environ)
    for name in ("DATA", "CONFIG", "CACHE", "STATE"):
        folder = root / name.lower()
        folder.mkdir()
        env[f"XDG_{name}_HOME"] = str(folder)
    env["HOME"] = str(root)
    opened = root / "opened-urls.txt"
    handler = root / "fake-browser.sh"
    handler.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
    handler.chmod(0o755)
    applications = root / "data" / "applications"
    applications.mkdir(parents=True)
    (applications / "fake-browser.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Fake browser\n"
        f"Exec={handler} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    (root / "config" / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n"
        "x-scheme-handler/http=fake-browser.desktop\n")
    return env, opened


def probe_storage(probe, env, opened):
    """Starts the storage probe once; answers (stored before, stored now) as it reports them."""
    before = opened.read_text().splitlines() if opened.exists() else []
    process = subprocess.Popen([probe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        report = wait_for(lambda: [line for line in (opened.read_text().splitlines()
                                                    if opened.exists() else [])
                                   if line.startswith("https://probe.test/") and line not in before],
                          "the storage probe's report")
    finally:
        # Ended the way a desktop session ends a program.
        process.terminate()
        try:
            process.wait(STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    previous, current = report[0].removeprefix("https://probe.test/").split("/")
    return previous, current


def wait_for_exit(binary, timeout=10):
    """The next start must be a first instance again: no copy of the program may linger."""
    # Anchored, so that this test (which has the path among its own arguments) is not matched.
    pattern = "^" + binary.replace(".", r"\.") + "( |$)"
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if subprocess.run(["pgrep", "-f", pattern], stdout=subprocess.DEVNULL).returncode != 0:
            return
        time.sleep(0.2)
    subprocess.run(["pkill", "-KILL", "-f", pattern])


def wait_for_start_page(driver):
    wait_for(lambda: driver.url() == START_PAGE and
             driver.run("return document.readyState") == "complete", "the start page")


def main():
    binary = str(Path(sys.argv[1]).resolve())
    probe = str(Path(sys.argv[2]).resolve())
    # The web view's helper processes may still write their caches as the program ends. An
    # "=" in the folders, which a user's folders may have, must not stop the web process sandbox.
    with tempfile.TemporaryDirectory(prefix="tawindo-e2e=data-",
                                     ignore_cleanup_errors=True) as temp:
        root = Path(temp)
        env, opened = make_environment(root)
        webdriver = WebDriverServer(root, env)
        driver = webdriver.driver
        passed = []
        finished = False

        def step(name, action):
            action()
            passed.append(name)
            print(f"ok - {name}", flush=True)

        try:
            # A driven web view keeps its storage in memory only, so the probe (the real shell
            # around a page that reports its stored value) shows what a restart keeps.
            def storage_survives():
                first_before, first_now = probe_storage(probe, env, opened)
                check(first_before == "none", f"a fresh profile held {first_before!r}")
                second_before, _ = probe_storage(probe, env, opened)
                check(second_before == first_now,
                      f"after a restart the page found {second_before!r}, not {first_now!r}")
                check((root / "data" / "com.tawindo.desktop" / "storage").is_dir(),
                      "no storage under the data folder named after the application")
            step("a value in local storage survives a restart", storage_survives)

            wait_for(lambda: driver.request("GET", "/status")["ready"], "WebKitWebDriver")
            driver.start(binary, [])

            def start_page_with_policy():
                wait_for_start_page(driver)
                policy = driver.run_async(
                    "const done = arguments[0];"
                    "fetch(location.href).then((r) => done(r.headers.get('content-security-policy')),"
                    " (e) => done('fetch failed: ' + e));")
                check(policy and policy.startswith("default-src 'self'; script-src 'self';"),
                      f"content security policy header: {policy!r}")
                blocked = driver.run_async(
                    "const done = arguments[0];"
                    "document.addEventListener('securitypolicyviolation', (e) => done(e.violatedDirective));"
                    "const s = document.createElement('script'); s.textContent = 'window.__inline = 1';"
                    "document.head.append(s); setTimeout(() => done(window.__inline ? 'ran' : 'silent'), 2000);")
                check(blocked and blocked.startswith("script-src"), f"inline script not blocked: {blocked!r}")
            step("the embedded start page loads with the content security policy", start_page_with_policy)

            def bridge_answers():
                check(driver.run("return window.__TAWINDO_DESKTOP__ === true"), "desktop flag missing")
                check(driver.invoke("host_version") == {"ok": True, "value": "3.2.7"}, "version")
                printers = driver.invoke("list_printers")
                check(printers["ok"] and isinstance(printers["value"], list), f"list_printers: {printers}")
                check(driver.invoke("current_links") == {"ok": True, "value": None},
                      "a plain first start holds no links")
                entry = root / "data" / "applications" / "com.tawindo.desktop.desktop"
                check(entry.exists() and f'Exec="{binary}" %u' in entry.read_text() and
                      "MimeType=x-scheme-handler/tawindo;" in entry.read_text(),
                      "the link scheme's desktop entry is missing or wrong")
                check("x-scheme-handler/tawindo=com.tawindo.desktop.desktop" in
                      (root / "config" / "mimeapps.list").read_text(),
                      "the program is not the user's handler of tawindo links")
            step("the bridge answers the version, the printers and the links; the scheme is registered",
                 bridge_answers)

            def api_reachable():
                api = FakeApi()
                try:
                    answer = driver.run_async(
                        "const done = arguments[1];"
                        "fetch(`http://127.0.0.1:${arguments[0]}/v1/ping`).then((r) => r.json())"
                        ".then(done, (e) => done('failed: ' + e));", api.port)
                    check(answer == {"data": {"pong": True}}, f"the API call answered {answer!r}")
                    check(api.origins == ["tawindo-app://tawindo.localhost"],
                          f"the API saw the origins {api.origins}")
                finally:
                    api.close()
            step("the page calls a loopback API from the host's origin", api_reachable)

            def print_over_tcp():
                receiver = Receiver()
                payload = bytes(range(256)) * 4
                answer = driver.invoke("print_tcp", {"host": " 127.0.0.1 ", "port": receiver.port,
                                                     "data": base64.b64encode(payload).decode()})
                check(answer == {"ok": True, "value": True}, f"print_tcp answered {answer}")
                check(receiver.done.wait(STEP_TIMEOUT), "the listener did not finish")
                check(bytes(receiver.received) == payload, "the listener received other bytes")
            step("print_tcp reaches a local listener", print_over_tcp)

            def refusals():
                answer = driver.invoke("open_url", {"url": "file:///etc/passwd"})
                check(not answer["ok"] and isinstance(answer["error"], str), f"open_url file: {answer}")
                answer = driver.invoke("delete_everything")
                check(answer == {"ok": False, "error": 'the host has no command named "delete_everything"'},
                      f"unknown command: {answer}")
                answer = driver.invoke("print_tcp", {"host": "127.0.0.1", "port": 70000, "data": ""})
                check(not answer["ok"] and "port" in answer["error"], f"mistyped port: {answer}")
            step("an operation outside the permission set rejects", refusals)

            def chat_secret_without_keyring():
                # This session's bus may start a keyring daemon or have none at all; either way
                # nothing is kept for this user (the back end's own tests run a real keyring).
                answer = driver.invoke("chat_secret_read", {"userId": "u1"})
                check(answer in ({"ok": True, "value": None},
                                 {"ok": False, "error": "no secret store is available on this computer"}),
                      f"chat_secret_read answered {answer}")
                answer = driver.invoke("chat_secret_read", {"userId": "../u1"})
                check(not answer["ok"] and "userId" in answer["error"], f"a path as user id: {answer}")
            step("the chat secret commands answer through the bridge", chat_secret_without_keyring)

            def outside_navigation():
                driver.run("location.href = 'https://shop.example.test/deal?x=1'")
                wait_for(lambda: opened.exists() and
                         "https://shop.example.test/deal?x=1" in opened.read_text(), "the default handler")
                check(driver.url() == START_PAGE, f"the page left: {driver.url()}")
            step("an outside https navigation stays put and reaches the default handler",
                 outside_navigation)

            def new_window_link():
                driver.run("const a = document.createElement('a'); a.href = 'https://shop.example.test/new';"
                           "a.target = '_blank'; a.textContent = 'x'; document.body.append(a); a.click();"
                           "a.remove();")
                wait_for(lambda: "https://shop.example.test/new" in opened.read_text(),
                         "the default handler for a new-window link")
                check(driver.run("return alert('Receipt printed')") is None, "alert did not return")
                check(driver.url() == START_PAGE, f"the page left: {driver.url()}")
            step("a link asking for a new window goes to the default handler", new_window_link)

            def minimum_size():
                driver.request("POST", f"/session/{driver.session}/window/rect",
                               {"width": 300, "height": 300})
                rect = driver.request("GET", f"/session/{driver.session}/window/rect")
                check(rect["width"] >= 420 and rect["height"] >= 620, f"the window shrank to {rect}")
            step("the window does not shrink below 420 × 620", minimum_size)

            def window_class_and_icon():
                # A taskbar matches the window to its launcher by WM_CLASS = StartupWMClass.
                tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                                      text=True, check=True).stdout
                ids = [line.split()[0] for line in tree.splitlines() if '"Tawindo"' in line]
                check(ids, f"no window titled Tawindo in:\n{tree}")
                props = [subprocess.run(["xprop", "-id", window, "WM_CLASS", "_NET_WM_ICON"],
                                        capture_output=True, text=True, errors="replace",
                                        check=True).stdout for window in ids]
                check(any('WM_CLASS(STRING) = "com.tawindo.desktop", "com.tawindo.desktop"' in p
                          for p in props), f"window class: {[p.splitlines()[0] for p in props]}")
                check(any("Icon (128 x 128)" in p for p in props),
                      f"the window carries no icon: {[p[:200] for p in props]}")
            step("the window's class names its desktop entry and it carries the icon",
                 window_class_and_icon)

            driver.stop()
            wait_for_exit(binary)
            link = "tawindo://open?deal=first1"
            driver.start(binary, [link])

            def first_start_link():
                wait_for_start_page(driver)
                check(driver.invoke("current_links") == {"ok": True, "value": [link]},
                      "the start link is not among the current links")
            step("a first start with a link holds it as the current links", first_start_link)

            def second_start():
                driver.run_async(
                    "const done = arguments[0]; window.__links = [];"
                    "window.__TAWINDO__.listen('new-link', (l) => window.__links.push(l)).then(done, done);")
                for ignored in (["tawindo://open?deal=x", "tawindo://open?deal=y"], ["https://x.test/"]):
                    subprocess.run([binary, *ignored], env=env, timeout=STEP_TIMEOUT, check=True)
                second = subprocess.run([binary, "tawindo://open?deal=abc123"], env=env,
                                        timeout=STEP_TIMEOUT, capture_output=True, text=True)
                check(second.returncode == 0, f"the second copy ended with {second.returncode}: {second.stderr}")
                links = wait_for(lambda: driver.run("return window.__links.length ? window.__links : null"),
                                 "the new-link event")
                check(links == [["tawindo://open?deal=abc123"]], f"new-link events: {links}")
                check(driver.invoke("current_links")["value"] == ["tawindo://open?deal=abc123"],
                      "the handed-over link is not the current link")
            step("a second start hands its link to the first copy and ends", second_start)

            def foreign_page_refused():
                driver.go("data:text/html,<title>foreign</title>")
                wait_for(lambda: driver.run("return document.title") == "foreign", "the foreign page")
                answer = driver.invoke("host_version")
                check(answer == {"ok": False, "error": "this page may not use the Tawindo host"},
                      f"a foreign page used the bridge: {answer}")
            step("the bridge refuses pages of other origins", foreign_page_refused)

            def navigating_page_refused():
                # A foreign page asks again and again while it navigates to ours: until ours has
                # replaced it, every answer it gets is a refusal. It reports by beacon, which
                # still goes out while the page is being replaced.
                beacons = BeaconLog()
                try:
                    driver.run(
                        "const [port, target] = arguments;"
                        "const report = (what) => navigator.sendBeacon(`http://127.0.0.1:${port}/`, what);"
                        "setInterval(() => window.__TAWINDO__.invoke('host_version').then("
                        "  () => report('answered'), () => report('refused')), 2);"
                        "setTimeout(() => { location.href = target; }, 100);",
                        beacons.port, START_PAGE)
                    wait_for_start_page(driver)
                    time.sleep(1)
                    check("refused" in beacons.bodies, f"the foreign page reported {beacons.bodies}")
                    check("answered" not in beacons.bodies,
                          "the host answered a foreign page while it navigated to ours")
                    check(driver.invoke("host_version") == {"ok": True, "value": "3.2.7"},
                          "our page, once loaded, is not answered")
                finally:
                    beacons.close()
            step("a page navigating to ours is not answered before it is ours", navigating_page_refused)

            driver.stop()
            wait_for_exit(binary)
            wrapper, status = exit_status_wrapper(root, binary)
            driver.start(wrapper, [])

            def close_while_printing():
                wait_for_start_page(driver)
                printer = DeafPrinter()
                try:
                    driver.run("window.__TAWINDO__.invoke('print_tcp', {host: '127.0.0.1',"
                               " port: arguments[0], data: 'AAAA'}).catch(() => {});", printer.port)
                    time.sleep(0.5)
                    # The only page in the window's history may close it, as the close button does.
                    try:
                        driver.run("window.close()")
                    except RuntimeError:
                        pass  # the window may be gone before the command's answer
                    ended = wait_for(lambda: status.exists() and status.read_text().strip(),
                                     "the program's end")
                    check(ended == "0", f"the program ended with status {ended}")
                finally:
                    printer.close()
            step("closing the window while print_tcp waits on a printer ends the program cleanly",
                 close_while_printing)
            finished = True
        except Failure as failure:
            print(f"not ok - {failure}", flush=True)
            return 1
        finally:
            webdriver.stop(show_log=not finished)
        print(f"{len(passed)} end-to-end checks passed")
        return 0


if __name__ == "__main__":
    sys.exit(main())
