#!/usr/bin/env python3
"""End-to-end test of maps, status clips and a field agent's round in the real desktop host.

A customer opens the Parcels tab: the map draws the sandbox's tiles from the one tile origin the
content security policy allows for pictures, and a picture from any other origin is refused. A
status clip the sandbox drew at seed time plays in the web view. Then a field agent signs in,
goes on duty, takes the customer's parcel and collects it with the sender's PIN and her ID.

The program must be built for the sandbox on the given port and for tiles at
http://127.0.0.1:<tile port>/tiles/{z}/{x}/{y}.png; scripts/test-map-field-e2e.sh builds it and
provides the X server and the D-Bus session:
    python3 host/tests/e2e/map_and_field_e2e_test.py <tawindo-desktop> <sandbox port> <tile port>
"""
import http.server
import sys
import tempfile
import threading
import urllib.request
from pathlib import Path

from counter_till_e2e_test import Sandbox, page
from host_e2e_test import (START_PAGE, STEP_TIMEOUT, Failure, WebDriverServer, check,
                           make_environment, wait_for, wait_for_start_page)

CUSTOMER = ("0700000003", "1234")
AGENT = ("0700000004", "1234")
# The consumer's paid parcel offered to the agent, her PIN as sender and her ID number.
OFFERED_PARCEL = "TW-AWP004"
SENDER_PIN = "4333"
SENDER_ID = "31234567"
CLIP = "/media/status/sp-cc-choma.webm"


class TileRelay:
    """A tile server on its own origin that hands out the sandbox's tiles and counts requests."""

    def __init__(self, sandbox_base, port=0):
        self.paths = []
        relay = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 - the standard library's name
                relay.paths.append(self.path)
                try:
                    with urllib.request.urlopen(sandbox_base + self.path, timeout=STEP_TIMEOUT) as t:
                        body = t.read()
                except OSError:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "image/png")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.port = self.server.server_address[1]
        self.origin = f"http://127.0.0.1:{self.port}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# Controls inside one labelled group (a work card), found the way a person names them.
SCOPED = r"""
const group = (name) => document.querySelector(`[role=group][aria-label="${name}"]`);
const fillIn = (scope, name, value) => {
  let input = null;
  for (const label of scope.querySelectorAll('label')) {
    if (norm(label.textContent).startsWith(name)) {
      input = label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector('input');
      if (input) break;
    }
  }
  input = input || scope.querySelector(`[aria-label="${name}"], [placeholder="${name}"]`);
  if (!input) throw new Error('no field ' + name);
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set;
  set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
};
const pressIn = (scope, text) => {
  const b = [...scope.querySelectorAll('button')].find((x) => norm(x.textContent) === text);
  if (!b) throw new Error('no button ' + text);
  b.click();
};
"""


def main():
    binary = str(Path(sys.argv[1]).resolve())
    sandbox_port = int(sys.argv[2])
    tile_port = int(sys.argv[3])
    passed = []
    with tempfile.TemporaryDirectory(prefix="tawindo-map-field-e2e-",
                                     ignore_cleanup_errors=True) as temp:
        root = Path(temp)
        env, _ = make_environment(root)
        sandbox = Sandbox(sandbox_port)
        tiles = TileRelay(sandbox.base, tile_port)
        # Another origin serving the very same picture: only its origin differs.
        stranger = TileRelay(sandbox.base)
        webdriver = WebDriverServer(root, env)
        driver = webdriver.driver

        def step(name, action):
            action()
            passed.append(name)
            print(f"ok - {name}", flush=True)

        def sign_in(phone, pin):
            wait_for_start_page(driver)
            wait_for(lambda: page(driver, "return !!field('PIN')"), "the sign-in view")
            page(driver, "fill('Phone number', arguments[0]); fill('PIN', arguments[1]);"
                         "press('Sign in');", phone, pin)

        try:
            sandbox.ready()
            wait_for(lambda: driver.request("GET", "/status")["ready"], "WebKitWebDriver")
            driver.start(binary, [])

            def map_from_tile_origin():
                sign_in(*CUSTOMER)
                wait_for(lambda: page(driver, "return !!button('Parcels')"), "the consumer app")
                page(driver, "press('Parcels')")
                wait_for(lambda: (lambda n: n if n >= 4 else None)(page(
                    driver, "return [...document.querySelectorAll('img.leaflet-tile-loaded')]"
                            ".filter((t) => t.naturalWidth === 256).length")), "the map's tiles")
                sources = page(driver, "return [...document.querySelectorAll('img.leaflet-tile')]"
                                       ".map((t) => t.src)")
                check(all(s.startswith(tiles.origin + "/tiles/") for s in sources),
                      f"tiles from elsewhere: {sources[:3]}")
                asked = {tiles.origin + p for p in tiles.paths}
                check(set(sources) <= asked, f"tiles not asked of the tile server: {set(sources) - asked}")
                policy = driver.run_async(
                    "const done = arguments[0];"
                    "fetch(location.href).then((r) => done(r.headers.get('content-security-policy')),"
                    " (e) => done('fetch failed: ' + e));")
                images = next((d.strip() for d in (policy or "").split(";")
                               if d.strip().startswith("img-src ")), None)
                api_origin = sandbox.base.removesuffix("/v1")
                check(images == f"img-src 'self' data: blob: {api_origin} {tiles.origin}",
                      f"the pictures' policy: {images!r}")
            step("the customer's parcel map draws the sandbox's tiles from the allowed tile origin",
                 map_from_tile_origin)

            def other_image_origin_refused():
                outcome = driver.run_async(
                    "const [url, done] = arguments; let directive = null;"
                    "document.addEventListener('securitypolicyviolation',"
                    "  (e) => { directive = e.violatedDirective; });"
                    "const img = new Image();"
                    "img.onload = () => done('loaded');"
                    "img.onerror = () => setTimeout(() => done('refused ' + directive), 200);"
                    "img.src = url;", stranger.origin + "/tiles/15/19537/16430.png")
                check(outcome == "refused img-src", f"a picture from another origin: {outcome!r}")
                check(stranger.paths == [], f"the other origin was asked for {stranger.paths}")
            step("a picture from any other origin is refused without a request", other_image_origin_refused)

            def clip_plays():
                answer = driver.run_async(
                    "const [url, done] = arguments;"
                    "const v = document.createElement('video'); v.muted = true; v.src = url;"
                    "document.body.append(v);"
                    "const give = (what) => { v.remove(); done(what); };"
                    "v.onerror = () => give('error ' + (v.error && v.error.code));"
                    "v.ontimeupdate = () => { if (v.currentTime > 0.5)"
                    "  give({ width: v.videoWidth, height: v.videoHeight, duration: v.duration }); };"
                    "v.play().catch((e) => give('play refused: ' + e.name));"
                    "setTimeout(() => give('stuck at ' + v.currentTime + ', state ' + v.readyState), 20000);",
                    sandbox.base + CLIP)
                check(isinstance(answer, dict) and answer["width"] == 360 and
                      answer["height"] == 640 and abs(answer["duration"] - 4) < 0.2,
                      f"the status clip: {answer!r}")
            step("a status clip drawn by the sandbox plays in the web view", clip_plays)

            def clip_plays_in_viewer():
                page(driver, "press('Status')")
                wait_for(lambda: page(driver, "return !!document.querySelector("
                                              "'.consumer-status-tile .consumer-cover video')"),
                         "a clip among the Status tab's tiles")
                page(driver, "document.querySelector('.consumer-status-tile .consumer-cover video')"
                             ".closest('button').click()")
                playing = wait_for(lambda: page(
                    driver, "return [...document.querySelectorAll('[role=dialog] video')]"
                            ".find((v) => v.currentTime > 0.5)?.videoWidth"), "the clip playing in the viewer")
                check(playing == 360, f"the viewer's clip is {playing} pixels wide")
                page(driver, "key('Escape')")
                wait_for(lambda: page(driver, "return !document.querySelector('[role=dialog] video')"),
                         "the viewer to close")
            step("the status viewer opened from the Status tab plays a clip", clip_plays_in_viewer)

            def agent_collects_parcel():
                page(driver, "localStorage.clear(); sessionStorage.clear();")
                driver.go(START_PAGE)
                sign_in(*AGENT)
                wait_for(lambda: page(driver, "return !!document.querySelector("
                                              "'[role=switch][aria-label=\"On duty\"]')"),
                         "the agent's duty switch")
                page(driver, "document.querySelector('[role=switch][aria-label=\"On duty\"]').click()")
                wait_for(lambda: page(driver, "return document.body.innerText.includes("
                                              "'Receiving job offers')"), "going on duty")
                card = f"Parcel {OFFERED_PARCEL}"
                wait_for(lambda: page(driver, SCOPED + "const g = group(arguments[0]);"
                                      "return !!g && !!button('Accept') && g.textContent.length > 0",
                                      card), "the parcel offer")
                page(driver, SCOPED + "pressIn(group(arguments[0]), 'Accept')", card)
                wait_for(lambda: page(driver, SCOPED + "const g = group(arguments[0]);"
                                      "return !!g && !!g.querySelector('button') &&"
                                      "[...g.querySelectorAll('button')].some("
                                      "(b) => norm(b.textContent) === 'Pick up')", card),
                         "the taken parcel's card")
                page(driver, SCOPED + "const g = group(arguments[0]);"
                                      "fillIn(g, 'Number on the National ID', arguments[1]);"
                                      "fillIn(g, 'Custody PIN', arguments[2]);", card, SENDER_ID,
                     SENDER_PIN)
                page(driver, SCOPED + "pressIn(group(arguments[0]), 'Pick up')", card)
                wait_for(lambda: page(driver, SCOPED + "return /Drop-off PIN for .+ — read it out/"
                                      ".test(group(arguments[0])?.textContent || '')", card),
                         "the hub drop-off PIN after the pickup")
            step("a field agent goes on duty, takes the customer's parcel and collects it with her PIN",
                 agent_collects_parcel)
        except Failure as failure:
            print(f"not ok - {failure}", flush=True)
            try:
                print("page text:\n" + page(driver, "return document.body.innerText"), file=sys.stderr)
            except Exception:  # noqa: BLE001 - only a diagnostic
                pass
            return 1
        finally:
            webdriver.stop(show_log=len(passed) < 5)
            tiles.close()
            stranger.close()
            sandbox.stop()
        print(f"{len(passed)} map, clip and field agent end-to-end checks passed")
        return 0


if __name__ == "__main__":
    sys.exit(main())
