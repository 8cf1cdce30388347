#!/usr/bin/python3
"""The web pages in a real browser: headless Chromium, driven by Selenium,
fills a calculator's form, submits it, reads the results, follows a table's
CSV link, goes back, and takes screenshots at laptop and phone widths that
must not be blank; the browser's console must stay free of errors.

Usage: serve_browser_test.py QUILLO CHROMIUM CHROMEDRIVER
The server runs on a free loopback port and is stopped with SIGTERM, after
which it must end with status 0."""

import re
import signal
import struct
import subprocess
import sys
import tempfile
import urllib.request
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def distinct_pixels(png):
    """The number of different RGB(A) pixel values of a PNG (8 bits per
    channel, as Chromium writes screenshots), from its decoded rows."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is no PNG")
    at, idat, width, height, channels = 8, b"", 0, 0, 4
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        data = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", data[:10])
            channels = {2: 3, 6: 4}.get(colour, 0)
            if depth != 8 or channels == 0:
                return 2  # another layout: counted as not blank
        elif kind == b"IDAT":
            idat += data
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    seen = set()
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        for x in range(0, stride, channels * 7):  # every seventh pixel is plenty
            seen.add(bytes(row[x:x + 3]))
        previous = row
    return len(seen)


def screenshot(driver, width, name):
    driver.set_window_size(width, 900)
    png = driver.get_screenshot_as_png()
    colours = distinct_pixels(png)
    if colours < 8:
        fail("the screenshot at %d px (%s) is blank: %d colours" % (width, name, colours))
    overflow = driver.execute_script("return document.documentElement.scrollWidth - window.innerWidth")
    if overflow > 1:
        fail("the page at %d px is %d px wider than the window" % (width, overflow))


def main():
    quillo, chromium, chromedriver = sys.argv[1:4]
    server = subprocess.Popen([quillo, "serve", "--port", "0"], stdout=subprocess.PIPE, text=True)
    try:
        line = server.stdout.readline()
        found = re.match(r"Serving on (http://127\.0\.0\.1:\d+/)$", line.strip())
        if not found:
            fail("no address printed: %r" % line)
        base = found.group(1)
        with tempfile.TemporaryDirectory() as profile, tempfile.TemporaryDirectory() as downloads:
            options = Options()
            options.binary_location = chromium
            for arg in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                        "--disable-background-networking", "--disable-component-update", "--disable-default-apps",
                        "--disable-extensions", "--disable-sync", "--no-first-run", "--no-default-browser-check",
                        "--user-data-dir=" + profile, "--window-size=1280,900"]:
                options.add_argument(arg)
            options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                      "download.prompt_for_download": False})
            options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
            driver = webdriver.Chrome(service=Service(chromedriver), options=options)
            try:
                run(driver, base)
            finally:
                driver.quit()
    finally:
        server.send_signal(signal.SIGTERM)
        status = server.wait(timeout=20)
    if status != 0:
        fail("the server ended with status %d after SIGTERM" % status)
    print("PASS")


def run(driver, base):
    driver.set_page_load_timeout(30)
    wait = WebDriverWait(driver, 20)
    driver.get(base)
    driver.find_element(By.CSS_SELECTOR, 'a[href="/calc/hydraulic-functions-of-pressure-head"]').click()
    wait.until(lambda d: d.current_url.endswith("/calc/hydraulic-functions-of-pressure-head"))
    screenshot(driver, 1280, "form")

    # The script hides the inputs of the cases not chosen: the table's
    # limits until head_table is 1, the typed soil while a class is chosen.
    top = driver.find_element(By.ID, "in-top")
    if top.is_displayed():
        fail("top is shown although head_table is 0")
    heads = driver.find_element(By.ID, "in-heads")
    heads.clear()
    heads.send_keys("-10 -100 -1000")
    table = driver.find_element(By.ID, "in-head_table")
    table.clear()
    table.send_keys("1")
    if not top.is_displayed():
        fail("top stays hidden although head_table is 1")
    top.clear()
    top.send_keys("-1")
    bottom = driver.find_element(By.ID, "in-bottom")
    bottom.clear()
    bottom.send_keys("-1001")
    Select(driver.find_element(By.ID, "in-soil.texture_class")).select_by_value("11")
    if driver.find_element(By.ID, "in-soil.thr").is_displayed():
        fail("the typed soil is shown although a texture class is chosen")
    form_url = driver.current_url
    driver.find_element(By.CSS_SELECTOR, "form.inputs button[type=submit]").click()
    wait.until(lambda d: "?" in d.current_url)
    url = driver.current_url
    for part in ["heads=-10+-100+-1000", "head_table=1", "soil.texture_class=11"]:
        if part not in url:
            fail("the result's address lacks %s: %s" % (part, url))

    # The results: a table of the typed points with their charts.
    headings = [h.text for h in driver.find_elements(By.CSS_SELECTOR, "section.table h3")]
    if "Hydraulic functions at the typed points" not in headings:
        fail("no table of the typed points: %r" % headings)
    if len(driver.find_elements(By.CSS_SELECTOR, "section.table svg")) < 2:
        fail("no charts")
    if len(driver.find_elements(By.CSS_SELECTOR, ".curves svg")) != 2:
        fail("no curves of the soil")
    driver.find_element(By.CSS_SELECTOR, "section.table details summary").click()
    first = driver.find_element(By.CSS_SELECTOR, "section.table table.rows tbody tr").text.split()
    if len(first) != 7 or first[0] != "-10":
        fail("the first row reads %r" % first)
    screenshot(driver, 1280, "result")
    screenshot(driver, 390, "result")
    driver.set_window_size(1280, 900)

    # The CSV of the table, every digit: follow the link, then go back.
    link = driver.find_element(By.CSS_SELECTOR, "a.csv")
    href = link.get_attribute("href")
    with urllib.request.urlopen(href) as reply:
        csv = reply.read().decode()
    if not csv.startswith("h (cm),theta (cm3/cm3),Se (-),C (1/cm),Kr (-),K (cm/d),D (cm2/d)\n-10,"):
        fail("the CSV starts %r" % csv[:120])
    if len(csv.splitlines()) != 4:
        fail("the CSV has %d lines" % len(csv.splitlines()))
    driver.get(href)
    driver.back()
    wait.until(lambda d: d.current_url in (url, form_url))
    if driver.current_url == url:
        driver.back()
    wait.until(lambda d: d.current_url == form_url)
    driver.find_element(By.ID, "in-heads")

    problems = [entry for entry in driver.get_log("browser") if entry.get("level") == "SEVERE"]
    if problems:
        fail("console errors: %r" % problems)


if __name__ == "__main__":
    main()
