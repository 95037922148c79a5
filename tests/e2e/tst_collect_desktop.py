#!/usr/bin/env python3
"""Collecting a pasted link over work already made, on an X display, as a
seller does it: sign in, collect a link and make a main image for it (a
product in no row of a list), then paste another link and press "采集". The
client asks first, naming the product: Escape, and then Return (the default
is "取消"), send nothing and keep the main image; "继续采集" collects. Then a
product of an imported list is opened and given a main image, and a pasted
link collected over it: nothing is asked, as the row keeps its work in the
list, and opening the row again (asked about the pasted product, which is in
no row) shows its main image. Every step saves a screenshot of the window.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_desktop import (first_run_notice_has_focus, launch_shows_sign_in,  # noqa: E402
                         sign_in_with_sms_code, workbench_is_shown)
from tst_workbench_desktop import (COLLECT_BUTTON, GENERATE_ONE_BUTTON, IMPORT_BUTTON, LINK_FIELD,  # noqa: E402
                                   PRODUCT_LIST_BUTTON, QUESTION_TITLE, SHEET_ROWS, canvas_middle, click, click_row,
                                   dark_share, draft, read_text, requests_to, use_file_dialog)

# The stand-in names a collected product after the digits of its link.
FIRST_LINK = "https://item.taobao.com/item.htm?id=5501"
SECOND_LINK = "https://item.taobao.com/item.htm?id=6602"
OVER_A_ROW_LINK = "https://item.taobao.com/item.htm?id=7703"
COLLECT = "/collect/product-link"


# -- helpers ---------------------------------------------------------------

def open_state(d):
    """The draft's state of the product open: the row's, or the one in no
    row ("__current__"); {} before there is a draft."""
    state = draft(d) or {}
    return state.get("snapshots", {}).get(state.get("currentOfferId") or "__current__", {})


def collections(d):
    return [json.loads(r["body"]).get("url") for r in requests_to(d, COLLECT)]


def main_image_shown(d):
    """The canvas once it shows a main image (dark lettering on it)."""
    canvas = canvas_middle(d)
    return d.wait_for(lambda: (lambda p: p if dark_share(d, p, canvas) > 0.02 else None)(d.settled(canvas)),
                      "a main image on the canvas")


def open_list(d):
    """Opens the product list; returns the page once it has come to rest."""
    shown = d.settled()
    click(d, PRODUCT_LIST_BUTTON)
    return d.wait_changed(shown, what="the product list open")


def marked_open(d, picture, row):
    """Whether the list, as the Picture shows it, marks a row as the one
    open: "当前" in the brand colour at the right end of the row's button,
    found where it stands now (the others show a grey arrow there)."""
    x, y, w, h = d.find_control(SHEET_ROWS[row][0], "push button").visible_part()
    region = picture.region((x + w - 80, y, 80, h))
    return sum(1 for i in range(0, len(region), 3)
               if region[i] > 190 and region[i + 1] < 140 and region[i + 2] < 100) >= 10


def paste_link(d, link):
    """Replaces the link field's text with `link`."""
    click(d, LINK_FIELD)
    d.key("ctrl+a", "BackSpace")
    d.type_text(link)


def generate_one(d):
    made = len(open_state(d).get("generated", {}))
    click(d, GENERATE_ONE_BUTTON)
    d.wait_for(lambda: len(open_state(d).get("generated", {})) > made, "the main image in the draft")
    return main_image_shown(d)


def ask_and_answer(d, keys, shot, digits=None):
    """Presses "采集", waits for the question box, saves it, checks that it
    names the product (by the digits of its name, read off the screen) and
    answers it with `keys`; waits for the box to close."""
    click(d, COLLECT_BUTTON, expect="window")
    box = d.wait_window_in_front("the question box", QUESTION_TITLE)
    seen = d.grab()
    d.shot(shot, seen)
    if digits:
        text = read_text(seen, box[1:])
        check(digits in text, "the question does not name the product %s: %r" % (digits, text))
    d.key(*keys)
    d.wait_windows(1, "the question box to close")


# -- steps -----------------------------------------------------------------

def main_image_for_a_pasted_link(d):
    """A pasted link collected while no product is open (nothing to ask
    about), and a main image made for it."""
    paste_link(d, FIRST_LINK)
    click(d, COLLECT_BUTTON)
    d.wait_for(lambda: "5501" in open_state(d).get("productName", "") and open_state(d).get("uploaded"),
               "the pasted product with its photos in the draft")
    check(len(d.client_windows()) == 1, "collecting over an empty workbench asked something")
    d.shot("05-made", generate_one(d))


def cancelled_collection_keeps_the_work(d):
    """Another link pasted over the product and its main image: "采集" asks
    first; Escape, and then Return (the default button is "取消"), send no
    request and leave the product, its main image and the draft as they
    were."""
    canvas = canvas_middle(d)
    paste_link(d, SECOND_LINK)
    before = collections(d)
    saved = draft(d)
    for keys, name in ((("Escape",), "escape"), (("Return",), "return")):
        ask_and_answer(d, keys, "06-question-" + name, digits="5501")
        kept = d.settled()
        d.shot("07-cancelled-" + name, kept)
        check(dark_share(d, kept, canvas) > 0.02, "the main image left the canvas")
        check(draft(d) == saved, "a cancelled question changed the draft")
    # A later collection's request comes after any request of the presses
    # before it: "继续采集" sends one, the cancelled ones none.
    ask_and_answer(d, ("Tab", "space"), "08-question-go-on")
    d.wait_for(lambda: len(collections(d)) > len(before), "the collection's request")
    d.wait_for(lambda: "6602" in open_state(d).get("productName", ""), "the new product in the draft")
    check(collections(d) == before + [SECOND_LINK], "collections sent: %r" % collections(d)[len(before):])
    check(not open_state(d).get("generated"), "the replaced product's main image is still in the draft")
    d.shot("09-collected")


def collection_over_a_row_keeps_the_row(d):
    """A product of an imported list is opened (the pasted product before it
    is in no row: asked first) and given a main image; a link pasted over it
    and collected asks nothing: the row keeps its work in the list, and the
    new product is in no row."""
    sheet = os.path.join(d.home, "products.csv")
    with open(sheet, "w", encoding="utf-8") as file:
        file.writelines(",".join(row) + "\n" for row in SHEET_ROWS)
    click(d, IMPORT_BUTTON, expect="window")
    use_file_dialog(d, sheet)
    d.wait_for(lambda: (draft(d) or {}).get("productList"), "the imported products in the draft")
    offer = SHEET_ROWS[1][1]
    click_row(d, 1, expect="window")
    d.wait_window_in_front("the question before the pasted product is left", QUESTION_TITLE)
    d.shot("10-question-open-row")
    d.key("Tab", "space")
    d.wait_windows(1, "the question box to close")
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == offer and open_state(d).get("uploaded"),
               "the row's product with its photos in the draft")
    generate_one(d)
    listed = open_list(d)
    d.shot("11-list-row-open", listed)
    check(marked_open(d, listed, 1) and not marked_open(d, listed, 0), "the list does not mark the open row")
    click_row(d, 1)  # the row open: the list closes, nothing else changes
    d.wait_changed(listed, what="the product list closed")

    before = collections(d)
    paste_link(d, OVER_A_ROW_LINK)
    click(d, COLLECT_BUTTON)
    d.wait_for(lambda: len(collections(d)) > len(before), "the collection's request, nothing asked")
    d.wait_for(lambda: "7703" in open_state(d).get("productName", ""), "the new product in the draft")
    state = draft(d)
    check(not state.get("currentOfferId"), "the pasted product is filed under the row %r" % state.get("currentOfferId"))
    row = state.get("snapshots", {}).get(offer, {})
    check(row.get("generated") and "7703" not in row.get("productName", ""),
          "the row lost its work: %r" % {k: row.get(k) for k in ("productName", "generated")})
    check(len(d.client_windows()) == 1, "collecting over a row asked something")
    d.shot("12-collected-over-row")

    # The list marks no row open; the row opens again as it was left, from
    # the state kept for it (no collection).
    sent = collections(d)
    listed = open_list(d)
    d.shot("13-list-no-row-open", listed)
    check(not marked_open(d, listed, 0) and not marked_open(d, listed, 1), "the list marks a row open")
    click_row(d, 1, expect="window")
    d.wait_window_in_front("the question before the pasted product is left", QUESTION_TITLE)
    d.key("Tab", "space")
    d.wait_windows(1, "the question box to close")
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == offer, "the row open again in the draft")
    d.shot("14-row-again", main_image_shown(d))
    check(open_state(d).get("generated") == row.get("generated"), "the row came back without its main image")
    check(collections(d) == sent, "opening the row again collected it")


STEPS = [
    launch_shows_sign_in,
    first_run_notice_has_focus,
    sign_in_with_sms_code,
    workbench_is_shown,
    main_image_for_a_pasted_link,
    cancelled_collection_keeps_the_work,
    collection_over_a_row_keeps_the_row,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
