#!/usr/bin/env python3
"""The workbench's tools on an X display: after signing in, each row of the
left rail opens its tool, whose centre and right columns come on screen
(one screenshot per tool, <shots>/tool-<key>.png).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_desktop import first_run_notice_has_focus, launch_shows_sign_in, sign_in_with_sms_code  # noqa: E402

# Rows of the left rail, in page coordinates (the rail is anchored top left).
RAIL_X = 60
RAIL_ROWS = [("main", 206), ("sku", 254), ("detail", 302), ("video", 350), ("copy", 398), ("poster", 446)]


def workbench_is_up(d):
    d.wait_log("native_workbench_show")
    d.wait_window_size("native-workbench")


def each_tool_opens(d):
    shots = {}
    for key, y in RAIL_ROWS:
        d.click_page(RAIL_X, y)
        path = d.shot("tool-" + key, window="root")
        shots[key] = path
    # Every tool draws its own columns: no two screenshots are the same.
    sizes = {key: os.path.getsize(path) for key, path in shots.items()}
    check(len(set(sizes.values())) == len(sizes), "two tools look the same: %r" % sizes)


def quit_client(d):
    d.quit_client()


STEPS = [
    launch_shows_sign_in,
    first_run_notice_has_focus,
    sign_in_with_sms_code,
    workbench_is_up,
    each_tool_opens,
    quit_client,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
