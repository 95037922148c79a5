#!/usr/bin/env python3
"""The workbench on an X display, as a seller uses it: sign in, collect a
pasted link before any product of a list is open and make a main image for
it, import a product sheet through the real file dialog, open a product from
the product list (the pasted product is in no row: the client asks first, and
a cancel keeps it; then the stand-in collects the row's link), collect a
pasted link, generate the current main image and see it on the canvas,
generate the whole set, export it through the folder dialog and find the
files, export it into the same place again (the client asks before replacing
the files there, and the set goes into a new folder), then open each tool of
the left rail. Every step saves a screenshot of the window.

The dialogs are Qt's own file dialogs: the file-name field has the focus when
they open, so a typed path and Return pick the file or the folder.
"""

import base64
import glob
import hashlib
import json
import os
import re
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, StepFailed, check, run_steps, tesseract  # noqa: E402
from tst_desktop import (first_run_notice_has_focus, launch_shows_sign_in,  # noqa: E402
                         sign_in_with_sms_code, workbench_is_shown)
from tst_tools_desktop import open_tool, tool_area, rail_pixel  # noqa: E402

# Page coordinates of the 1360 x 860 page area; a negative y counts from the
# bottom edge (see Desktop.page_point), for the action bar at the foot of the
# right column, so the steps also run on a page fitted to a small screen. The
# right column is 330 wide at the right edge; the rail 190 wide at the left.
LINK_FIELD = (1167, 260)
COLLECT_BUTTON = (1319, 260)
UPLOAD_BUTTON = (1195, 315)
# The top bar's first platform tab ("淘宝/天猫"), the first control Tab reaches.
FIRST_PLATFORM_TAB = (544, 26)
IMPORT_BUTTON = (1118, 367)
# "选品表 N 个" beside it, once the list holds products: opens the list.
PRODUCT_LIST_BUTTON = (1271, 367)
GENERATE_ONE_BUTTON = (1194, -81)
GENERATE_ALL_BUTTON = (1118, -31)
EXPORT_BUTTON = (1271, -31)
# The rail's rows of the other tools (the main-image tool is open).
RAIL_ROWS = [("sku", 254), ("detail", 302), ("video", 349), ("copy", 397), ("poster", 445)]
# Below the top bar: the left rail and the centre column, without the right
# column's fields.
TOP_BAR = 53
CENTRE_RIGHT = 1029


def left_and_centre(d):
    return (0, TOP_BAR, CENTRE_RIGHT, d.page_area()[1] - TOP_BAR)


def sheet_row(d, row):
    """The centre of a row of the product list sheet: a 460 x 540 sheet
    centred on the page, its first row 83 below the sheet's top, rows 61
    apart."""
    return (680, (d.page_area()[1] - 540) // 2 + 83 + row * 61)


def canvas_middle(d):
    """The middle of the main canvas's card, as (x, y, width, height): the
    card is a square of side min(W, H) - 40 centred in the canvas area (W 840
    wide, H from the reference bar's foot at 173 to 152 above the page's
    bottom edge, the filmstrip's top), centred on x 610."""
    height = d.page_area()[1]
    top, bottom = 173, height - 152
    side = min(840, bottom - top) - 40
    w, h = round(side * 0.77), round(side * 0.44)
    return (610 - w // 2, round((top + bottom - h) / 2), w, h)

API = "/mavelo-api"
# Nine fields a line, the title first (it may hold commas: the last eight
# fields are fixed); no header line.
SHEET_ROWS = [
    ("儿童遮阳帽", "710001", "https://detail.1688.com/offer/710001.html", "", "39.9", "1200", "12%", "店A", "义乌"),
    ("宽檐草帽, 可折叠", "710002", "https://detail.1688.com/offer/710002.html", "", "59", "800", "8%", "店B", "杭州"),
]
PASTED_LINK = "https://item.taobao.com/item.htm?id=8123"
# Collected while no product of the list is open: a product in no row.
UNLISTED_LINK = "https://item.taobao.com/item.htm?id=5501"


# -- helpers ---------------------------------------------------------------

def requests_to(d, path):
    return [r for r in d.requests() if r["method"] == "POST" and r["path"] == API + path]


def header(request, name):
    headers = request["headers"]
    pairs = headers.items() if isinstance(headers, dict) else headers
    return next((value for key, value in pairs if key.lower() == name.lower()), None)


def draft(d):
    try:
        with open(os.path.join(d.client_folder, "workbench-draft.json"), encoding="utf-8") as file:
            return json.load(file)
    except (FileNotFoundError, json.JSONDecodeError):
        return None


def current_product(d):
    """The open product's state in the draft ({} before there is one)."""
    state = draft(d) or {}
    return state.get("snapshots", {}).get(state.get("currentOfferId", ""), {})


def generated_sources(d):
    results = current_product(d).get("generated", {})
    return {int(index): result.get("src", "") for index, result in results.items() if result.get("src")}


def session_token(d):
    with open(d.session_file, encoding="utf-8") as session:
        return json.load(session)["token"]


def dark_share(d, picture, box):
    """The share of dark pixels (ink) in a box of the page."""
    region = picture.region(d.page_box(box))
    pixels = len(region) // 3
    dark = sum(1 for i in range(0, len(region), 3)
               if 0.2126 * region[i] + 0.7152 * region[i + 1] + 0.0722 * region[i + 2] < 0.35 * 255)
    return dark / pixels if pixels else 0.0


def use_file_dialog(d, path):
    """Waits for the client's file dialog to stand with the focus, types the
    path into its name field and accepts it; waits for the dialog to close."""
    dialog = d.wait_windows(2, "the file dialog")[1]
    d.wait_for(lambda: d.focused_window() == int(dialog[0]), "the focus on the file dialog")
    check(d.stands_above(dialog[0], d.main_window()[0]), "the file dialog stands behind the main window")
    d.type_text(path)
    d.shot("dialog-" + os.path.basename(path))
    d.key("Return")
    d.wait_windows(1, "the file dialog to close on " + path)


def answer_question(d, answer, shot):
    """Waits for the client's question box (a second window, above the main
    one, with the focus), saves a screenshot and answers it: "取消" with
    Return (it is the default button, so Return keeps the seller's work), the
    other button by Tab to it and space; waits for the box to close."""
    box = d.wait_windows(2, "the question box")[1]
    check(d.stands_above(box[0], d.main_window()[0]), "the question box stands behind the main window")
    d.wait_for(lambda: d.focused_window() == int(box[0]), "the focus on the question box")
    d.shot(shot, d.grab())
    if answer == "取消":
        d.key("Return")
    else:
        d.key("Tab", "space")
    d.wait_windows(1, "the question box to close")


def unlisted_state(d):
    """The draft's state of the product open while none of the list is ({}
    once a product of the list is open)."""
    state = draft(d) or {}
    return {} if state.get("currentOfferId") else state.get("snapshots", {}).get("__current__", {})


# -- the file dialogs' words and size ----------------------------------------

# English that Qt's file dialog writes where its Chinese is missing: the type
# column's "Folder" and the file types, sizes in bytes, English dates.
ENGLISH_DETAILS = re.compile(r"\b(Folder|image|document|bytes|Name|Size|Type|Modified|"
                             r"Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\b")
CHINESE_DATE = re.compile(r"\b20\d\d/\d{1,2}/\d{1,2} \d{1,2}:\d\d\b")


def read_text(picture, box):
    """The text tesseract reads in a box of the screen (x, y, w, h): English
    words and digits (an enlarged grey copy)."""
    x, y, w, h = box
    crop = subprocess.run(["convert", "ppm:-", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                           "-colorspace", "Gray", "-resize", "300%", "-normalize", "png:-"],
                          input=picture.ppm, check=True, capture_output=True).stdout
    return tesseract(crop, "--psm", "6")


def seller_folder(d):
    """A folder with what a seller keeps beside their photos; returns it, the
    number of its pictures and patterns of the sizes the dialog shows of those
    of a kilobyte and more ("2.0 kB", read by tesseract as "2.0 KB" or
    "2.0kB" too), which tell its listing from another folder's."""
    folder = os.path.join(d.home, "上新素材")
    os.makedirs(os.path.join(folder, "主图备份"))
    pictures = {"商品主图.jpg": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + bytes(2000),
                "白底图.png": b"\x89PNG\r\n\x1a\n" + bytes(300),
                "细节图.jpeg": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + bytes(70000)}
    for name, data in pictures.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)
    return folder, len(pictures), [re.compile(r"\b%s ?kB\b" % re.escape("%.1f" % (len(data) / 1024)), re.IGNORECASE)
                                   for data in pictures.values() if len(data) >= 1024]


def first_tab_shows_the_focus(d):
    """The first Tab on the workbench moves the focus to its first control,
    the first platform tab, and draws the focus ring around it."""
    x, y = FIRST_PLATFORM_TAB
    box = (x - 80, y - 24, 160, 48)
    before = d.settled(box)
    d.key("Tab")
    d.shot("03-first-tab", d.wait_changed(before, box, "the focus ring on the first platform tab"))


def file_dialog_speaks_chinese_and_fits(d):
    """The photo upload dialog as it opens on this screen: whole on the screen
    with its frame, its details in Chinese though the system's language is
    not (the client runs under LANG=C.UTF-8): in a seller's folder no English
    type, size or date, and each file's date whole, as 2026/12/15 11:58."""
    folder, pictures, sizes = seller_folder(d)
    d.click_page(*UPLOAD_BUTTON)
    dialog = d.wait_windows(2, "the upload dialog")[1]
    d.wait_for(lambda: d.focused_window() == int(dialog[0]), "the focus on the upload dialog")
    dialog = d.wait_for(lambda: next((w for w in d.client_windows() if w[0] == dialog[0] and d.frame_on_screen(w)),
                                     None), "the upload dialog whole on the screen")
    d.type_text(folder)
    d.key("Return")
    # The dialog opens on the home folder, whose details read as dates too:
    # the seller's folder is listed once its pictures' sizes are there. The
    # dialog is read where it stands at each look.
    read = {}

    def listed():
        window = next((w for w in d.client_windows() if w[0] == dialog[0]), None)
        if not window:
            return None
        picture = d.grab()
        read["text"] = text = read_text(picture, window[1:])
        whole = all(size.search(text) for size in sizes) and len(CHINESE_DATE.findall(text)) >= pictures + 1
        return (picture, text) if whole else None
    try:
        seen, text = d.wait_for(listed, "the seller's folder listed, each date in Chinese form")
    except StepFailed as failure:
        raise StepFailed("%s; read last:\n%s" % (failure, read.get("text"))) from None
    english = ENGLISH_DETAILS.findall(text)
    check(not english, "English in the dialog: %r\n%s" % (english, text))
    d.shot("dialog-upload-details", seen)
    # Escape closes the name field's list of matches, when it stands open,
    # then the dialog.
    while len(d.client_windows()) > 1:
        count = len(d.client_windows())
        d.key("Escape")
        d.wait_for(lambda: len(d.client_windows()) < count, "Escape to close what stands in front")


# -- steps -----------------------------------------------------------------

def collect_unlisted_product(d):
    """No product of a list is open: a pasted link is collected into the
    workbench and one main image is made for it."""
    d.click_page(*LINK_FIELD)
    d.type_text(UNLISTED_LINK)
    d.click_page(*COLLECT_BUTTON)
    d.wait_for(lambda: "5501" in unlisted_state(d).get("productName", ""), "the pasted product in the draft")
    # The link field is left empty for the links pasted later.
    d.click_page(*LINK_FIELD)
    d.key("ctrl+a", "BackSpace")
    d.click_page(*GENERATE_ONE_BUTTON)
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
    d.click_page(*sheet_row(d, 1))
    answer_question(d, "取消", "10-question-asked")
    kept = d.settled()
    d.shot("10-question-cancelled", kept)
    check(dark_share(d, kept, canvas) > 0.02, "the pasted product's main image left the canvas")
    check(draft(d) == saved, "cancelling the question changed the draft")
    check("5501" in unlisted_state(d).get("productName", "") and unlisted_state(d).get("generated"),
          "the draft lost the pasted product")
    check(len(requests_to(d, "/collect/product-link")) == collections, "a cancelled question opened the row")
    # The list opens again for the next step.
    d.click_page(*PRODUCT_LIST_BUTTON)
    d.wait_changed(kept, what="the product list open again")


def import_sheet(d):
    sheet = os.path.join(d.home, "products.csv")
    with open(sheet, "w", encoding="utf-8") as file:
        file.writelines(",".join(row) + "\n" for row in SHEET_ROWS)
    collections = len(requests_to(d, "/collect/product-link"))
    d.click_page(*IMPORT_BUTTON)
    use_file_dialog(d, sheet)
    # The sheet lands in the product list (saved in the draft) and the list opens.
    listed = d.wait_for(lambda: (draft(d) or {}).get("productList"), "the imported products in the draft")
    check([(p["title"], p["offerId"], p["shop"]) for p in listed] == [(r[0], r[1], r[7]) for r in SHEET_ROWS],
          "imported rows: %r" % listed)
    check(len(requests_to(d, "/collect/product-link")) == collections, "importing a sheet collected a product")
    d.shot("10-product-list")


def open_product_from_list(d):
    collections = len(requests_to(d, "/collect/product-link"))
    d.click_page(*sheet_row(d, 1))
    # The pasted product open until now is in no row: asked first.
    answer_question(d, "继续打开", "11-question-go-on")
    collected = d.wait_for(lambda: requests_to(d, "/collect/product-link")[collections:], "the row's collection")[0]
    check(json.loads(collected["body"]) == {"url": SHEET_ROWS[1][2]}, "collected " + collected["body"])
    d.wait_for(lambda: (draft(d) or {}).get("currentOfferId") == SHEET_ROWS[1][1] and
               len(current_product(d).get("uploaded", [])) > 0, "the opened product's photos in the draft")
    d.shot("11-product-opened")


def collect_pasted_link(d):
    before = len(requests_to(d, "/collect/product-link"))
    d.click_page(*LINK_FIELD)
    d.type_text(PASTED_LINK)
    d.click_page(*COLLECT_BUTTON)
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
    d.click_page(*GENERATE_ONE_BUTTON)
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
    check(" fail" not in log, "the log reports a failure:\n" + log)


def generate_whole_set(d):
    before = len(requests_to(d, "/ai/image"))
    d.click_page(*GENERATE_ALL_BUTTON)
    d.wait_for(lambda: len(requests_to(d, "/ai/image")) > before, "the set's first image request")
    d.shot("15-generating-set")
    # Taobao with the preset: five shots, each its own request with the token.
    d.wait_for(lambda: len(generated_sources(d)) == 5 and len(requests_to(d, "/ai/image")) >= before + 5,
               "five results in the draft", timeout=90)
    token = session_token(d)
    check(all(header(r, "Authorization") == "Bearer " + token for r in requests_to(d, "/ai/image")),
          "an image request without the token")
    d.shot("16-set-generated", d.settled(left_and_centre(d)))


def export_set(d):
    folder = os.path.join(d.home, "exports")
    os.makedirs(folder)
    d.click_page(*EXPORT_BUTTON)
    use_file_dialog(d, folder)
    sources = generated_sources(d)
    files = d.wait_for(lambda: (lambda f: f if len(f) == len(sources) else None)(
        sorted(glob.glob(os.path.join(folder, "映岚主图_*", "*.png")))), "the exported files")
    check(len({os.path.dirname(f) for f in files}) == 1, "the set went to several folders: %r" % files)
    for index in sorted(sources):
        named = [f for f in files if os.path.basename(f).startswith("%d-" % (index + 1))]
        check(len(named) == 1, "shot %d exported as %r" % (index + 1, named))
        with open(named[0], "rb") as file:
            written = file.read()
        expected = base64.b64decode(sources[index].split(",", 1)[1])
        check(written == expected, "%s differs from the generated image" % named[0])
    d.shot("17-exported")


def folder_sums(folder):
    """{file name: SHA-256} of the files of a folder."""
    sums = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as file:
            sums[name] = hashlib.sha256(file.read()).hexdigest()
    return sums


def opened_by_the_desktop(d):
    """What the client handed to the desktop to open (see records_what_it_opens)."""
    try:
        with open(os.path.join(d.home, "opened.txt"), encoding="utf-8") as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def records_what_it_opens(d):
    """Gives the client an xdg-open that opens nothing but notes each folder,
    file or link it is handed, a line each, in <home>/opened.txt."""
    folder = os.path.join(d.home, "bin")
    os.makedirs(folder)
    launcher = os.path.join(folder, "xdg-open")
    with open(launcher, "w", encoding="utf-8") as script:
        script.write('#!/bin/sh\nprintf \'%%s\\n\' "$1" >> "%s"\n' % os.path.join(d.home, "opened.txt"))
    os.chmod(launcher, stat.S_IRWXU)
    os.environ["PATH"] = folder + os.pathsep + os.environ.get("PATH", "")


def question_box(d):
    """The client's question box ("映岚 AI") over the main window, once it is
    up; None while the other window is still the file dialog."""
    windows = d.client_windows()
    if len(windows) != 2 or d.xdotool("getwindowname", windows[1][0]).strip() != "映岚 AI":
        return None
    return windows[1]


def export_set_again_into_a_new_folder(d):
    """The set exported into the same place again: the package folder there
    holds files of the names to be written, so the client asks first, in a box
    standing above the main window with the focus. Return chooses its default,
    "另存到新文件夹": the set goes into "<folder> (2)", which is opened, and
    the first folder's files stay byte for byte."""
    parent = os.path.join(d.home, "exports")
    folders = glob.glob(os.path.join(parent, "映岚主图_*"))
    check(len(folders) == 1, "the first export's folders: %r" % folders)
    first = folders[0]
    before = folder_sums(first)
    check(len(before) == len(generated_sources(d)), "the first export holds %r" % sorted(before))

    d.click_page(*EXPORT_BUTTON)
    dialog = d.wait_windows(2, "the folder dialog")[1]
    d.wait_for(lambda: d.focused_window() == int(dialog[0]), "the focus on the folder dialog")
    d.type_text(parent)
    d.key("Return")
    box = d.wait_for(lambda: question_box(d), "the question whether to replace the files")
    check(d.stands_above(box[0], d.main_window()[0]), "the question box stands behind the main window")
    d.wait_for(lambda: d.focused_window() == int(box[0]), "the focus on the question box")
    d.shot("17b-replace-question")
    check(folder_sums(first) == before, "files were written before the seller answered")

    d.key("Return")
    d.wait_windows(1, "the question box to close")
    second = first + " (2)"
    sources = generated_sources(d)
    d.wait_for(lambda: second in opened_by_the_desktop(d), "the new folder opened")
    written = folder_sums(second)
    check(len(written) == len(sources), "the new folder holds %r" % sorted(written))
    for index, source in sources.items():
        named = [name for name in written if name.startswith("%d-" % (index + 1))]
        check(len(named) == 1, "shot %d exported again as %r" % (index + 1, named))
        expected = hashlib.sha256(base64.b64decode(source.split(",", 1)[1])).hexdigest()
        check(written[named[0]] == expected, "%s differs from the generated image" % named[0])
    check(folder_sums(first) == before, "the first folder's files changed")
    check(sorted(glob.glob(os.path.join(parent, "*"))) == sorted([first, second]),
          "the exports folder holds %r" % glob.glob(os.path.join(parent, "*")))
    d.shot("17c-exported-to-new-folder")


def each_tool_panel(d):
    # The picked row is tinted with the brand colour, the others stay white.
    seen = set()
    before = d.settled(tool_area(d))
    for key, y in RAIL_ROWS:
        shown = open_tool(d, key, before, RAIL_ROWS)
        d.shot("20-tool-" + key, shown)
        r, g, b = rail_pixel(d, shown, y)
        check(r > b, "the row of %s is not tinted with the brand colour: %r" % (key, (r, g, b)))
        signature = shown.signature(d.page_box(tool_area(d)))
        check(signature not in seen, "the tool %s shows the same main area as another tool" % key)
        seen.add(signature)
        before = shown


def quit_saves_the_work(d):
    status = d.quit_client("ctrl+q")
    check(status == 0, "the client ended with status %s" % status)
    check(len(generated_sources(d)) == 5, "the draft lost the generated set at quit")


STEPS = [
    launch_shows_sign_in,
    first_run_notice_has_focus,
    sign_in_with_sms_code,
    workbench_is_shown,
    first_tab_shows_the_focus,
    file_dialog_speaks_chinese_and_fits,
    collect_unlisted_product,
    import_sheet,
    unlisted_product_kept_on_cancel,
    open_product_from_list,
    collect_pasted_link,
    generate_current_main_image,
    generate_whole_set,
    export_set,
    export_set_again_into_a_new_folder,
    each_tool_panel,
    quit_saves_the_work,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        records_what_it_opens(desktop)
        sys.exit(run_steps(STEPS, desktop))
