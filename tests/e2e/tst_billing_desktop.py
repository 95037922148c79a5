#!/usr/bin/env python3
"""The real client on an X display buys a point pack: sign in, open billing
from the workbench's points button, buy the 100-point pack, read the WeChat
Pay QR code off the screen with zbarimg, let the stand-in report the order
paid, read the points the page then shows (tesseract), see the polling stop,
and go back to the workbench.
"""

import json
import os
import re
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_desktop import (BACK_BUTTON, first_run_notice_has_focus, launch_shows_sign_in,  # noqa: E402
                         open_billing, sign_in_with_sms_code, workbench_is_shown)

# The billing page's packs stand in a row, each with its "购买" button: the
# first is the 100-point pack.
BUY_BUTTON = "购买"
# The number of "剩余积分" in the status band (x, y, w, h).
POINTS_VALUE = (372, 112, 76, 44)
# The payment sheet's status polling interval, in seconds of the client's clock.
POLL_INTERVAL = 3


def service_points(d):
    """The account's points as the stand-in has them."""
    with open(d.session_file, encoding="utf-8") as session:
        token = json.load(session)["token"]
    request = urllib.request.Request(d.service_root + "/me", headers={"Authorization": "Bearer " + token})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.load(reply)["user"]["points"]


def count(d, method, path):
    return len([r for r in d.requests() if r["method"] == method and r["path"] == path])


def shown_points(d, picture=None):
    """The points the page shows in its status band."""
    return d.read_number(picture or d.grab(), POINTS_VALUE)


def payment_link_on_screen(d, picture):
    """What zbarimg reads off the screen: the payment sheet's QR code, or ""."""
    path = picture.save(os.path.join(d.home, "qr-probe.png"))
    decoded = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sbinary", path], capture_output=True, text=True)
    return decoded.stdout.strip()


def open_billing_from_points_button(d):
    open_billing(d)
    d.wait_request("GET", "/mavelo-api/billing/summary")
    # The page reads what the account holds (the reader is checked against it).
    points = service_points(d)
    d.wait_for(lambda: shown_points(d) == points, "the page to show the account's %d points" % points)
    d.shot("billing-01-page")


def buy_pack_and_pay_by_qr(d):
    points_before = shown_points(d)
    accounts_before = count(d, "GET", "/mavelo-api/me")
    d.click_control(BUY_BUTTON, "push button", index=0)
    created = d.wait_request("POST", "/mavelo-api/orders")
    body = json.loads(created["body"])
    check(body == {"type": "package", "itemKey": "pkg-100", "paymentProvider": "wechat"}, "order body: " + created["body"])

    # The code on the screen is what a phone reads: the order's payment link.
    # The sheet stands until the third status poll is answered "paid", some
    # three poll intervals of the client's clock, less than a look at the
    # screen takes on a busy machine: the client is held from its first poll
    # (the sheet up by then) while the code is read.
    d.wait_for(lambda: [r for r in d.requests() if r["method"] == "GET" and
                        re.fullmatch(r"/mavelo-api/orders/[^/]+/status", r["path"])], "the first status poll")
    with d.client_held():
        link = d.wait_for(lambda: payment_link_on_screen(d, d.grab()), "a QR code on the screen")
        d.shot("billing-02-payment-sheet")
    check(link.startswith("weixin://wxpay/bizpayurl?pr=standin-SO"), "QR code reads %r" % link)
    order_id = link.rsplit("-", 1)[1]

    # The stand-in answers NOTPAY, USERPAYING, then paid; the page then asks
    # for the account again and shows the points granted.
    status_path = "/mavelo-api/orders/%s/status" % order_id
    d.wait_for(lambda: count(d, "GET", status_path) >= 3, "three status polls of " + order_id)
    paid_seen = time.monotonic()
    d.wait_for(lambda: count(d, "GET", "/mavelo-api/me") > accounts_before, "the account asked for again")
    d.wait_for(lambda: not payment_link_on_screen(d, d.grab()), "the payment sheet to close")
    d.wait_for(lambda: shown_points(d) == points_before + 100, "the page to show 100 more points")
    d.shot("billing-03-paid")
    # The client polls every 3 s of its clock: by two intervals after the
    # paid answer a poll still going would have come.
    polls = count(d, "GET", status_path)
    d.wait_for(lambda: time.monotonic() >= paid_seen + 2 * POLL_INTERVAL, "two poll intervals after the payment")
    check(count(d, "GET", status_path) == polls == 3, "the order is still polled after it was paid")


def back_to_workbench(d):
    after = d.wait_log("native_billing_show")
    billing = d.settled()
    d.click_control(BACK_BUTTON, "push button", expect="page")
    d.wait_log("native_workbench_show", after=after)
    d.wait_window_size("native-workbench")
    d.wait_changed(billing, what="the workbench back on the screen")


STEPS = [
    launch_shows_sign_in,
    first_run_notice_has_focus,
    sign_in_with_sms_code,
    workbench_is_shown,
    open_billing_from_points_button,
    buy_pack_and_pay_by_qr,
    back_to_workbench,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
