#!/usr/bin/env python3
"""A poster and an English copy stay with the product they were made for, on
an X display, as a seller meets them: sign in, import a sheet of four rows,
open the second row and make a poster and an English copy for it, then open
the third row. The poster page says under the poster whose it is
("来自「<name>」"), "导出海报" suggests a file named after that product and
writes its poster (the very picture the stand-in served for it); the copy
page says whose the English copy is, and the text export of the third row
leaves it out of the third row's file and writes it beside, into a file of its
own named after the second row's product and opening with a line that names
that product and its offer ID, its toast saying so. Back on the
second row both are its own again: nothing says "来自", and its text export
holds the English copy. The SKU pictures there are still the third row's, and
"生成白底图" on one of them is refused with a toast naming that product: no
image is asked for.
Last, the fourth row, which has no link, is opened: the page keeps showing
the second row's product under the fourth row's ID, and a batch of videos
over the list makes the fourth row's video of that one product's material
(its picture with its name, as the second row's own request is made), never
the fourth row's title over the second product's picture.
Every step saves a screenshot of the window.

The lines saying "来自「…」" and the page's toast are read as a screen reader
reads them, over the accessibility tree: the lines as labels, the toast as
the page's status bar.
"""

import base64
import glob
import json
import os
import re
import subprocess
import sys
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Picture, check, run_steps  # noqa: E402
from tst_export_desktop import records_what_it_opens  # noqa: E402
from tst_tools_desktop import RAIL_NAMES, column_to_its_end  # noqa: E402
from tst_workbench_desktop import (IMPORT_BUTTON, PRODUCT_LIST_BUTTON, SIGN_IN, current_product, draft,  # noqa: E402
                                   header, requests_to, use_file_dialog, wait_toast)

# Nine fields a line, no header line. The stand-in names a collected product
# "【演示】夏季宽檐防晒草帽 <offer> 遮阳可折叠": offers that differ in their
# first digit give the two products export names (their first 16 characters)
# of their own.
ROWS = [
    ("儿童遮阳帽", "710001", "https://detail.1688.com/offer/710001.html", "", "39.9", "1200", "12%", "店A", "义乌"),
    ("宽檐草帽, 可折叠", "820002", "https://detail.1688.com/offer/820002.html", "", "59", "800", "8%", "店B", "杭州"),
    ("防晒冰袖", "930003", "https://detail.1688.com/offer/930003.html", "", "19.9", "3000", "15%", "店C", "金华"),
    ("无链接袖套", "940004", "", "", "29", "500", "5%", "店D", "丽水"),
]
SECOND, THIRD, NO_LINK = ROWS[1], ROWS[2], ROWS[3]

# The left rail's rows and the tools' buttons, by their names.
MAIN_TOOL, COPY_TOOL, POSTER_TOOL = "平台主图", "标题卖点", "活动海报"
GENERATE_POSTER, EXPORT_POSTER = "生成活动海报", "导出海报"
GENERATE_ENGLISH, EXPORT_COPY = "AI 生成英文", "导出文案（.txt）"
MAKE_WHITE = "生成白底图"
BATCH_VIDEOS = re.compile(r"为选品表 \d+ 个商品拉取/生成视频")
ENGLISH_HEADING = "【跨境英文文案】"
# What the steps learn for the later ones: the products' names ("second",
# "third"), the poster's request ("poster request") and the English copy's
# own file as the third row's export wrote it, after the line naming its
# product ("english file").
MADE = {}
# A generation under load takes a while: longer than finding a control.
GENERATION_WAIT = 120
# A batch makes a video a row, one after another, each waited for.
BATCH_WAIT = 480


# -- helpers ---------------------------------------------------------------

def from_lines(d):
    """The lines that say whose a result is ("来自「…」") showing now."""
    return [c for c in d.controls() if c.role == "label" and c.name.startswith("来自「")]


def from_note(name):
    return "来自「%s」" % name


def open_tool(d, rail_row, control):
    """Opens a tool by its row of the left rail; waits for one of its
    controls."""
    d.click_control(rail_row, "push button")
    d.find_control(control, "push button")


def open_row(d, row):
    """Opens a row of the product list (open or not: its button is on the
    main-image tool), collected at its first opening; waits until the row's
    product with its photos is in the draft and returns its name."""
    if not any(c.name == row[0] and c.role == "push button" for c in d.controls()):
        open_tool(d, MAIN_TOOL, PRODUCT_LIST_BUTTON)
        d.click_control(PRODUCT_LIST_BUTTON, "push button")
    d.click_control(row[0], "push button")
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == row[1] and current_product(d).get("uploaded"),
               "the row %s open, with its photos, in the draft" % row[1])
    name = current_product(d).get("productName", "")
    check(row[1] in name, "the row %s opened as %r" % (row[1], name))
    return name


def copy_control(d, name, role):
    """A control of the copy tool's right column, shown whole: on a laptop's
    screen the English copy pushes the column's foot out of view, and the
    column is taken to its end, where what stands below the English copy
    shows whole."""
    def whole():
        found = next((c for c in d.controls() if c.name == name and c.role == role and c.visible_part()), None)
        return found if found and found.visible_part() == found.box else None
    found = whole()
    if found:
        return found
    column_to_its_end(d)
    return d.wait_for(whole, "%s %r whole at the column's end" % (role, name))


def save_with_suggested_name(d, button, pattern, done):
    """Presses an export button, accepts the save dialog's suggested name
    with Return (the dialog opens in the exports folder, its name field
    holding the suggestion, with the focus), waits for the one new file of
    that pattern under the home folder and the toast starting with `done`;
    returns the toast and the file."""
    def files():
        return set(glob.glob(os.path.join(d.home, "**", pattern), recursive=True))
    before = files()
    d.click_control(button, "push button", expect="window")
    d.wait_window_in_front("the save dialog")
    d.shot("dialog-" + button)
    d.key("Return")
    d.wait_windows(1, "the save dialog to close")
    written = d.wait_for(lambda: sorted(files() - before), "the file %s writes" % button)
    check(len(written) == 1, "%s wrote %r" % (button, written))
    return wait_toast(d, lambda text: text.startswith(done), "of the file written"), written[0]


def pixels(png):
    """A PNG's size and decoded pixels, as a Picture."""
    return Picture(subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=png, check=True,
                                  capture_output=True).stdout)


def served_again(d, request):
    """The stand-in's reply to a recorded request, sent to it again as it
    was (the stand-in makes its pictures from the request alone)."""
    origin = d.service_root.split("/mavelo-api", 1)[0]
    sent = urllib.request.Request(origin + request["path"], data=request["body"].encode(), method="POST",
                                  headers={"Content-Type": "application/json",
                                           "Authorization": header(request, "Authorization")})
    with urllib.request.urlopen(sent, timeout=d.timeout) as reply:
        return json.load(reply)


# -- steps -----------------------------------------------------------------

def import_the_rows(d):
    sheet = os.path.join(d.home, "products.csv")
    with open(sheet, "w", encoding="utf-8") as file:
        file.writelines(",".join(row) + "\n" for row in ROWS)
    d.click_control(IMPORT_BUTTON, "push button", expect="window")
    use_file_dialog(d, sheet)
    d.wait_for(lambda: len((draft(d) or {}).get("productList", [])) == len(ROWS), "the rows in the draft")
    d.find_control(THIRD[0], "push button")  # the list open
    d.shot("05-product-list")


def poster_for_the_second_row(d):
    """The second row opened (collected) and a poster made for it: its own,
    so nothing says whose it is."""
    MADE["second"] = open_row(d, SECOND)  # the list stands open after the import
    open_tool(d, POSTER_TOOL, GENERATE_POSTER)
    images = len(requests_to(d, "/ai/image"))
    d.click_control(GENERATE_POSTER, "push button")
    wait_toast(d, lambda text: text == "活动海报已生成", "of the poster made", GENERATION_WAIT)
    posters = requests_to(d, "/ai/image")[images:]
    check(len(posters) == 1, "one press made %d image requests" % len(posters))
    MADE["poster request"] = posters[0]
    check(json.loads(MADE["poster request"]["body"]).get("productName") == MADE["second"],
          "the poster was asked for %r" % json.loads(MADE["poster request"]["body"]).get("productName"))
    d.shot("06-poster-second-row")
    check(not from_lines(d), "the poster page says %r on the poster's own product" % [c.name for c in from_lines(d)])


def english_copy_for_the_second_row(d):
    open_tool(d, COPY_TOOL, GENERATE_ENGLISH)
    texts = len(requests_to(d, "/ai/text"))
    d.click_control(GENERATE_ENGLISH, "push button")
    wait_toast(d, lambda text: text.startswith("英文文案已生成"), "of the English copy made", GENERATION_WAIT)
    asked = requests_to(d, "/ai/text")[texts:]
    check(len(asked) == 1 and "Product: " + MADE["second"] in json.loads(asked[0]["body"])["prompt"],
          "the English copy was not asked for %r" % MADE["second"])
    copy_control(d, EXPORT_COPY, "push button")  # the column's foot, below the English copy
    d.shot("07-english-second-row")
    check(not from_lines(d), "the copy page says %r on the copy's own product" % [c.name for c in from_lines(d)])


def third_row_names_the_poster(d):
    """The third row opened: the poster page still shows the second row's
    poster, and says so under it."""
    MADE["third"] = open_row(d, THIRD)
    open_tool(d, POSTER_TOOL, EXPORT_POSTER)
    line = d.find_control(from_note(MADE["second"]), "label")
    right_column = d.find_control(GENERATE_POSTER, "push button")
    d.shot("08-third-row-poster")
    check(line.box[0] + line.box[2] < right_column.box[0], "the poster's line stands in the right column: %r"
          % (line.box,))
    check([c.name for c in from_lines(d)] == [from_note(MADE["second"])],
          "the poster page says %r" % [c.name for c in from_lines(d)])


def poster_exported_under_its_product(d):
    """"导出海报" on the third row: the save dialog suggests the second row's
    name (its first 16 characters) and the file holds its poster, pixel for
    pixel the picture the stand-in served for it."""
    said, path = save_with_suggested_name(d, EXPORT_POSTER, "活动海报_*.png", "海报已导出")
    d.shot("09-poster-exported")
    expected = "活动海报_%s.png" % MADE["second"][:16]
    check(os.path.basename(path) == expected,
          "the poster was saved as %r, not %r (the open product is %r)"
          % (os.path.basename(path), expected, MADE["third"]))
    served = served_again(d, MADE["poster request"])["dataUrl"]
    poster = pixels(base64.b64decode(served.split(",", 1)[1]))
    with open(path, "rb") as file:
        saved = pixels(file.read())
    check((saved.width, saved.height) == (poster.width, poster.height) and saved.pixels == poster.pixels,
          "the saved poster (%dx%d) is not the one made for %r (%dx%d)"
          % (saved.width, saved.height, MADE["second"], poster.width, poster.height))


def copy_export_writes_the_english_under_its_product(d):
    """The copy page on the third row says whose the English copy is; the
    text export is the third row's, without that copy, and the copy goes into
    a file of its own beside it, named after the second row's product (its
    first 12 characters); the toast names that file."""
    open_tool(d, COPY_TOOL, GENERATE_ENGLISH)
    copy_control(d, from_note(MADE["second"]), "label")
    copy_control(d, EXPORT_COPY, "push button")
    d.shot("10-third-row-copy")
    def english_files():
        return set(glob.glob(os.path.join(d.home, "**", "跨境英文文案_*.txt"), recursive=True))
    before = english_files()
    said, path = save_with_suggested_name(d, EXPORT_COPY, "标题卖点_*.txt", "文案已导出")
    d.shot("11-copy-exported")
    with open(path, encoding="utf-8") as file:
        text = file.read()
    check(MADE["third"] in text and MADE["second"] not in text, "the text export is not the third row's:\n" + text)
    check(ENGLISH_HEADING not in text, "the third row's text export holds the English copy:\n" + text)
    expected_name = "跨境英文文案_%s.txt" % MADE["second"][:12]
    written = sorted(english_files() - before)
    check(written == [os.path.join(os.path.dirname(path), expected_name)],
          "beside %s the English copy was written as %r, not %r" % (path, written, expected_name))
    with open(written[0], encoding="utf-8") as file:
        first, _, MADE["english file"] = file.read().partition("\n")
    # Its first line names its product whole, and its offer ID: the file's
    # name holds only the start of the name.
    expected_first = "商品：%s（产品ID：%s）" % (MADE["second"], SECOND[1])
    check(first == expected_first, "the English copy's file begins %r, not %r" % (first, expected_first))
    check(MADE["english file"].startswith(ENGLISH_HEADING + "\n") and len(MADE["english file"].splitlines()) > 1,
          "the English copy's file holds %r" % MADE["english file"])
    expected = "文案已导出 · 英文文案%s，已另存为「%s」" % (from_note(MADE["second"]), expected_name)
    check(said == expected, "the toast says %r, not %r" % (said, expected))
    # The second row's export is suggested the same name (both products'
    # names begin with the same 12 characters): the seller has moved this
    # one away.
    os.remove(path)


def second_row_has_them_back(d):
    """The second row opened again (from the state kept for it): the poster
    and the English copy are its own, nothing says "来自", and its text
    export holds the English copy."""
    open_row(d, SECOND)
    open_tool(d, POSTER_TOOL, EXPORT_POSTER)
    d.shot("12-second-row-poster")
    check(not from_lines(d), "the poster page says %r on its own product" % [c.name for c in from_lines(d)])
    open_tool(d, COPY_TOOL, GENERATE_ENGLISH)
    copy_control(d, EXPORT_COPY, "push button")
    check(not from_lines(d), "the copy page says %r on its own product" % [c.name for c in from_lines(d)])
    said, path = save_with_suggested_name(d, EXPORT_COPY, "标题卖点_*.txt", "文案已导出")
    d.shot("13-second-row-copy-exported")
    with open(path, encoding="utf-8") as file:
        text = file.read()
    check(MADE["second"] in text and text.endswith("\n\n" + MADE["english file"]),
          "the second row's text export lacks its English copy (%r):\n%s" % (MADE["english file"], text))
    check(said == "文案已导出", "the toast says %r" % said)


def white_image_of_another_products_sku_refused(d):
    """Still on the second row, opened again after the third was collected:
    the SKU tool shows the third row's SKU pictures and says whose they are.
    "生成白底图" on one of them would draw the second row's name onto the
    third row's picture: the toast says whose the pictures are and how to
    make them this product's, and no image is asked for."""
    open_tool(d, RAIL_NAMES["sku"], MAKE_WHITE)
    d.find_control(from_note(MADE["third"]), "label")
    d.click_control("规格图 1", "push button")
    images = len(requests_to(d, "/ai/image"))
    d.click_control(MAKE_WHITE, "push button")
    expected = "SKU 图%s，不是当前商品的；请先打开「%s」再生成白底图" % (from_note(MADE["third"]), MADE["third"])
    # The refusal, or what a white image made would say.
    said = wait_toast(d, lambda text: text.startswith(("SKU 图", "白底 SKU 图")), "of the white image pressed")
    d.shot("14-second-row-white-refused")
    check(said == expected, "the toast says %r, not %r" % (said, expected))
    # Nothing was sent for the press: its button is the tool's again at once.
    d.find_control(MAKE_WHITE, "push button")
    sent = requests_to(d, "/ai/image")[images:]
    check(not sent, "images asked for with another product's SKU picture: %r"
          % [json.loads(r["body"]).get("productName") for r in sent])


def product_line(body):
    """The line of a video prompt that names its product."""
    return next((line for line in body["prompt"].splitlines() if line.startswith("商品：")), None)


def batch_video_of_a_row_without_a_link(d):
    """The fourth row, which has no link, opened from the second: the page
    keeps showing the second row's product, now under the fourth row's ID. A
    batch of videos over the list makes each row's video of one product: the
    fourth row's request carries the second product's picture with that
    product's name, as the second row's own request does, and not the fourth
    row's title."""
    open_tool(d, MAIN_TOOL, PRODUCT_LIST_BUTTON)
    d.click_control(PRODUCT_LIST_BUTTON, "push button")
    d.click_control(NO_LINK[0], "push button")
    wait_toast(d, lambda text: text == "该商品没有链接，无法采集", "of the row without a link")
    open_tool(d, RAIL_NAMES["video"], BATCH_VIDEOS)
    videos = len(requests_to(d, "/ai/video"))
    d.click_control(BATCH_VIDEOS, "push button")
    # Its summary, or the toast of a batch the service stopped ("…已停止批量出片…").
    said = wait_toast(d, lambda text: "批量出片" in text, "of the batch's end", BATCH_WAIT)
    d.shot("15-batch-videos")
    sent = [json.loads(r["body"]) for r in requests_to(d, "/ai/video")[videos:]]
    check(len(sent) == len(ROWS), "the batch (%r) sent %d video requests for %d rows" % (said, len(sent), len(ROWS)))
    second, fourth = sent[1], sent[3]
    check(NO_LINK[0] not in fourth["prompt"], "the fourth row's video names the row over another product's "
          "picture: %r" % product_line(fourth))
    check(fourth["image"] == second["image"], "the fourth row's video is not of the second product's picture")
    check(product_line(fourth) == product_line(second),
          "the fourth row's video of the second product's picture is named %r, the second row's %r"
          % (product_line(fourth), product_line(second)))


STEPS = SIGN_IN + [
    import_the_rows,
    poster_for_the_second_row,
    english_copy_for_the_second_row,
    third_row_names_the_poster,
    poster_exported_under_its_product,
    copy_export_writes_the_english_under_its_product,
    second_row_has_them_back,
    white_image_of_another_products_sku_refused,
    batch_video_of_a_row_without_a_link,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        # Exports reveal their file: the desktop opens nothing here.
        records_what_it_opens(desktop)
        # No product has a video of its own: the batch makes every row's.
        desktop.stand_in_args = ["--no-source-videos"]
        sys.exit(run_steps(STEPS, desktop))
