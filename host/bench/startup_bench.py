#!/usr/bin/env python3
"""Start-up time and memory of the desktop host against `chromium --app=` on the same client files.

For each run: the time from starting the process to the start page's load event, and the memory
of the whole process tree once the page has loaded (proportional set size, so pages shared
between the processes count once). Prints figures; asserts nothing.

    python3 host/bench/startup_bench.py [--runs 5] [--host host/build/tawindo-desktop] [--dist client/dist]

Without a display it runs itself under Xvfb in a private D-Bus session.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
LOAD_TIME = ("(() => { const n = performance.getEntriesByType('navigation')[0];"
             " return n && n.loadEventEnd > 0 ? performance.timeOrigin + n.loadEventEnd : 0; })()")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(predicate, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = predicate()
            if value:
                return value
        except Exception:  # noqa: BLE001 - still starting
            pass
        time.sleep(0.05)
    raise TimeoutError("gave up waiting")


def tree_pss_kib(root_pid):
    """Proportional set size of a process and all its descendants, in KiB."""
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry.name))
            except OSError:
                pass
    total, stack = 0, [root_pid]
    while stack:
        pid = stack.pop()
        stack.extend(children.get(pid, []))
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class WebDriver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=60) as answer:
            return json.loads(answer.read() or b"{}").get("value")


def measure_host(binary, env):
    """The host, driven by WebKitWebDriver only to read the page's clock afterwards."""
    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    web = WebDriver(port)
    try:
        wait_for(lambda: web.call("GET", "/status")["ready"])
        started = time.time() * 1000
        session = web.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": ["--automation"]}}}})["sessionId"]
        loaded = wait_for(lambda: web.call("POST", f"/session/{session}/execute/sync",
                                           {"script": f"return {LOAD_TIME}", "args": []}))
        time.sleep(1)
        host_pid = wait_for(lambda: int(subprocess.run(
            ["pgrep", "-n", "-f", binary], capture_output=True, text=True).stdout.split()[0]))
        memory = tree_pss_kib(host_pid)
        web.call("DELETE", f"/session/{session}")
        return loaded - started, memory
    finally:
        stop(driver)


def devtools_evaluate(port, expression):
    """Runtime.evaluate over the DevTools WebSocket, with a minimal client of our own."""
    targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json", timeout=5))
    page = next(t for t in targets if t["type"] == "page")
    path = page["webSocketDebuggerUrl"].split(f":{port}", 1)[1]
    with socket.create_connection(("127.0.0.1", port), timeout=10) as sock:
        key = base64.b64encode(os.urandom(16)).decode()
        sock.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                      f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                      "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        response = b""
        while b"\r\n\r\n" not in response:
            response += sock.recv(4096)
        buffered = response.split(b"\r\n\r\n", 1)[1]
        message = json.dumps({"id": 1, "method": "Runtime.evaluate",
                              "params": {"expression": expression, "returnByValue": True}}).encode()
        mask = os.urandom(4)
        header = bytes([0x81]) + (bytes([0x80 | len(message)]) if len(message) < 126
                                  else bytes([0x80 | 126]) + len(message).to_bytes(2, "big"))
        sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(message)))

        def read(count):
            nonlocal buffered
            while len(buffered) < count:
                buffered += sock.recv(65536)
            data, buffered = buffered[:count], buffered[count:]
            return data

        while True:
            first, second = read(2)
            length = second & 0x7F
            if length == 126:
                length = int.from_bytes(read(2), "big")
            elif length == 127:
                length = int.from_bytes(read(8), "big")
            payload = read(length)
            if first & 0x0F == 1:
                answer = json.loads(payload)
                if answer.get("id") == 1:
                    return answer["result"]["result"].get("value")


def measure_chromium(url, env, profile):
    shutil.rmtree(profile, ignore_errors=True)
    started = time.time() * 1000
    process = subprocess.Popen(
        ["chromium", f"--app={url}", f"--user-data-dir={profile}", "--remote-debugging-port=0",
         "--no-first-run", "--no-default-browser-check", "--disable-gpu", "--no-sandbox",
         "--window-size=1280,860"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port = wait_for(lambda: int((profile / "DevToolsActivePort").read_text().split()[0]))
        loaded = wait_for(lambda: devtools_evaluate(port, LOAD_TIME))
        time.sleep(1)
        return loaded - started, tree_pss_kib(process.pid)
    finally:
        stop(process)


def summary(name, results):
    times = [t for t, _ in results]
    memory = [m / 1024 for _, m in results]
    print(f"{name:<10} start to load: median {statistics.median(times):7.0f} ms "
          f"(min {min(times):.0f}, max {max(times):.0f});  memory after load: median "
          f"{statistics.median(memory):6.1f} MiB (min {min(memory):.1f}, max {max(memory):.1f})")
    return statistics.median(times), statistics.median(memory)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--host", default=str(REPO / "host/build/tawindo-desktop"))
    parser.add_argument("--dist", default=str(REPO / "client/dist"))
    args = parser.parse_args()

    if not os.environ.get("DISPLAY") and not os.environ.get("TAWINDO_BENCH_INNER"):
        env = dict(os.environ, TAWINDO_BENCH_INNER="1", GTK_A11Y="none")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        sys.exit(subprocess.call(["dbus-run-session", "--", "xvfb-run", "--auto-servernum",
                                  "--server-args=-screen 0 1600x1000x24 -nolisten tcp",
                                  sys.executable, *sys.argv], env=env))

    with tempfile.TemporaryDirectory(prefix="tawindo-bench-") as temp:
        root = Path(temp)
        env = dict(os.environ, HOME=str(root), XDG_DATA_HOME=str(root / "data"),
                   XDG_CONFIG_HOME=str(root / "config"), XDG_CACHE_HOME=str(root / "cache"))
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *_):
                pass

        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Quiet, directory=args.dist))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html"

        host = [measure_host(str(Path(args.host).resolve()), env) for _ in range(args.runs)]
        chromium = [measure_chromium(url, env, root / "chromium") for _ in range(args.runs)]
        server.shutdown()

    print(f"{args.runs} runs each, same client files ({args.dist})")
    host_time, host_memory = summary("host", host)
    chromium_time, chromium_memory = summary("chromium", chromium)
    print(f"ratio host/chromium: start to load {host_time / chromium_time:.2f}, "
          f"memory {host_memory / chromium_memory:.2f}")
    print("(the host's time includes WebKitWebDriver attaching, which reads the page's clock)")


if __name__ == "__main__":
    main()
