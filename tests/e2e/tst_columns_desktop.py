#!/usr/bin/env python3
"""A tool's right column on an X display, as a seller on a laptop screen
uses it: the copy tool, its English copy made, is taller than the column.
A turn of the mouse wheel with the pointer over the points box ("卖点", three
short lines: nothing of its own to scroll) moves the column; turned on to
the column's end. From there the column's scroll bar ("右侧栏") is dragged
back until the column's foot cuts through "复制英文文案": how far a turn of
the wheel takes the column varies with the machine's load, how far a drag
of the handle takes it does not. A click on the lowest rows of the button
that show copies the English copy (the toast says so). On a screen taller
than a laptop's the window is first made as low as a laptop gives it. Every
step saves a screenshot of the window.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_desktop import first_run_notice_has_focus, launch_shows_sign_in, sign_in_with_sms_code  # noqa: E402
from tst_tools_desktop import COLUMN_SCROLL_BAR, open_tool, tool_area, workbench_is_up  # noqa: E402

TOP_BAR = 53
# The right column: 330 wide at the page's right edge, below the top bar.
COLUMN_WIDTH = 330
# The copy column's controls, by their names.
POINTS_BOX = "卖点（每行一个）"
ENGLISH_BUTTON = "AI 生成英文"
COPY_ENGLISH_BUTTON = "复制英文文案"
# Where the handle is pressed: this far above the scroll bar's foot. The
# handle of a column at its end stands at the bar's foot and is longer than
# that; a press beside the handle would make its first move jump.
PRESS_ABOVE_THE_FOOT = 40
# The handle's first move up, in pixels: it tells how far the column goes
# back for a pixel of the handle.
FIRST_PULL = 20
# How near the button's middle to the foot is near enough, in rows: the foot
# cuts it then, about half of it showing above the foot.
CLOSE_ENOUGH = 3
# How many moves of the handle may take the button's middle to the foot: the
# first, and one or two to make up for the rounding of the first's measure.
MOST_PULLS = 4
# A column of pixels inside every field, box and button of the column,
# right of their texts and left of a box's scroll bar.
PROBE_X = 290
# The column's own scroll bar stands in its last pixels, right of the 16 of
# margin inside its edge: white there while it is hidden.
SCROLL_BAR_STRIP = 10
# The page height of a 1366 x 768 laptop screen (the client's least).
LAPTOP_PAGE_HEIGHT = 720


def column_box(d):
    width, height = d.page_area()
    return (width - COLUMN_WIDTH, TOP_BAR, COLUMN_WIDTH, height - TOP_BAR)


def toast_box(d):
    """Where the page's toast stands: centred, 24 above the page's foot."""
    width, height = d.page_area()
    return (width // 2 - 200, height - 80, 400, 60)


def shaded_runs(d, picture):
    """The runs of rows (first, last) in the column's view where the probe
    meets the fill of a field, box or button (a light warm grey), top first,
    in page rows; a run of a few rows (the edge of a letter) is none."""
    x, y, _, h = column_box(d)
    sx, sy, _, _ = d.page_box((x + PROBE_X, y, 1, 1))
    runs = []
    start = None
    for row in range(h):
        r, g, b = picture.pixel(sx, sy + row)
        filled = r < 253 and min(r, g, b) > 225 and r >= b
        if filled and start is None:
            start = row
        elif not filled and start is not None:
            runs.append((y + start, y + row - 1))
            start = None
    if start is not None:
        runs.append((y + start, y + h - 1))
    return [(first, last) for first, last in runs if last - first >= 5]


def column_at_end(d, picture):
    """Whether the column shows its end: its last button whole, with the
    column's margin of white below it."""
    runs = shaded_runs(d, picture)
    _, height = d.page_area()
    return bool(runs) and runs[-1][1] < height - 12


def column_at_rest(d, picture):
    """Whether the column's scroll bar is gone: it shows while the column
    moves and fades out after, so a column that shows none has come to rest.
    (Two grabs alike do not tell that on a loaded machine, where the client
    may draw no frame between them while the column is still on its way.)"""
    x, y, _, h = column_box(d)
    sx, sy, _, _ = d.page_box((x + COLUMN_WIDTH - SCROLL_BAR_STRIP, y, 1, 1))
    return all(picture.pixel(sx + dx, sy + row) == (255, 255, 255)
               for row in range(h) for dx in range(SCROLL_BAR_STRIP))


def rested(d, what):
    """The column come to rest: unchanged for a while (Desktop.settled), its scroll bar gone."""
    box = column_box(d)
    return d.wait_for(lambda: (lambda p: p if column_at_rest(d, p) else None)(d.settled(box)), what)


def wheel(d, button, what):
    """One notch of the wheel (4 up, 5 down) where the pointer is; waits
    until the column has moved and come to rest."""
    box = column_box(d)
    before = rested(d, "the column at rest before the wheel")
    d.xdotool("click", str(button))
    d.wait_changed(before, box, what)
    return rested(d, what)


# -- steps -----------------------------------------------------------------

def window_as_low_as_a_laptop_gives(d):
    """On a taller screen, the window is made as low as on a 1366 x 768
    laptop, where the copy column no longer fits."""
    _, height = d.page_area()
    if height <= LAPTOP_PAGE_HEIGHT:
        return
    window = d.main_window()
    width, _ = d.page_area()
    d.xdotool("windowsize", window[0], str(width), str(LAPTOP_PAGE_HEIGHT + d.menu_bar_height))
    d.wait_for(lambda: d.page_area()[1] == LAPTOP_PAGE_HEIGHT, "the window %d high" % LAPTOP_PAGE_HEIGHT)
    d.settled()


def copy_column_with_english_copy(d):
    before = d.settled(tool_area(d))
    d.shot("04-copy-column", open_tool(d, "copy", before))
    check(column_at_end(d, d.settled(column_box(d))), "the copy column does not show its end")
    d.click_control(ENGLISH_BUTTON, "push button")
    d.wait_request("POST", "/mavelo-api/ai/text")
    # Its box and the button that copies it push the column's end out of view.
    shown = d.wait_for(lambda: (lambda p: p if not column_at_end(d, p) else None)(d.settled(column_box(d))),
                       "the English copy in the column, the column taller than its view")
    d.shot("05-english-copy", shown)


def wheel_over_points_moves_the_column(d):
    """The pointer over the points box, whose three lines need no scrolling:
    the wheel moves the column, turn by turn to its end."""
    d.point_at_control(POINTS_BOX, "text")
    seen = wheel(d, 5, "the column to scroll under the wheel over 卖点")
    d.shot("06-wheel-over-points", seen)
    for _ in range(20):
        if column_at_end(d, seen):
            break
        seen = wheel(d, 5, "the column to scroll on to its end")
    check(column_at_end(d, seen), "the column did not reach its end")
    d.shot("07-column-end", seen)


def cut_by_the_foot(d, button):
    """Where `button` (a Control) stands against the column's foot: "cut"
    when the foot runs through it, eight rows of it or more above the foot,
    "above" when it shows whole above the foot, "below" when the foot hides
    it (or all but a few rows of it)."""
    _, foot, _, _ = d.page_box((0, d.page_area()[1], 0, 0))
    _, top, _, height = button.box
    if top + height <= foot:
        return "above"
    return "below" if top > foot - 8 else "cut"


def copy_english_button(d):
    """The button "复制英文文案" as it shows now; None where it does not."""
    return next((c for c in d.controls() if c.name == COPY_ENGLISH_BUTTON and c.role == "push button"), None)


def button_moved(d, top, what):
    """The button "复制英文文案" once its top row is no longer `top` and stays
    where it went (two reads alike): a move of the handle is taken at once,
    with nothing that glides on after it."""
    last = {}

    def moved():
        button = copy_english_button(d)
        if button is None or button.box[1] == top:
            return None
        alike = last.get("box") == button.box
        last["box"] = button.box
        return button if alike else None
    return d.wait_for(moved, what)


def click_low_on_a_cut_button(d):
    """Back from the end, the column's foot cuts through "复制英文文案": a
    click on the lowest rows of the button that show copies the English copy,
    and the toast says so. The column is taken there by its scroll bar's
    handle, pressed where it stands at the bar's foot and pulled up: its
    first move tells how far the button goes down for a pixel of the handle,
    the next ones take the button's middle to the column's foot. Where the
    foot then does not cut the button the step fails at once, naming where
    each move left it."""
    _, height = d.page_area()
    check(height <= LAPTOP_PAGE_HEIGHT, "the client made the window %d high again, its page area higher than a "
          "laptop's %d: %s" % (height, LAPTOP_PAGE_HEIGHT, "; ".join(e for e in d.log_events()
                                                                    if e.startswith("window_frame "))))
    check(column_at_end(d, rested(d, "the column at rest at its end")), "the column does not stand at its end")
    button = copy_english_button(d)
    check(button is not None and cut_by_the_foot(d, button) == "above",
          "at the column's end %s does not show whole above its foot: %r" % (COPY_ENGLISH_BUTTON,
                                                                             button and button.box))
    _, foot, _, _ = d.page_box((0, d.page_area()[1], 0, 0))
    # The button's top where the foot cuts it through the middle.
    wanted = foot - button.box[3] // 2
    tops = [button.box[1]]
    bar = d.find_control(COLUMN_SCROLL_BAR, "scroll bar")
    pull = FIRST_PULL
    pulled = 0
    with d.pressed_on(COLUMN_SCROLL_BAR, "scroll bar", at=(0.5, 1 - PRESS_ABOVE_THE_FOOT / bar.box[3])) as (x, y):
        for _ in range(MOST_PULLS):
            pulled += pull
            d.drag_to(x, y - pulled)
            moved = button_moved(d, tops[-1], "%s to move down with the scroll bar's handle, %d pixels up"
                                 % (COPY_ENGLISH_BUTTON, pulled))
            per_pixel = (moved.box[1] - tops[-1]) / pull
            tops.append(moved.box[1])
            check(per_pixel > 0, "the handle pulled up %d pixels took %s from row %d up to row %d"
                  % (pull, COPY_ENGLISH_BUTTON, tops[-2], tops[-1]))
            pull = round((wanted - tops[-1]) / per_pixel)
            if abs(wanted - tops[-1]) <= CLOSE_ENOUGH or pull == 0:
                break
            # The handle goes up until its top meets the bar's: by as much
            # as the bar is longer than the handle, which is to the bar as
            # the column's view to its content.
            room = bar.box[3] - bar.box[3] / ((tops[-1] - tops[0]) / pulled) - pulled
            check(pull <= room - 2, "the column's top comes before its foot cuts %s: the handle, pulled up %d "
                  "pixels, has %d left, and %s needs %d more (its top at %s)"
                  % (COPY_ENGLISH_BUTTON, pulled, room, COPY_ENGLISH_BUTTON, pull,
                     ", ".join("row %d" % top for top in tops)))
    places = ", ".join("row %d" % top for top in tops)
    button = copy_english_button(d)
    check(button is not None and cut_by_the_foot(d, button) == "cut",
          "the column's foot (row %d) does not cut %s dragged back by its scroll bar: its top stood at %s, then %r"
          % (foot, COPY_ENGLISH_BUTTON, places, button and button.box))
    print("%s's top, the handle pulled up %d pixels in all: %s" % (COPY_ENGLISH_BUTTON, pulled, places))
    d.shot("08-button-cut-by-the-foot")
    toast = d.settled(toast_box(d))
    d.click_control(COPY_ENGLISH_BUTTON, "push button", at=(0.5, 1.0))
    d.shot("09-copied", d.wait_changed(toast, toast_box(d), "the toast of the English copy copied"))


def quit_client(d):
    d.quit_client()


STEPS = [
    launch_shows_sign_in,
    first_run_notice_has_focus,
    sign_in_with_sms_code,
    workbench_is_up,
    window_as_low_as_a_laptop_gives,
    copy_column_with_english_copy,
    wheel_over_points_moves_the_column,
    click_low_on_a_cut_button,
    quit_client,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
