#!/usr/bin/env python3
"""The workbench's tools on an X display: after signing in, each row of the
left rail opens its tool, whose centre and right columns come on screen
(one screenshot per tool, <shots>/tool-<key>.png). The pages' scripts run
interpreted all the while: no binding is compiled to machine code however
often it runs.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_desktop import first_run_notice_has_focus, launch_shows_sign_in, sign_in_with_sms_code  # noqa: E402

# Rows of the left rail, in page coordinates (the rail is anchored top left):
# a row is looked at in its left padding, which is tinted while the row is
# picked. The main-image tool is open at first, so it comes last here: every
# click changes the page.
RAIL_X = 24
RAIL_ROWS = [("sku", 254), ("detail", 302), ("video", 350), ("copy", 398), ("poster", 446), ("main", 206)]
# Each row's button, by its name.
RAIL_NAMES = {"main": "平台主图", "sku": "SKU 图", "detail": "详情页长图", "video": "带货视频", "copy": "标题卖点",
              "poster": "活动海报"}
WHITE = (255, 255, 255)
# The page right of the rail, below the top bar: the tool's centre and right
# columns.
RAIL_WIDTH = 191
TOP_BAR = 53
# The scroll bar of a tool's right column, by its name.
COLUMN_SCROLL_BAR = "右侧栏"


def tool_area(d):
    width, height = d.page_area()
    return (RAIL_WIDTH, TOP_BAR, width - RAIL_WIDTH, height - TOP_BAR)


def rail_pixel(d, picture, y):
    sx, sy, _, _ = d.page_box((RAIL_X, y, 1, 1))
    return picture.pixel(sx, sy)


def open_tool(d, key, before, rows=RAIL_ROWS):
    """Clicks the rail row of a tool and waits until that row alone is picked
    and the tool area differs from the Picture `before`; returns the Picture
    once the tool area has come to rest. (The row and its panels change in
    one frame: the panels load with the click.)"""
    y = dict(rows)[key]
    d.click_control(RAIL_NAMES[key], "push button")
    d.xdotool("mousemove", "0", "0")  # no hover tint on the rail
    tool_box = d.page_box(tool_area(d))

    def opened():
        picture = d.grab()
        tinted = [k for k, row_y in rows if rail_pixel(d, picture, row_y) != WHITE]
        # The brand tint, not a grey hover shade on its way out.
        r, _, b = rail_pixel(d, picture, y)
        if tinted == [key] and r > b and picture.region(tool_box) != before.region(tool_box):
            return picture
        return None
    shown = d.wait_for(opened, "the %s tool opened" % key)
    return d.settled(tool_area(d), first=shown)


def column_to_its_end(d):
    """Takes the open tool's right column to its end with its scroll bar, as
    far as that is: the handle, pressed in the middle of the bar and dragged
    to its foot, stops at the column's end (a press beside the handle makes
    it jump under the pointer first, then go on with it). A drag moves the
    column at once: nothing glides on after it, as after a turn of the wheel,
    whose reach varies with the machine's load."""
    _, top, _, height = d.find_control(COLUMN_SCROLL_BAR, "scroll bar").visible_part()
    with d.pressed_on(COLUMN_SCROLL_BAR, "scroll bar") as (x, _):
        d.drag_to(x, top + height - 1)


def compiled_script_mappings(d):
    """How many of the client's mappings hold machine code of Qt's script
    engine. The regular expressions of the prompt scripts are compiled so as
    they load, at the launch; with the pages' scripts interpreted, nothing
    else ever is."""
    with open("/proc/%d/maps" % d.client.pid, encoding="utf-8", errors="replace") as maps:
        return sum(1 for line in maps if "JITCode" in line)


def workbench_is_up(d):
    d.wait_log("native_workbench_show")
    d.wait_window_size("native-workbench")
    # The prompt scripts have loaded and run their check (their regular
    # expressions compiled), however late a busy machine let the launch's
    # last steps come.
    d.wait_log("jsengine_smoke")
    d.compiled_at_launch = compiled_script_mappings(d)


def each_tool_opens(d):
    signatures = {}
    before = d.settled(tool_area(d))
    for key, _ in RAIL_ROWS:
        shown = open_tool(d, key, before)
        d.shot("tool-" + key, shown)
        r, g, b = rail_pixel(d, shown, dict(RAIL_ROWS)[key])
        check(r > b, "the row of %s is not tinted with the brand colour: %r" % (key, (r, g, b)))
        signatures[key] = shown.signature(d.page_box(tool_area(d)))
        before = shown
    # Every tool draws its own columns: no two look the same.
    check(len(set(signatures.values())) == len(signatures), "two tools look the same: %r" % signatures)


def no_script_compiled(d):
    """Every tool opened, its bindings run many times over: none was compiled
    to machine code (each compile changes the protection of fresh pages and
    waits for the process's memory map, which the picture threads hold)."""
    compiled = compiled_script_mappings(d)
    check(compiled == d.compiled_at_launch,
          "scripts were compiled to machine code while the tools opened: %d mappings of it, %d at the launch"
          % (compiled, d.compiled_at_launch))


def quit_client(d):
    d.quit_client()


STEPS = [
    launch_shows_sign_in,
    first_run_notice_has_focus,
    sign_in_with_sms_code,
    workbench_is_up,
    each_tool_opens,
    no_script_compiled,
    quit_client,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
