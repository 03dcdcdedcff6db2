#!/usr/bin/env python3
"""End-to-end test of the client's links inside the real desktop host.

The host hands links to the page; these checks follow them into the client: a link the program
starts with and a link handed over by a second start both land in the client's link router (the
stored shared link), and a click on an outside link in the page reaches the desktop's default
handler while the page stays where it is.

Run inside an X server and a private D-Bus session, with a host binary that embeds the client:
    python3 host/tests/e2e/client_links_e2e_test.py <tawindo-desktop>
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from host_e2e_test import (START_PAGE, STEP_TIMEOUT, Failure, WebDriverServer, check,
                           make_environment, wait_for, wait_for_start_page)

OUTSIDE_URL = "https://shop.example.test/terms?from=links-e2e"


def shared_link(driver):
    text = driver.run("return sessionStorage.getItem('tw_shared_link')")
    return json.loads(text) if text else None


def wait_for_client(driver):
    wait_for_start_page(driver)
    # The client has started once it has drawn into its root.
    wait_for(lambda: driver.run("return document.querySelector('#root')?.childElementCount > 0"),
             "the client's first view")


def main():
    binary = str(Path(sys.argv[1]).resolve())
    # The program may still be writing its shader cache while the folder goes.
    with tempfile.TemporaryDirectory(prefix="tawindo-links-e2e-",
                                     ignore_cleanup_errors=True) as temp:
        root = Path(temp)
        env, opened = make_environment(root)
        webdriver = WebDriverServer(root, env)
        driver = webdriver.driver
        passed = []

        def step(name, action):
            action()
            passed.append(name)
            print(f"ok - {name}", flush=True)

        try:
            wait_for(lambda: driver.request("GET", "/status")["ready"], "WebKitWebDriver")
            driver.start(binary, ["tawindo://open?stay=stay-0042&ref=friend1"])

            def start_link_routed():
                wait_for_client(driver)
                link = wait_for(lambda: shared_link(driver), "the stored shared link")
                check(link == {"kind": "stay", "id": "stay-0042"}, f"stored shared link: {link}")
                code = driver.run("return sessionStorage.getItem('tw_shared_ref')")
                check(code == "FRIEND1", f"stored referral code: {code!r}")
            step("the link the program starts with reaches the client's link router",
                 start_link_routed)

            def second_start_routed():
                second = subprocess.run([binary, "tawindo://open?deal=abc123"], env=env,
                                        timeout=STEP_TIMEOUT, capture_output=True, text=True)
                check(second.returncode == 0,
                      f"the second copy ended with {second.returncode}: {second.stderr}")
                link = wait_for(
                    lambda: (lambda l: l if l and l.get("kind") == "deal" else None)(
                        shared_link(driver)),
                    "the handed-over shared link")
                check(link == {"kind": "deal", "id": "abc123"}, f"stored shared link: {link}")
            step("a second start with a link reaches the client's link router", second_start_routed)

            def outside_click():
                # WebKitWebDriver cannot click inside the host's window, so the page gets the
                # click a person's mouse would give it. dispatchEvent answers false when a
                # handler cancelled the click: the client's interception, not the host's
                # navigation guard, sent the address on.
                went_on = driver.run(
                    "window.__stay = 'here';"
                    "const a = document.createElement('a');"
                    "a.href = arguments[0]; a.textContent = 'Terms';"
                    "document.body.append(a);"
                    "return a.dispatchEvent(new MouseEvent('click',"
                    " {bubbles: true, cancelable: true, button: 0}));", OUTSIDE_URL)
                check(went_on is False, "the client did not take the outside link")
                wait_for(lambda: opened.exists() and OUTSIDE_URL in opened.read_text(),
                         "the default handler")
                check(driver.url() == START_PAGE, f"the page left: {driver.url()}")
                check(driver.run("return window.__stay") == "here", "the page was loaded again")
            step("a click on an outside link reaches the default handler", outside_click)
        except Failure as failure:
            print(f"not ok - {failure}", flush=True)
            return 1
        finally:
            webdriver.stop(show_log=len(passed) < 3)
        print(f"{len(passed)} client link end-to-end checks passed")
        return 0


if __name__ == "__main__":
    sys.exit(main())
