#!/usr/bin/env python3
"""The real client on an X display buys a point pack: sign in, open billing
from the workbench's points button, buy the 100-point pack, read the WeChat
Pay QR code off a screenshot of the window with zbarimg, let the stand-in
report the order paid, see the points granted, and go back to the workbench.
"""

import json
import os
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_desktop import (billing_positions, first_run_notice_has_focus, launch_shows_sign_in,  # noqa: E402
                         sign_in_with_sms_code, workbench_is_shown, workbench_positions)

# The billing page's "购买" button of the first pack (100 积分), in page
# coordinates of the 1360 x 860 page: the column is 864 wide and centred.
PACK_BUY_BUTTON = (387, 686)


def service_points(d):
    """The account's points as the stand-in reports them to the client's session."""
    with open(d.session_file, encoding="utf-8") as session:
        token = json.load(session)["token"]
    request = urllib.request.Request(d.service_root + "/me", headers={"Authorization": "Bearer " + token})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.load(reply)["user"]["points"]


def count(d, method, path):
    return len([r for r in d.requests() if r["method"] == method and r["path"] == path])


def open_billing_from_points_button(d):
    _, _, _, width, _ = d.main_window()
    d.click_page(*workbench_positions(width)["pointsButton"])
    d.wait_log("native_billing_show")
    d.wait_window_size("billing")
    d.wait_request("GET", "/mavelo-api/billing/summary")
    d.shot("billing-01-page")


def buy_pack_and_pay_by_qr(d):
    points_before = service_points(d)
    accounts_before = count(d, "GET", "/mavelo-api/me")
    d.click_page(*PACK_BUY_BUTTON)
    created = d.wait_request("POST", "/mavelo-api/orders")
    body = json.loads(created["body"])
    check(body == {"type": "package", "itemKey": "pkg-100", "paymentProvider": "wechat"}, "order body: " + created["body"])

    # The code on the screen is what a phone reads: the order's payment link.
    shot = d.shot("billing-02-payment-sheet", d.main_window()[0])
    decoded = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sbinary", shot], capture_output=True, text=True)
    link = decoded.stdout.strip()
    check(link.startswith("weixin://wxpay/bizpayurl?pr=standin-SO"), "QR code reads %r" % link)
    order_id = link.rsplit("-", 1)[1]

    # The stand-in answers NOTPAY, USERPAYING, then paid; the page then asks
    # for the account and the history again and the points have been granted.
    status_path = "/mavelo-api/orders/%s/status" % order_id
    d.wait_for(lambda: count(d, "GET", status_path) >= 3, "three status polls of " + order_id)
    d.wait_for(lambda: count(d, "GET", "/mavelo-api/me") > accounts_before, "the account asked for again")
    check(service_points(d) == points_before + 100, "the pack did not grant 100 points")
    time.sleep(2.5)  # the sheet closes 1.7 s after the payment
    polls = count(d, "GET", status_path)
    time.sleep(4)
    check(count(d, "GET", status_path) == polls, "the order is still polled after it was paid")
    d.shot("billing-03-paid")


def back_to_workbench(d):
    _, _, _, width, _ = d.main_window()
    after = d.wait_log("native_billing_show")
    d.click_page(*billing_positions(width)["backButton"])
    d.wait_log("native_workbench_show", after=after)
    d.wait_window_size("native-workbench")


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
