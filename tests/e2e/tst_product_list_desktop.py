#!/usr/bin/env python3
"""The workbench's products on an X display, as a seller brings them in: sign
in, collect a pasted link before any product of a list is open and make a
main image for it, import a product sheet through the real file dialog, open
a product from the product list (the pasted product is in no row: the client
asks first, and a cancel keeps it; then the stand-in collects the row's
link), collect a pasted link, generate the current main image and see it on
the canvas, then import a sheet LibreOffice saved with a note beside one row
(every other line ends in an empty field): each product reads in place and
the header line is none; then one whose note column's label holds a comma
(quoted, as are a title and a note with commas). Every step saves a screenshot
of the window.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_workbench_desktop import (COLLECT_BUTTON, GENERATE_ONE_BUTTON, IMPORT_BUTTON, LINK_FIELD,  # noqa: E402
                                   PASTED_LINK, PRODUCT_LIST_BUTTON, SHEET_ROWS, SIGN_IN, UNLISTED_LINK,
                                   answer_question, canvas_middle, click, click_row, current_product, dark_share,
                                   draft, generated_sources, header, requests_to, session_token, unlisted_state,
                                   toast, use_file_dialog, wait_toast)


def collect_unlisted_product(d):
    """No product of a list is open: a pasted link is collected into the
    workbench and one main image is made for it."""
    click(d, LINK_FIELD)
    d.type_text(UNLISTED_LINK)
    click(d, COLLECT_BUTTON)
    d.wait_for(lambda: "5501" in unlisted_state(d).get("productName", ""), "the pasted product in the draft")
    # The link field is left empty for the links pasted later.
    click(d, LINK_FIELD)
    d.key("ctrl+a", "BackSpace")
    click(d, GENERATE_ONE_BUTTON)
    d.wait_for(lambda: unlisted_state(d).get("generated"), "the pasted product's main image in the draft")
    canvas = canvas_middle(d)
    shown = d.wait_for(lambda: (lambda p: p if dark_share(d, p, canvas) > 0.02 else None)(d.settled(canvas)),
                       "the pasted product's main image on the canvas")
    d.shot("05-unlisted-product", shown)


def unlisted_product_kept_on_cancel(d):
    """The list is open (the import opened it). A click on a row would drop
    the pasted product, which is in no row: the client asks, and "取消"
    keeps it as it was, its main image on the canvas."""
    canvas = canvas_middle(d)
    saved = draft(d)
    collections = len(requests_to(d, "/collect/product-link"))
    click_row(d, 1, expect="window")
    answer_question(d, "取消", "10-question-asked")
    kept = d.settled()
    d.shot("10-question-cancelled", kept)
    check(dark_share(d, kept, canvas) > 0.02, "the pasted product's main image left the canvas")
    check(draft(d) == saved, "cancelling the question changed the draft")
    check("5501" in unlisted_state(d).get("productName", "") and unlisted_state(d).get("generated"),
          "the draft lost the pasted product")
    check(len(requests_to(d, "/collect/product-link")) == collections, "a cancelled question opened the row")
    # The list opens again for the next step.
    click(d, PRODUCT_LIST_BUTTON)
    d.wait_changed(kept, what="the product list open again")


def import_sheet(d):
    sheet = os.path.join(d.home, "products.csv")
    with open(sheet, "w", encoding="utf-8") as file:
        file.writelines(",".join(row) + "\n" for row in SHEET_ROWS)
    collections = len(requests_to(d, "/collect/product-link"))
    click(d, IMPORT_BUTTON, expect="window")
    use_file_dialog(d, sheet)
    # The sheet lands in the product list (saved in the draft) and the list opens.
    listed = d.wait_for(lambda: (draft(d) or {}).get("productList"), "the imported products in the draft")
    check([(p["title"], p["offerId"], p["shop"]) for p in listed] == [(r[0], r[1], r[7]) for r in SHEET_ROWS],
          "imported rows: %r" % listed)
    check(len(requests_to(d, "/collect/product-link")) == collections, "importing a sheet collected a product")
    d.shot("10-product-list")


def open_product_from_list(d):
    collections = len(requests_to(d, "/collect/product-link"))
    click_row(d, 1, expect="window")
    # The pasted product open until now is in no row: asked first.
    answer_question(d, "继续打开", "11-question-go-on")
    collected = d.wait_for(lambda: requests_to(d, "/collect/product-link")[collections:], "the row's collection")[0]
    check(json.loads(collected["body"]) == {"url": SHEET_ROWS[1][2]}, "collected " + collected["body"])
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == SHEET_ROWS[1][1] and
               len(current_product(d).get("uploaded", [])) > 0, "the opened product's photos in the draft")
    d.shot("11-product-opened")


def collect_pasted_link(d):
    before = len(requests_to(d, "/collect/product-link"))
    click(d, LINK_FIELD)
    d.type_text(PASTED_LINK)
    click(d, COLLECT_BUTTON)
    d.wait_for(lambda: len(requests_to(d, "/collect/product-link")) > before, "the pasted link's collection")
    check(json.loads(requests_to(d, "/collect/product-link")[-1]["body"]) == {"url": PASTED_LINK},
          "the link field sent another link")
    # The stand-in names the product after the digits of the link.
    d.wait_for(lambda: "8123" in current_product(d).get("productName", ""), "the collected product in the draft")
    d.shot("12-link-collected")


def generate_current_main_image(d):
    canvas = canvas_middle(d)
    before = d.settled(canvas)
    d.shot("13-before-generating", before)
    check(dark_share(d, before, canvas) < 0.02, "the canvas is dark before generating")
    images = len(requests_to(d, "/ai/image"))
    pressed = len(d.log_events())
    click(d, GENERATE_ONE_BUTTON)
    request = d.wait_for(lambda: requests_to(d, "/ai/image")[images:], "the image request")[0]
    token = session_token(d)
    check(header(request, "Authorization") == "Bearer " + token, "the image request carried no bearer token")
    check(len(requests_to(d, "/ai/image")) == images + 1, "one press made more than one image request")
    d.wait_for(lambda: 0 in generated_sources(d), "the first shot's result in the draft")
    # The stand-in's picture is lettered in dark ink; the photo and the empty card are not.
    shown = d.wait_for(lambda: (lambda p: p if dark_share(d, p, canvas) > 0.02 else None)(d.grab()),
                       "the result on the canvas")
    d.shot("14-generated-one", shown)
    log = "\n".join(d.log_events())
    check(token not in log, "the session token is in the client log")
    # The generation's own lines: on a machine busy enough to stall the
    # client's main thread past the deadline of a request made earlier, that
    # request may have failed (and been made again).
    made = "\n".join(d.log_events()[pressed:])
    check(" fail" not in made, "the log reports a failure of the generation:\n" + made)


DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "import", "data")

# A sheet LibreOffice wrote in GB18030 after a seller put a note beside one
# row (tests/import/data/README.md): the header and four products, each line
# but the note's ending in an empty field. Title, offer ID, price, sales.
SPREADSHEET_SHEET = os.path.join(DATA, "note-tenth-gb18030.csv")
SPREADSHEET_ROWS = [
    ("陶瓷马克杯 大容量 咖啡杯", "652001001", "12.80", "3521"),
    ("北欧玻璃杯 耐热 带把", "652001002", "9.90", "1200"),
    ("磨砂水杯, 便携 大容量", "652001003", "15.50", "760"),
    ('不锈钢保温杯 "加厚"款', "652001004", "25.00", "860"),
]

# A sheet LibreOffice wrote whose note column is labelled "备注, 说明": the
# label is quoted, and so are a title and a note holding commas.
LABELLED_NOTE_SHEET = os.path.join(DATA, "label-comma.csv")
LABELLED_NOTE_ROWS = [
    ("竹编收纳篮 大号", "652004001", "29.90", "1300"),
    ("木质衣架, 10 只装", "652004002", "15.80", "4200"),
    ("藤编杂物筐", "652004003", "22.00", "700"),
]


def import_saved_sheet(d, source, rows, shot):
    """Imports a copy of the sheet `source` through the real file dialog: the
    toast counts its products, the list holds each whole and in place (no
    offer ID in a title, the price not the sales) after those listed before,
    and no product of the header line."""
    sheet = os.path.join(d.home, os.path.basename(source))
    with open(source, "rb") as original, open(sheet, "wb") as file:
        file.write(original.read())
    before = (draft(d) or {}).get("productList", [])
    shown = toast(d)
    click(d, IMPORT_BUTTON, expect="window")
    use_file_dialog(d, sheet)
    said = wait_toast(d, lambda text: text.startswith("已导入") and text != shown, "after the import")
    check(said == "已导入 %d 个新产品" % len(rows), "the toast said " + said)
    listed = d.wait_for(lambda: (lambda found: found if len(found) > len(before) else None)(
        (draft(d) or {}).get("productList", [])), "the sheet's products in the draft")
    check(listed[:len(before)] == before, "the import changed the products listed before it")
    check([(p["title"], p["offerId"], p["price"], p["sales"]) for p in listed[len(before):]] == rows,
          "imported rows: %r" % listed[len(before):])
    # The list opened on them: the first shows by its title, no row by the
    # header's labels ("标题", or "标题,产品ID" when a field was shifted).
    d.find_control(rows[0][0], "push button")
    labelled = [c.name for c in d.controls()
                if c.role == "push button" and (c.name == "标题" or c.name.startswith("标题,"))]
    check(not labelled, "the list shows the header line as a product: %r" % labelled)
    d.shot(shot)


def import_spreadsheet_sheet(d):
    import_saved_sheet(d, SPREADSHEET_SHEET, SPREADSHEET_ROWS, "15-spreadsheet-sheet")


def import_sheet_with_labelled_note(d):
    """The list the last import opened is closed with "完成"; then a sheet
    whose note column's label holds a comma is imported: the rows with a note
    read in place too."""
    click(d, "完成")
    d.wait_for(lambda: not [c for c in d.controls() if c.role == "push button" and c.name == "完成"],
               "the product list closed")
    import_saved_sheet(d, LABELLED_NOTE_SHEET, LABELLED_NOTE_ROWS, "16-labelled-note-sheet")


STEPS = SIGN_IN + [
    collect_unlisted_product,
    import_sheet,
    unlisted_product_kept_on_cancel,
    open_product_from_list,
    collect_pasted_link,
    generate_current_main_image,
    import_spreadsheet_sheet,
    import_sheet_with_labelled_note,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
