#!/usr/bin/env python3
"""Start-up time and memory of the desktop host against `chromium --app=` on the same client files.

For each run, in fresh data and cache folders: the time from starting the process to the start
page's load event, and the memory of each process of its tree once the program has settled after
the load (proportional set size, so pages shared between the processes count once), grouped by
role (UI, web, network, GPU, sandbox helpers). Both programs run as people run them: with the
desktop's accessibility bus, which the host's toolkit joins. Run it with no other copy of
either program open (a browser test, another window): pages it shares with them would count
only in part, and it warns when it finds one. The host is measured without WebKitWebDriver: with
TAWINDO_REPORT_LOAD=1 it prints the wall-clock time of its first finished load on standard
output. Runs alternate between the two programs so a drift of the machine touches both. Prints
figures; asserts nothing.

    python3 host/bench/startup_bench.py [--runs 5] [--host host/build/tawindo-desktop] [--dist client/dist]
                                        [--host-env NAME=VALUE ...]

Without a display it runs itself under Xvfb in a private D-Bus session.
"""
import argparse
import base64
import functools
import http.server
import json
import os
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


def process_tree(root_pid):
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry.name))
            except OSError:
                pass
    found, stack = [], [root_pid]
    while stack:
        pid = stack.pop()
        found.append(pid)
        stack.extend(children.get(pid, []))
    return found


def role_of(pid):
    """A process's part in either program, from its command line."""
    try:
        command = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
    except OSError:
        return None
    name = Path(command[0].decode(errors="replace")).name
    flags = b" ".join(command).decode(errors="replace")
    if name in ("bwrap", "xdg-dbus-proxy"):
        return "sandbox"
    if name == "WebKitWebProcess" or "--type=renderer" in flags:
        return "web"
    if name == "WebKitNetworkProcess" or "--utility-sub-type=network" in flags:
        return "network"
    if "--type=gpu-process" in flags:
        return "gpu"
    if "--type=zygote" in flags or "--type=utility" in flags or "crashpad" in flags:
        return "helpers"
    return "ui"


def memory_by_role(root_pid):
    """Proportional set size in KiB of each role of a process tree."""
    roles = {}
    for pid in process_tree(root_pid):
        role = role_of(pid)
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:") and role:
                    roles[role] = roles.get(role, 0) + int(line.split()[1])
        except OSError:
            pass
    return roles


# Programs whose libraries either measured program maps too: a copy of one running beside the
# measured program shares those pages, and proportional set sizes then read low (a chromium
# window left open elsewhere took a third off chromium's figure).
SHARING = ("chromium", "chrome", "WebKitWebProcess", "WebKitNetworkProcess", "WebKitGPUProcess",
           "tawindo-desktop", "MiniBrowser", "epiphany")


def others_sharing(root_pid):
    """Processes of the programs above that are not the measured program's own."""
    own = set(process_tree(root_pid))
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) in own:
            continue
        try:
            command = (entry / "cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        if Path(command).name in SHARING:
            found.append(f"{entry.name} {Path(command).name}")
    return found


def settled_memory(root_pid, most=10.0):
    """Memory by role once the program has settled after its load: sampled every half second
    until the whole changes by less than 1 MiB between two samples (at most `most` seconds), so
    neither program is caught half-way through the work it does after a page has loaded."""
    last = memory_by_role(root_pid)
    deadline = time.monotonic() + most
    while time.monotonic() < deadline:
        time.sleep(0.5)
        now = memory_by_role(root_pid)
        if abs(sum(now.values()) - sum(last.values())) < 1024:
            break
        last = now
    else:
        now = last
    sharing = others_sharing(root_pid)
    if sharing:
        print(f"warning: other copies were running while this was measured ({', '.join(sharing)}); "
              "shared pages make its memory read low", file=sys.stderr)
    return now


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def fresh_env(base, root):
    """Fresh home, data, config and cache folders, so no run finds a warm cache (shaders, HTTP)."""
    for folder in ("data", "config", "cache"):
        (root / folder).mkdir(parents=True)
    return dict(base, HOME=str(root), XDG_DATA_HOME=str(root / "data"),
                XDG_CONFIG_HOME=str(root / "config"), XDG_CACHE_HOME=str(root / "cache"))


def measure_host(binary, env):
    """The host alone: it reports the time of its first finished load, and is ended by its id."""
    started = time.time() * 1000
    process = subprocess.Popen([binary], env=dict(env, TAWINDO_REPORT_LOAD="1"),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = process.stdout.readline()
        if not line.startswith("tawindo: loaded "):
            raise RuntimeError(f"the host did not report its load: {line!r}")
        loaded = float(line.split()[2])
        time.sleep(1)
        return loaded - started, settled_memory(process.pid)
    finally:
        stop(process)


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
    started = time.time() * 1000
    process = subprocess.Popen(
        ["chromium", f"--app={url}", f"--user-data-dir={profile}", "--remote-debugging-port=0",
         "--no-first-run", "--no-default-browser-check", "--disable-gpu", "--no-sandbox",
         # No keyring: without a desktop it would wait on a password prompt that cannot show.
         "--password-store=basic",
         "--window-size=1280,860"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port = wait_for(lambda: int((profile / "DevToolsActivePort").read_text().split()[0]))
        loaded = wait_for(lambda: devtools_evaluate(port, LOAD_TIME))
        time.sleep(1)
        return loaded - started, settled_memory(process.pid)
    finally:
        stop(process)


def summary(name, results):
    times = [t for t, _ in results]
    totals = [sum(m.values()) / 1024 for _, m in results]
    print(f"{name:<10} start to load: median {statistics.median(times):7.0f} ms "
          f"(min {min(times):.0f}, max {max(times):.0f});  memory after load: median "
          f"{statistics.median(totals):6.1f} MiB (min {min(totals):.1f}, max {max(totals):.1f})")
    roles = sorted({role for _, m in results for role in m})
    print(" " * 11 + "per process, median MiB: " + ", ".join(
        f"{role} {statistics.median([m.get(role, 0) / 1024 for _, m in results]):.1f}"
        for role in roles))
    return statistics.median(times), statistics.median(totals)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--host", default=str(REPO / "host/build/tawindo-desktop"))
    parser.add_argument("--dist", default=str(REPO / "client/dist"))
    parser.add_argument("--host-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment setting for the host only (e.g. TAWINDO_GRAPHICS=full)")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY") and not os.environ.get("TAWINDO_BENCH_INNER"):
        env = dict(os.environ, TAWINDO_BENCH_INNER="1")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        sys.exit(subprocess.call(["dbus-run-session", "--", "xvfb-run", "--auto-servernum",
                                  "--server-args=-screen 0 1600x1000x24 -nolisten tcp",
                                  sys.executable, *sys.argv], env=env))

    # Helper processes of either program may still write their caches as it ends.
    with tempfile.TemporaryDirectory(prefix="tawindo-bench-", ignore_cleanup_errors=True) as temp:
        root = Path(temp)
        base = dict(os.environ)
        host_env = dict(item.split("=", 1) for item in args.host_env)

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *_):
                pass

        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Quiet, directory=args.dist))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html"

        binary = str(Path(args.host).resolve())
        host, chromium = [], []
        # A folder of its own for every run: a stopped program's helpers may still be writing.
        for run in range(args.runs):
            host.append(measure_host(binary, dict(fresh_env(base, root / f"host-{run}"), **host_env)))
            env = fresh_env(base, root / f"chromium-{run}")
            chromium.append(measure_chromium(url, env, root / f"chromium-{run}" / "profile"))
        server.shutdown()

    load = os.getloadavg()
    print(f"{args.runs} runs each, alternating, fresh folders each run, same client files ({args.dist});"
          f" load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}"
          + (f"; host settings {' '.join(args.host_env)}" if args.host_env else ""))
    host_time, host_memory = summary("host", host)
    chromium_time, chromium_memory = summary("chromium", chromium)
    print(f"ratio host/chromium: start to load {host_time / chromium_time:.2f}, "
          f"memory {host_memory / chromium_memory:.2f}")


if __name__ == "__main__":
    main()
