#!/usr/bin/python3
"""The web console in a real browser (headless Chromium through chromedriver) against a private server.

A file with a hostile name is dropped while printing is stopped: it shows in the queue as text, is
paused and resumed from the page after signing in with the token, printing is started from the
overview, and the job then shows in the history and on its own page (printed, moved). Actions without the token are
refused. With a third argument, screenshots of the four pages are written into that folder.

    web_console_browser_test.py KELVANE KELVANE_SETTINGS [SCREENSHOT_FOLDER]
"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
from selenium.webdriver.common.by import By

HOSTILE = "<img src=x onerror=alert(1)>.txt"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, condition, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def request(url, data=None, headers=None):
    """(status, headers, body) of one request; errors are answers too."""
    req = urllib.request.Request(url, data=data, headers=headers or {}, method="POST" if data is not None else "GET")
    try:
        with urllib.request.urlopen(req, timeout=10) as answer:
            return answer.status, answer.headers, answer.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read().decode()


def main():
    kelvane, tool = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    root = tempfile.mkdtemp(prefix="kelvane-browser.")
    server = None
    browser = None
    try:
        program, inbox, done = (os.path.join(root, name) for name in ("program", "in", "done"))
        for folder in (program, inbox, done, os.path.join(root, "runtime"), os.path.join(root, "config")):
            os.makedirs(folder)
        os.chmod(os.path.join(root, "runtime"), 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=os.path.join(root, "runtime"),
                   XDG_CONFIG_HOME=os.path.join(root, "config"))
        env.pop("KELVANE_PROGRAM_FOLDER", None)
        port = free_port()
        base = "http://127.0.0.1:%d" % port

        def settings(*args):
            subprocess.run([tool, "--program-folder", program, *args], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        settings("general", "ErrorPath=" + program, "PollSecs=1", "WebPort=%d" % port)
        settings("add", "Web", "Path=" + inbox, "TxtPrinter=KelvanePDF", "TxtMoveDir=" + done)
        log = open(os.path.join(root, "server.log"), "wb")
        server = subprocess.Popen([kelvane, "--program-folder", program], env=env, stdout=log, stderr=log)
        wait_for("the web console", lambda: b"web console on port" in open(os.path.join(root, "server.log"), "rb").read())
        token = open(os.path.join(program, "web-token")).read().strip()
        assert oct(os.stat(os.path.join(program, "web-token")).st_mode & 0o777) == "0o640"

        # Plain HTTP: the policy header, and an action without the token refused.
        status, headers, _ = request(base + "/")
        assert status == 200 and "default-src 'none'" in headers["Content-Security-Policy"], headers
        status, _, body = request(base + "/api/printing", b"stop")
        assert status == 403 and json.loads(body)["ok"] is False, (status, body)
        status, _, body = request(base + "/api/printing", b"stop", {"X-Kelvane-Token": token})
        assert status == 200 and json.loads(body)["printing"] is False, (status, body)

        # Written beside the folder and moved in whole, already old enough: the server may take a file the
        # moment it is closed in its folder.
        staged = os.path.join(root, HOSTILE)
        with open(staged, "w") as f:
            f.write("A page from a hostile name.\n")
        past = time.time() - 10
        os.utime(staged, (past, past))
        os.rename(staged, os.path.join(inbox, HOSTILE))

        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,900"):
            options.add_argument(argument)
        browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

        def queue_cells():
            browser.get(base + "/queue")
            return browser.find_elements(By.CSS_SELECTOR, "td.file")

        def button(text):
            return wait_for("the button " + text,
                            lambda: browser.find_elements(By.XPATH, "//button[text()='%s']" % text))[0]

        def state_is(text):
            try:
                return browser.find_element(By.CSS_SELECTOR, "td.state").text == text
            except (NoSuchElementException, StaleElementReferenceException):
                return False  # the next page is still on its way

        cells = wait_for("the dropped file in the queue", queue_cells)
        assert cells[0].text == HOSTILE, cells[0].text
        assert not browser.find_elements(By.TAG_NAME, "img"), "the file name became an element"
        assert browser.find_element(By.CSS_SELECTOR, "td.state").text == "printing-stopped"
        assert not browser.find_elements(By.CSS_SELECTOR, "form.inline"), "actions offered before signing in"
        if shots:
            browser.save_screenshot(os.path.join(shots, "web-console-queue.png"))

        # A wrong token is refused; the right one signs in and the row can be paused and resumed.
        browser.find_element(By.NAME, "token").send_keys("not-the-token")
        browser.find_element(By.CSS_SELECTOR, "form.signin button").click()
        assert "Refused" in browser.find_element(By.TAG_NAME, "h1").text
        browser.get(base + "/queue")
        browser.find_element(By.NAME, "token").send_keys(token)
        browser.find_element(By.CSS_SELECTOR, "form.signin button").click()
        # Each click posts a form and the answer is a new page: found once it has loaded, not before.
        button("Pause").click()
        wait_for("the row paused", lambda: state_is("paused"))
        rows = json.loads(request(base + "/api/queue")[2])["rows"]
        assert rows[0]["status"] == "Paused" and rows[0]["name"] == HOSTILE, rows
        button("Resume").click()
        wait_for("the row resumed", lambda: state_is("printing-stopped"))

        browser.get(base + "/")
        browser.find_element(By.XPATH, "//button[text()='Start printing']").click()
        wait_for("the file printed and moved", lambda: os.listdir(done))

        def history_cells():
            browser.get(base + "/history")
            return browser.find_elements(By.CSS_SELECTOR, "td.file")

        cells = wait_for("the job in the history", history_cells)
        assert cells[0].text == HOSTILE, cells[0].text
        if shots:
            browser.save_screenshot(os.path.join(shots, "web-console-history.png"))
        browser.find_element(By.CSS_SELECTOR, "tbody a").click()
        assert browser.find_element(By.CSS_SELECTOR, "dd.file").text == HOSTILE
        assert browser.find_element(By.CSS_SELECTOR, "dd.outcome").text == "printed"
        assert browser.find_element(By.CSS_SELECTOR, "dd.disposition").text == "moved"
        assert not browser.find_elements(By.TAG_NAME, "img")

        metrics = request(base + "/metrics")[2]
        assert 'kelvane_jobs_total{outcome="printed",type="TXT",setting="Web"} 1' in metrics, metrics
        if shots:
            browser.get(base + "/")
            browser.save_screenshot(os.path.join(shots, "web-console-overview.png"))
            browser.get(base + "/errors")
            browser.save_screenshot(os.path.join(shots, "web-console-errors.png"))
        # A normal stop ends with exit status 0; the sanitizer build reports leaks at exit, in the log only.
        server.terminate()
        status = server.wait(30)
        server = None
        log.close()
        output = open(os.path.join(root, "server.log"), "rb").read().decode(errors="replace")
        report = [line for line in output.splitlines()
                  if re.match(r"==\d+==ERROR: ", line) or ": runtime error: " in line]
        assert status == 0 and not report, "the server ended with exit status %d\n%s" % (status, output[-4000:])
        print("web console browser test: ok")
        return 0
    finally:
        if browser:
            browser.quit()
        if server:
            server.terminate()
            server.wait(30)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
