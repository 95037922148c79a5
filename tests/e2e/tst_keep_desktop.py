#!/usr/bin/env python3
"""Paid SKU white images and a detail page kept from a row opened for the
first time, on an X display, as a seller meets it: sign in, import a sheet
and open its first row, make a white image in the SKU tool and the five-module
page in the detail tool, then open the second row, which the list has not
opened yet. Its collection would empty both: the client asks first, naming
the row and what goes. Escape, and then Return (the default is "取消"), keep
the first row open with its work; "继续打开" collects the second row and both
tools are empty. The first row then opens again from the state kept for it:
a white image of the SKU pictures there, the second row's, is refused with a
toast naming that product and asks for no image, and the detail page is made
anew; the second row opened once more makes its white image of its own SKU
picture: nothing is asked, as nothing is collected, and the detail page
stays, naming the product it came from. Every step saves a screenshot of the
window.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_collect_desktop import collections, marked_open, open_state  # noqa: E402
from tst_tools_desktop import RAIL_NAMES, RAIL_WIDTH, TOP_BAR  # noqa: E402
from tst_workbench_desktop import (IMPORT_BUTTON, PRODUCT_LIST_BUTTON, QUESTION_TITLE, SHEET_ROWS,  # noqa: E402
                                   SIGN_IN, click, click_row, draft, read_text, requests_to, use_file_dialog,
                                   wait_toast)

FIRST, SECOND = SHEET_ROWS[0], SHEET_ROWS[1]
# What opening the second row would drop: one white image and five modules.
QUESTION = "打开「%s」会采集新商品，并丢弃 1 张 SKU 白底图和 5 张详情图，可先导出。" % SECOND[0]
GO_ON, CANCEL = "继续打开", "取消"
# The tools' buttons, by their names.
SKU_PICTURE = "规格图 2"
MAKE_WHITE = "生成白底图"
# The SKU tool's export button counts the white images made.
WHITE_IMAGES_MADE = "导出白底图（1 张）"
NO_WHITE_IMAGES = "导出白底图"
MAKE_DETAIL = "生成整套详情页"
# The detail tool's comparison of each module made with the photo (a card
# each, its slider named so); none without modules.
COMPARE = "前后对比"
MODULE_COMPARED = "原图与成品对比"
# The right column's width: the centre column ends there.
RIGHT_COLUMN = 331
# The line under a tool's results that says whose they are stands at the
# centre column's foot, 30 high, its text in the middle: read in its lowest
# 24 rows, below the toast (24 above the page's foot).
FROM_LINE_HEIGHT = 24
# Each run ends by reading the account's points again.
RUN_OVER = "wb_loadAccount"


# -- helpers ---------------------------------------------------------------

def shows(d, name, role=None):
    """Whether a control named `name` shows now (the step before waited for
    its page)."""
    return any(c.name == name and (role is None or c.role == role) and c.visible_part() for c in d.controls())


def centre_column(d):
    """The centre column of the tool open, in page coordinates."""
    width, height = d.page_area()
    return (RAIL_WIDTH, TOP_BAR, width - RAIL_WIDTH - RIGHT_COLUMN, height - TOP_BAR)


def detail_page_kept(d):
    """Checks that the detail tool (open) compares modules made with the
    photo."""
    d.click_control(COMPARE, "push button")
    d.find_control(MODULE_COMPARED, index=0)


def detail_page_gone(d):
    """Checks that the detail tool (open, showing the collected product's
    own detail images, as a collection leaves it) compares no module once
    asked to."""
    before = d.settled()
    d.click_control(COMPARE, "push button")
    d.wait_changed(before, centre_column(d), "the detail tool's comparison view")
    check(not shows(d, MODULE_COMPARED), "the detail page is still there")


def open_tool(d, key, shown):
    """Opens a tool from the left rail; waits for its control `shown`."""
    d.click_control(RAIL_NAMES[key], "push button")
    d.find_control(shown)


def open_list(d):
    """Opens the product list from the main-image tool; returns the page
    once it has come to rest."""
    open_tool(d, "main", PRODUCT_LIST_BUTTON)
    shown = d.settled()
    click(d, PRODUCT_LIST_BUTTON)
    d.find_control(SECOND[0], "push button")
    return d.wait_changed(shown, what="the product list open")


def first_row_marked_open(d, shot):
    """Opens the list and checks that it marks the first row "当前", and
    only it."""
    listed = open_list(d)
    d.shot(shot, listed)
    check(marked_open(d, listed, 0) and not marked_open(d, listed, 1), "the list does not mark the first row open")


def close_list(d):
    d.key("Escape")
    d.wait_for(lambda: not shows(d, SECOND[0], "push button"), "the product list to close")


def offer_digits(d, row):
    """The offer of a row, as its collected product's name holds it."""
    check(row[1] in draft(d)["snapshots"][row[1]]["productName"], "the collected product's name lacks its offer")
    return row[1]


def from_line(d):
    """What is read of the line under a tool's results that says whose they
    are (tesseract reads its digits, not its Chinese)."""
    x, _, width, height = centre_column(d)
    return read_text(d.settled(), d.page_box((x, TOP_BAR + height - FROM_LINE_HEIGHT, width, FROM_LINE_HEIGHT)))


def make_white_image(d):
    """A white image of the second SKU picture; waits for the end of the run
    and for the made image's button."""
    open_tool(d, "sku", MAKE_WHITE)
    d.click_control(SKU_PICTURE, "push button")
    began = len(d.log_events())
    d.click_control(MAKE_WHITE, "push button")
    d.wait_log(RUN_OVER, after=began)
    d.find_control(WHITE_IMAGES_MADE, "push button")


def make_white_image_and_detail_page(d):
    """A white image of the second SKU picture, then the five-module detail
    page; waits for the end of each run; returns the screen after each."""
    make_white_image(d)
    sku = d.settled()
    open_tool(d, "detail", MAKE_DETAIL)
    began = len(d.log_events())
    d.click_control(MAKE_DETAIL, "push button")
    d.wait_log(RUN_OVER, after=began)
    detail_page_kept(d)
    return sku, d.settled()


def ask_to_open_second_row(d, shot):
    """Clicks the second row of the open list, waits for the question box in
    front and checks it: over the main window, whole on the screen, its text
    whole in it, naming the row and what would go, with its two buttons."""
    click_row(d, 1, expect="window")
    box = d.wait_window_in_front("the question box", QUESTION_TITLE)
    d.shot(shot, d.grab())
    check(d.frame_on_screen(box), "the question box is not whole on the screen: %r" % (box,))
    text = d.find_control(QUESTION)
    x, y, w, h = text.box
    check(box[1] <= x and box[2] <= y and x + w <= box[1] + box[3] and y + h <= box[2] + box[4],
          "the question's text %r stands out of its box %r" % (text.box, box[1:]))
    for button in (GO_ON, CANCEL):
        d.find_control(button, "push button")


def open_kept_row(d, row):
    """Opens a row that has its state kept: nothing answers the click but
    the page (a question box fails the step at once)."""
    open_list(d)
    click_row(d, SHEET_ROWS.index(row))
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == row[1], "the row open in the draft")


# -- steps -----------------------------------------------------------------

def first_row_opened(d):
    """A sheet imported through the file dialog; its first row opened (the
    workbench is empty: nothing asked) and collected."""
    sheet = os.path.join(d.home, "products.csv")
    with open(sheet, "w", encoding="utf-8") as file:
        file.writelines(",".join(row) + "\n" for row in SHEET_ROWS)
    click(d, IMPORT_BUTTON, expect="window")
    use_file_dialog(d, sheet)
    d.wait_for(lambda: (draft(d) or {}).get("productList"), "the imported products in the draft")
    click_row(d, 0)
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == FIRST[1] and open_state(d).get("uploaded"),
               "the first row's product with its photos in the draft")
    check(collections(d) == [FIRST[2]], "collections sent: %r" % collections(d))


def results_made(d):
    sku, detail = make_white_image_and_detail_page(d)
    d.shot("05-white-image", sku)
    d.shot("06-detail-page", detail)


def cancelled_question_keeps_the_results(d):
    """The second row asks before it is collected; Escape, and then Return
    (the default button, "取消"), leave the first row open ("当前" in the
    list) with its white image and detail page."""
    before = collections(d)
    for key in ("Escape", "Return"):
        first_row_marked_open(d, "07-list-before-" + key.lower())
        ask_to_open_second_row(d, "07-question-" + key.lower())
        d.key(key)
        d.wait_windows(1, "the question box to close")
        check((draft(d) or {}).get("currentOfferId") == FIRST[1], "%s left the first row" % key)
    first_row_marked_open(d, "08-list-after-return")
    close_list(d)
    open_tool(d, "sku", WHITE_IMAGES_MADE)
    d.shot("09-white-image-kept")
    open_tool(d, "detail", MAKE_DETAIL)
    detail_page_kept(d)
    d.shot("09-detail-page-kept")
    # The request of a collection goes out before its photos come: had a
    # cancelled question let one out, it would stand before the one of the
    # next step.
    check(collections(d) == before, "a cancelled question collected: %r" % collections(d)[len(before):])


def going_on_collects_and_empties(d):
    """"继续打开" collects the second row into itself, and only it: the SKU
    tool shows its pictures with no white image, the detail tool no page."""
    before = collections(d)
    open_list(d)
    ask_to_open_second_row(d, "10-question-go-on")
    d.click_control(GO_ON, "push button")
    d.wait_windows(1, "the question box to close")
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == SECOND[1] and open_state(d).get("uploaded"),
               "the second row's product with its photos in the draft")
    check(collections(d) == before + [SECOND[2]], "collections sent: %r" % collections(d)[len(before):])
    open_tool(d, "sku", NO_WHITE_IMAGES)
    d.shot("11-white-image-gone")
    open_tool(d, "detail", MAKE_DETAIL)
    detail_page_gone(d)
    d.shot("11-detail-page-gone")


def rows_with_kept_state_ask_nothing(d):
    """The first row opens again from the state kept for it. The SKU
    pictures there are the second row's, collected last: a white image of
    one would draw the first row's name onto the second row's picture, so
    the press is refused with a toast naming that product and no image is
    asked for; the detail page is made anew from the first row's photos. The
    second row, now with a kept state too, opens without a question and
    without a collection, and makes its white image of its own SKU picture.
    The detail page stays and says it came from the first row."""
    before = collections(d)
    open_kept_row(d, FIRST)
    open_tool(d, "sku", MAKE_WHITE)
    d.click_control(SKU_PICTURE, "push button")
    images = len(requests_to(d, "/ai/image"))
    d.click_control(MAKE_WHITE, "push button")
    # The refusal, or what a white image made would say.
    said = wait_toast(d, lambda text: text.startswith(("SKU 图", "白底 SKU 图")), "of the white image pressed")
    second = draft(d)["snapshots"][SECOND[1]]["productName"]
    expected = "SKU 图来自「%s」，不是当前商品的；请先打开「%s」再生成白底图" % (second, second)
    check(said == expected, "the toast says %r, not %r" % (said, expected))
    check(len(requests_to(d, "/ai/image")) == images, "an image was asked for of the second row's SKU picture")
    d.find_control(NO_WHITE_IMAGES, "push button")
    d.shot("12-white-image-refused")
    open_tool(d, "detail", MAKE_DETAIL)
    began = len(d.log_events())
    d.click_control(MAKE_DETAIL, "push button")
    d.wait_log(RUN_OVER, after=began)
    detail_page_kept(d)
    d.shot("12-made-again")
    open_kept_row(d, SECOND)
    make_white_image(d)
    d.shot("13-white-image-own")
    open_tool(d, "detail", MAKE_DETAIL)
    detail_page_kept(d)
    first = offer_digits(d, FIRST)
    line = d.wait_for(lambda: (lambda text: text if first in text else None)(from_line(d)),
                      "the detail page's line naming the first row's product")
    check(offer_digits(d, SECOND) not in line, "the line names the second row: %r" % line)
    d.shot("13-detail-page-stays")
    check(collections(d) == before, "a row with its kept state was collected: %r" % collections(d)[len(before):])


STEPS = SIGN_IN + [
    first_row_opened,
    results_made,
    cancelled_question_keeps_the_results,
    going_on_collects_and_empties,
    rows_with_kept_state_ask_nothing,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
