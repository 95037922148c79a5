#!/usr/bin/env python3
"""No video is paid for while a product is being collected, on an X display,
as a seller meets it: sign in, import a sheet and open its first row
(collected), then open the second row, which the list has not opened yet,
and press "一键生成本商品视频" while its collection is out (the stand-in held
stopped, so the collection waits for its answer). The workbench still holds
the first row's pictures then: the toast says to wait for the collection and
no video request goes out. Once the second row is in, the same press asks
for a video. Then a third row is opened from the main-image tool with the
stand-in held, and "上传素材" is pressed while its collection is out: the
photo would be added to a product about to be replaced, so no file dialog
opens and the toast says to wait. Last, a SKU white image is pressed with the
stand-in held, so that the run waits for its SKU picture's download, and a
pasted link is collected meanwhile: the question counts only the white image
already made, not the run that has sent nothing, and once the stand-in
answers the run is dropped at the till: no image is asked for and the points
stay. Every step saves a screenshot of the window.
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_billing_desktop import service_points  # noqa: E402
from tst_collect_desktop import paste_link  # noqa: E402
from tst_origin_desktop import MAIN_TOOL, open_row, open_tool, wait_toast  # noqa: E402
from tst_tools_desktop import RAIL_NAMES  # noqa: E402
from tst_workbench_desktop import (API, COLLECT_BUTTON, IMPORT_BUTTON, PRODUCT_LIST_BUTTON,  # noqa: E402
                                   QUESTION_TITLE, SHEET_ROWS, SIGN_IN, UPLOAD_BUTTON, click_row, current_product,
                                   draft, requests_to, use_file_dialog)

FIRST, SECOND = SHEET_ROWS[0], SHEET_ROWS[1]
THIRD = ("夏日渔夫帽", "710003", "https://detail.1688.com/offer/710003.html", "", "29", "500", "10%", "店C", "宁波")
MAKE_VIDEO = "一键生成本商品视频"
COLLECTING = "正在采集商品，请稍候…"
WAIT_FOR_THE_COLLECTION = "正在采集商品，请稍候再生成"
WAIT_TO_UPLOAD = "正在采集商品，请稍候再上传"
VIDEO = "/ai/video"
SWITCH_PRODUCT = "切换商品"
# The SKU tool's controls, by their names; its button says "生成中…" while a
# white image is under way.
MAKE_WHITE = "生成白底图"
MAKING = "生成中…"
WHITE_MADE = "导出白底图（1 张）"
IMAGE = "/ai/image"
# Collected over the third row while a white image waits for its picture.
HELD_RUN_LINK = "https://item.taobao.com/item.htm?id=8807"
# What a collection over a row asks when a white image has been made.
COLLECT_QUESTION = re.compile(r"采集新商品会替换 SKU 图和详情图.*")
# The top bar's points button ("专业版 · 1270 积分"): the points the page shows.
POINTS_BUTTON = re.compile(r".* · \d+ 积分")
# Each run ends by reading the account's points again.
RUN_OVER = "wb_loadAccount"


# -- steps -----------------------------------------------------------------

def first_row_opened(d):
    """A sheet imported through the file dialog and its first row opened
    (collected)."""
    sheet = os.path.join(d.home, "products.csv")
    with open(sheet, "w", encoding="utf-8") as file:
        file.writelines(",".join(row) + "\n" for row in SHEET_ROWS + [THIRD])
    d.click_control(IMPORT_BUTTON, "push button", expect="window")
    use_file_dialog(d, sheet)
    d.wait_for(lambda: (draft(d) or {}).get("productList"), "the imported products in the draft")
    open_row(d, FIRST)
    d.shot("05-first-row")


def no_video_while_the_second_row_is_collected(d):
    """The second row opened from the video tool with the stand-in held: its
    collection is out while the video tool, still showing the first row's
    pictures, is pressed. The toast says why nothing starts; nothing is asked
    of the service, also once it answers again. The block holds the service
    for just the row's click and the press."""
    open_tool(d, RAIL_NAMES["video"], MAKE_VIDEO)
    d.click_control(SWITCH_PRODUCT, "push button")
    d.find_control(SECOND[0], "push button")
    with d.stand_in_held():
        click_row(d, 1)
        wait_toast(d, lambda text: text == COLLECTING, "of the collection out")
        d.click_control(MAKE_VIDEO, "push button")
        wait_toast(d, lambda text: text == WAIT_FOR_THE_COLLECTION, "saying to wait for the collection")
    d.shot("06-video-while-collecting")
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == SECOND[1]
               and SECOND[1] in current_product(d).get("productName", ""), "the second row's product in the draft")
    check(not requests_to(d, VIDEO), "a video was asked for while the second row was collected: %r"
          % [json.loads(r["body"]).get("prompt") for r in requests_to(d, VIDEO)])
    d.shot("07-second-row-in")


def video_once_the_second_row_is_in(d):
    """Once the second row is in, the same press asks for its video."""
    d.click_control(MAKE_VIDEO, "push button")
    d.wait_request("POST", API + VIDEO)
    check(len(requests_to(d, VIDEO)) == 1, "one press asked for %d videos" % len(requests_to(d, VIDEO)))
    d.shot("08-video-asked-for")


def no_upload_while_the_third_row_is_collected(d):
    """The third row opened from the main-image tool with the stand-in held:
    "上传素材" pressed while its collection is out opens no file dialog (one
    would fail the step at once) and the toast says to wait; the row then
    comes in as collected."""
    open_tool(d, MAIN_TOOL, PRODUCT_LIST_BUTTON)
    d.click_control(PRODUCT_LIST_BUTTON, "push button")
    d.find_control(THIRD[0], "push button")
    with d.stand_in_held():
        d.click_control(THIRD[0], "push button")
        wait_toast(d, lambda text: text == COLLECTING, "of the collection out")
        d.click_control(UPLOAD_BUTTON, "push button")
        wait_toast(d, lambda text: text == WAIT_TO_UPLOAD, "saying to wait for the collection")
        d.shot("09-upload-while-collecting")
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == THIRD[1] and current_product(d).get("uploaded"),
               "the third row's product, with its photos, in the draft")
    d.shot("10-third-row-in")


def shown_points(d):
    """The points the top bar's button shows."""
    return int(re.search(r"(\d+) 积分", d.find_control(POINTS_BUTTON, "push button").name).group(1))


def points_in_step(d):
    """Waits until the page shows the account's points as the stand-in has
    them; returns them."""
    return d.wait_for(lambda: (lambda points: points if shown_points(d) == points else None)(service_points(d)),
                      "the page to show the account's points")


def no_white_image_sent_once_a_collection_began(d):
    """A white image made of the third row's first SKU picture (so that a
    collection asks first), a link pasted; then, with the stand-in held, a
    white image of the second picture pressed: the run waits for that
    picture's download. The link collected meanwhile asks about the white
    image made, not about the run, which has sent nothing ("继续采集"
    answered). Once the stand-in answers, the run ends without asking for an
    image and the points the page shows stay as they were."""
    open_tool(d, RAIL_NAMES["sku"], MAKE_WHITE)
    d.click_control("规格图 1", "push button")
    began = len(d.log_events())
    d.click_control(MAKE_WHITE, "push button")
    d.wait_log(RUN_OVER, after=began)
    d.find_control(WHITE_MADE, "push button")
    open_tool(d, MAIN_TOOL, COLLECT_BUTTON)
    paste_link(d, HELD_RUN_LINK)
    open_tool(d, RAIL_NAMES["sku"], MAKE_WHITE)
    d.click_control("规格图 2", "push button")
    points = points_in_step(d)
    images = len(requests_to(d, IMAGE))
    began = len(d.log_events())
    with d.stand_in_held():
        d.click_control(MAKE_WHITE, "push button")
        # Under way, and it can only be waiting for the held stand-in.
        d.find_control(MAKING, "push button")
        open_tool(d, MAIN_TOOL, COLLECT_BUTTON)
        d.click_control(COLLECT_BUTTON, "push button", expect="window")
        d.wait_window_in_front("the question box", QUESTION_TITLE)
        asked = d.find_control(COLLECT_QUESTION).name
        d.shot("11-question-run-unsent", d.grab())
        check("1 张 SKU 白底图" in asked and "正在生成" not in asked,
              "the question counts a white image not sent: %r" % asked)
        d.key("Tab", "space")
        d.wait_windows(1, "the question box to close")
    d.wait_log(RUN_OVER, after=began)
    d.wait_for(lambda: HELD_RUN_LINK[-4:] in current_product(d).get("productName", "")
               and current_product(d).get("uploaded"), "the pasted product, with its photos, in the draft")
    sent = [json.loads(r["body"]).get("outputType") for r in requests_to(d, IMAGE)[images:]]
    check(not sent, "images asked for after the collection began: %r" % sent)
    check(points_in_step(d) == points, "points spent on a white image not sent")
    d.shot("12-collected-nothing-spent")


STEPS = SIGN_IN + [
    first_row_opened,
    no_video_while_the_second_row_is_collected,
    video_once_the_second_row_is_in,
    no_upload_while_the_third_row_is_collected,
    no_white_image_sent_once_a_collection_began,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
