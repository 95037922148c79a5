#!/usr/bin/env python3
"""The workbench page on an X display, as a seller meets it: sign in, the
first Tab draws the focus ring, the photo upload dialog opens whole on the
screen and speaks Chinese, a photo cut short picked in it is refused by
name, photos picked just before Ctrl+Q are there after a restart, and each
tool of the left rail opens. Every step
saves a screenshot of the window.

The module also holds what the other workbench scripts share: the page's
positions, the sheet and links they use, readers of the client's draft and
of the stand-in's record, the page's toast, and the file dialogs and question
boxes as a seller answers them. The product list is driven by tst_product_list_desktop.py,
exports by tst_export_desktop.py, collecting over made work by
tst_collect_desktop.py.

The dialogs are Qt's own file dialogs: the file-name field has the focus when
they open, so a typed path and Return pick the file or the folder.
"""

import json
import os
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, StepFailed, check, run_steps, tesseract  # noqa: E402
from tst_desktop import (CODE, LOGIN, PHONE, first_run_notice_has_focus, launch_shows_sign_in,  # noqa: E402
                         sign_in_with_sms_code, workbench_is_shown)
from tst_tools_desktop import open_tool, tool_area, rail_pixel  # noqa: E402

# The main-image tool's controls, by their names (a field's hint, a button's
# label), for click_control.
LINK_FIELD = "粘贴 1688 / 淘宝 / 天猫链接"
COLLECT_BUTTON = "采集"
UPLOAD_BUTTON = "上传素材"
IMPORT_BUTTON = "导入选品表"
# "选品表 N 个" beside it, once the list holds products: opens the list.
PRODUCT_LIST_BUTTON = re.compile(r"选品表 \d+ 个")
GENERATE_ONE_BUTTON = "生成当前主图"
GENERATE_ALL_BUTTON = re.compile(r"一键生成 \d+ 张")
EXPORT_BUTTON = "导出"
# The top bar's first platform tab ("淘宝/天猫"), the first control Tab
# reaches, in page coordinates.
FIRST_PLATFORM_TAB = (544, 26)
# The rail's rows of the other tools (the main-image tool is open).
RAIL_ROWS = [("sku", 254), ("detail", 302), ("video", 349), ("copy", 397), ("poster", 445)]
# Below the top bar: the left rail and the centre column, without the right
# column's fields.
TOP_BAR = 53
CENTRE_RIGHT = 1029


def left_and_centre(d):
    return (0, TOP_BAR, CENTRE_RIGHT, d.page_area()[1] - TOP_BAR)


def click_row(d, row, expect=None):
    """Clicks a row of the open product list: the button named after the
    row's product (see click_control for `expect`)."""
    d.click_control(SHEET_ROWS[row][0], "push button", expect=expect)


def click(d, control, expect=None):
    """Clicks a control of the main-image tool (a name above; the link field
    is a text field, the rest are buttons)."""
    d.click_control(control, "text" if control == LINK_FIELD else "push button", expect=expect)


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

# The title of the client's question boxes (the dialogs' titles name what
# they are for).
QUESTION_TITLE = "映岚 AI"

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


def toast(d):
    """What the page's toast says now, read over the accessibility tree (its
    status bar); None while there is none."""
    bars = [c.name for c in d.client_tree().controls(d.client.pid) or [] if c.role == "status bar"]
    return bars[0] if bars else None


def wait_toast(d, test, what, timeout=None):
    """Waits until the toast's text passes `test`; returns the text."""
    return d.wait_for(lambda: (lambda text: text if text and test(text) else None)(toast(d)),
                      "the toast " + what, timeout)


def current_product(d):
    """The open product's state in the draft: the row's, or that of the
    product in no row ("__current__"); {} before there is one."""
    state = draft(d) or {}
    return state.get("snapshots", {}).get(state.get("currentOfferId") or "__current__", {})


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
    d.wait_window_in_front("the file dialog")
    d.type_text(path)
    d.shot("dialog-" + os.path.basename(path))
    d.key("Return")
    d.wait_windows(1, "the file dialog to close on " + path)


def answer_question(d, answer, shot):
    """Waits for the client's question box (a second window, above the main
    one, with the focus), saves a screenshot and answers it: "取消" with
    Return (it is the default button, so Return keeps the seller's work), the
    other button by Tab to it and space; waits for the box to close."""
    d.wait_window_in_front("the question box", QUESTION_TITLE)
    d.shot(shot, d.grab())
    if answer == "取消":
        d.key("Return")
    else:
        d.key("Tab", "space")
    d.wait_windows(1, "the question box to close")


def sign_in_again(d):
    """The client started again, on the draft it saved: the sign-in page,
    then the workbench."""
    after = len(d.log_events())
    sent = len(requests_to(d, "/auth/sms/send"))
    d.start_client()
    d.wait_log("native_show_login", after)
    d.wait_window_size("login")
    d.click_control(LOGIN["phoneField"], "text")
    d.type_text(PHONE)
    d.click_control(LOGIN["sendCodeButton"], "push button")
    d.wait_for(lambda: len(requests_to(d, "/auth/sms/send")) > sent, "the code asked for")
    d.click_control(LOGIN["codeField"], "text")
    d.type_text(CODE)
    d.click_control(LOGIN["primaryButton"], "push button", expect="page")
    d.wait_log("native_workbench_show", after)
    d.wait_window_size("native-workbench")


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


def read_text(picture, box, layout="6", scale=300):
    """The text tesseract reads in a box of the screen (x, y, w, h): English
    words and digits (an enlarged grey copy), read as one block of lines
    unless another page layout is named (tesseract's --psm)."""
    x, y, w, h = box
    crop = subprocess.run(["convert", "ppm:-", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                           "-colorspace", "Gray", "-resize", "%d%%" % scale, "-normalize", "png:-"],
                          input=picture.ppm, check=True, capture_output=True).stdout
    return tesseract(crop, "--psm", layout)


# Ways of reading a window of mixed parts (a side bar beside a list): one
# block of lines can join a list's row to the side bar's and misread it, the
# same way on every look while the window stays as it is, so each look reads
# it another way.
MIXED_READINGS = [("6", 300), ("4", 300), ("11", 300), ("6", 400)]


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
    click(d, UPLOAD_BUTTON, expect="window")
    dialog = d.wait_window_in_front("the upload dialog")
    dialog = d.wait_for(lambda: next((w for w in d.client_windows() if w[0] == dialog[0] and d.frame_on_screen(w)),
                                     None), "the upload dialog whole on the screen")
    d.type_text(folder)
    d.key("Return")
    # The dialog opens on the home folder, whose details read as dates too:
    # the seller's folder is listed once its pictures' sizes are there. The
    # dialog is read where it stands at each look.
    read = {"looks": 0}

    def listed():
        window = next((w for w in d.client_windows() if w[0] == dialog[0]), None)
        if not window:
            return None
        picture = d.grab()
        layout, scale = MIXED_READINGS[read["looks"] % len(MIXED_READINGS)]
        read["looks"] += 1
        read["text"] = text = read_text(picture, window[1:], layout, scale)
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


# -- a photo cut short --------------------------------------------------------

def canvas_box(d):
    """The left rail and the canvas, above the strip of shots and the toast
    (24 above the page's foot), in page coordinates."""
    return (0, TOP_BAR, CENTRE_RIGHT, d.page_area()[1] - TOP_BAR - 160)


def changed_share(before, after, box):
    """The share of the pixels of a box of the screen that differ between
    two Pictures (a few around a text drawn again from its glyphs do)."""
    old, new = before.region(box), after.region(box)
    pixels = len(old) // 3
    return sum(1 for i in range(0, len(old), 3) if old[i:i + 3] != new[i:i + 3]) / pixels if pixels else 0.0


def photo_png(width, height):
    """A PNG of a photo-like picture (every pixel differs from its
    neighbours, so its data run through all of the file)."""
    rows = b"".join(b"\0" + bytes(((x * 7 + y) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255)[c]
                                   for x in range(width) for c in range(3))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def large_photo_png(width, height):
    """A large PNG, as a camera's raw converter leaves one: its rows are
    slices of one long run of photo-like bytes, each starting elsewhere, so
    that its data run through all of the file (made in a second or two)."""
    row_bytes = width * 3
    run = bytes(((i * 7) ^ (i >> 5)) & 255 for i in range(row_bytes + 3 * 1021))
    rows = b"".join(b"\0" + run[(y * 3) % 3063:(y * 3) % 3063 + row_bytes] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def broken_photo_is_refused(d):
    """A photo whose copy broke off at 60 % of its bytes, picked in the
    upload dialog from the seller's folder, is refused: the toast names the
    file; the rail's count of photos and the empty canvas stay as they were,
    and the product holds no photo. So is a photo of 8000 × 6000 broken off
    the same way, read to where it breaks off however large it is."""
    empty = d.settled(canvas_box(d))
    for name, whole, shot in (("断了的主图.png", photo_png(320, 240), "30-broken-photo-refused"),
                              ("断了的大图.png", large_photo_png(8000, 6000), "31-large-broken-photo-refused")):
        path = os.path.join(d.home, "上新素材", name)
        with open(path, "wb") as file:
            file.write(whole[:len(whole) * 60 // 100])
        click(d, UPLOAD_BUTTON, expect="window")
        use_file_dialog(d, path)
        said = wait_toast(d, lambda text: name in text, "naming the file refused")
        check(said == "图片「%s」无法读取（文件不完整或已损坏），未添加" % name, "the toast says: %r" % said)
        shown = d.settled(canvas_box(d))
        d.shot(shot, shown)
        changed = changed_share(empty, shown, d.page_box(canvas_box(d)))
        check(changed < 0.01, "%.0f %% of the rail and the canvas changed: a photo was added" % (changed * 100))
        check(not current_product(d).get("uploaded"),
              "a photo in the product: %r" % current_product(d).get("uploaded"))


# -- photos picked, then quit ----------------------------------------------

def phone_photos(folder, count):
    """Photos as a phone takes them (4000 × 3000 JPEGs of a few megabytes,
    each its own), written into `folder`; returns their names."""
    names = []
    for i in range(count):
        name = "IMG_20260315_1015%02d.jpg" % i
        subprocess.run(["convert", "-size", "4000x3000", "-seed", str(i + 1), "plasma:", "-attenuate", "0.3",
                        "+noise", "Gaussian", "-quality", "90", os.path.join(folder, name)], check=True)
        names.append(name)
    return names


def picked_photos_survive_a_quit(d):
    """Four phone photos picked in the upload dialog, then Ctrl+Q at once,
    while they are still being read: the quit waits for them, the draft it
    saves holds them, and the client started again shows them as the
    product's reference photos (the strip's "参考图 1" … "参考图 4")."""
    folder = os.path.join(d.home, "上新素材")
    names = phone_photos(folder, 4)
    click(d, UPLOAD_BUTTON, expect="window")
    d.wait_window_in_front("the upload dialog")
    d.type_text(folder)
    d.key("Return")
    d.type_text(" ".join('"%s"' % name for name in names))
    d.key("Return")
    main = d.wait_windows(1, "the upload dialog to close")[0]
    # Ctrl+Q goes to the window with the focus: the main window's, which a
    # window manager gives back when the dialog closes; on a bare display
    # nothing does, so the step gives it as a window manager would.
    if not d.window_manager:
        d.xdotool("windowfocus", "--sync", str(main[0]))
    d.wait_for(lambda: d.focused_window() == int(main[0]), "the focus back on the main window")
    after = len(d.log_events())
    status = d.quit_client("ctrl+q")
    check(status == 0, "the client ended with status %s" % status)
    uploaded = current_product(d).get("uploaded") or []
    check(len(uploaded) == 4, "the draft holds %d photos after the quit" % len(uploaded))
    events = d.log_events()[after:]
    check(any(event.startswith("quit_waits") and "photos=1" in event for event in events),
          "the quit came after the photos were read (no wait for them in the log: %r)" % events)
    sign_in_again(d)
    for i in range(4):
        d.find_control("参考图 %d" % (i + 1), "push button")
    d.shot("32-photos-kept-after-a-quit", d.settled(canvas_box(d)))


# -- steps -----------------------------------------------------------------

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

def quits(d):
    status = d.quit_client("ctrl+q")
    check(status == 0, "the client ended with status %s" % status)


# Sign-in up to the workbench, the first steps of every workbench script.
SIGN_IN = [launch_shows_sign_in, first_run_notice_has_focus, sign_in_with_sms_code, workbench_is_shown]

STEPS = SIGN_IN + [
    first_tab_shows_the_focus,
    file_dialog_speaks_chinese_and_fits,
    broken_photo_is_refused,
    picked_photos_survive_a_quit,
    each_tool_panel,
    quits,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
