#!/usr/bin/env python3
"""Exporting the main images on an X display, as a seller does it: sign in,
collect a pasted link, generate the whole set, export it through the folder
dialog and find the files, export it into the same place again (the client
asks before replacing the files there, and the set goes into a new folder,
which is opened), and quit with the set saved in the draft. Then the nine-shot
set of the TikTok tab: made, the client quit and started again, which opens on
the Taobao tab's settings; the product comes back under its TikTok shots, and
its export writes all nine, each named after its TikTok shot. Every step saves
a screenshot of the window.
"""

import base64
import glob
import hashlib
import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_product_list_desktop import collect_pasted_link  # noqa: E402
from tst_workbench_desktop import (EXPORT_BUTTON, GENERATE_ALL_BUTTON, QUESTION_TITLE, SIGN_IN,  # noqa: E402
                                   answer_question, click, current_product, generated_sources, header,
                                   left_and_centre, requests_to, session_token, sign_in_again,
                                   use_file_dialog)

# The TikTok tab's nine shots, as its export names the files.
TIKTOK_FILES = ["1-白底首图.png", "2-生活场景.png", "3-核心卖点.png", "4-细节特写.png", "5-使用场景.png",
                "6-卖点补充.png", "7-材质工艺.png", "8-尺寸参数.png", "9-白底展示.png"]
# The filmstrip's ninth shot: only the TikTok set has one.
NINTH_SHOT = "主图⑨"


def generate_whole_set(d):
    before = len(requests_to(d, "/ai/image"))
    click(d, GENERATE_ALL_BUTTON)
    d.wait_for(lambda: len(requests_to(d, "/ai/image")) > before, "the set's first image request")
    d.shot("15-generating-set")
    # Taobao with the preset: five shots, each its own request with the token.
    d.wait_for(lambda: len(generated_sources(d)) == 5 and len(requests_to(d, "/ai/image")) >= before + 5,
               "five results in the draft", timeout=90)
    token = session_token(d)
    check(all(header(r, "Authorization") == "Bearer " + token for r in requests_to(d, "/ai/image")),
          "an image request without the token")
    d.shot("16-set-generated", d.settled(left_and_centre(d)))


def export_into(d, name, count, what):
    """Exports the main images through the file dialog into a new folder
    `name` of the home; waits for the set's `count` pictures there and
    returns their paths, sorted."""
    folder = os.path.join(d.home, name)
    os.makedirs(folder)
    click(d, EXPORT_BUTTON, expect="window")
    use_file_dialog(d, folder)
    return d.wait_for(lambda: (lambda f: f if len(f) == count else None)(
        sorted(glob.glob(os.path.join(folder, "映岚主图_*", "*.png")))), what)


def image_bytes(source):
    """The bytes of a generated image's data URL."""
    return base64.b64decode(source.split(",", 1)[1])


def export_set(d):
    sources = generated_sources(d)
    files = export_into(d, "exports", len(sources), "the exported files")
    check(len({os.path.dirname(f) for f in files}) == 1, "the set went to several folders: %r" % files)
    for index in sorted(sources):
        named = [f for f in files if os.path.basename(f).startswith("%d-" % (index + 1))]
        check(len(named) == 1, "shot %d exported as %r" % (index + 1, named))
        with open(named[0], "rb") as file:
            written = file.read()
        expected = image_bytes(sources[index])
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

    click(d, EXPORT_BUTTON, expect="window")
    d.wait_window_in_front("the folder dialog")
    d.type_text(parent)
    d.key("Return")
    # The dialog gives way to the question box.
    d.wait_window_in_front("the question whether to replace the files", QUESTION_TITLE)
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
        expected = hashlib.sha256(image_bytes(source)).hexdigest()
        check(written[named[0]] == expected, "%s differs from the generated image" % named[0])
    check(folder_sums(first) == before, "the first folder's files changed")
    check(sorted(glob.glob(os.path.join(parent, "*"))) == sorted([first, second]),
          "the exports folder holds %r" % glob.glob(os.path.join(parent, "*")))
    d.shot("17c-exported-to-new-folder")


def quit_saves_the_work(d):
    status = d.quit_client("ctrl+q")
    check(status == 0, "the client ended with status %s" % status)
    check(len(generated_sources(d)) == 5, "the draft lost the generated set at quit")
    kept_for = current_product(d).get("platform")
    check(kept_for == "taobao", "the set was kept for %r" % kept_for)


def tiktok_set_is_made(d):
    """The TikTok tab over the five Taobao images asks first; going on shows
    its nine shots, generated as one set, which the draft keeps at quit with
    the tab they were made under."""
    click(d, "TikTok", expect="window")
    answer_question(d, "继续切换", "18-switch-to-tiktok")
    d.find_control(NINTH_SHOT, "push button")
    before = len(requests_to(d, "/ai/image"))
    click(d, "一键生成 9 张")
    d.wait_for(lambda: len(generated_sources(d)) == 9 and len(requests_to(d, "/ai/image")) >= before + 9,
               "nine results in the draft", timeout=120)
    d.shot("19-tiktok-set", d.settled(left_and_centre(d)))
    status = d.quit_client("ctrl+q")
    check(status == 0, "the client ended with status %s" % status)
    check(len(generated_sources(d)) == 9, "the draft lost the TikTok set at quit")
    kept_for = current_product(d).get("platform")
    check(kept_for == "tiktok", "the TikTok set was kept for %r" % kept_for)


def tiktok_set_comes_back_under_its_shots(d):
    """Started again (its settings start on the Taobao tab), the page comes
    back on the TikTok tab with the set's nine shots."""
    sign_in_again(d)
    d.find_control(NINTH_SHOT, "push button")
    d.find_control("一键生成 9 张", "push button")
    d.shot("20-tiktok-set-again", d.settled(left_and_centre(d)))


def tiktok_set_exports_all_nine(d):
    sources = generated_sources(d)
    check(len(sources) == 9, "the draft holds %d images" % len(sources))
    files = export_into(d, "exports-tiktok", 9, "the nine exported files")
    names = sorted(os.path.basename(f) for f in files)
    check(names == sorted(TIKTOK_FILES), "the TikTok set was exported as %r" % names)
    for index, source in sources.items():
        with open(os.path.join(os.path.dirname(files[0]), TIKTOK_FILES[index]), "rb") as file:
            check(file.read() == image_bytes(source),
                  "%s differs from the generated image" % TIKTOK_FILES[index])
    d.shot("21-tiktok-exported")


STEPS = SIGN_IN + [
    collect_pasted_link,
    generate_whole_set,
    export_set,
    export_set_again_into_a_new_folder,
    quit_saves_the_work,
    sign_in_again,
    tiktok_set_is_made,
    tiktok_set_comes_back_under_its_shots,
    tiktok_set_exports_all_nine,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        records_what_it_opens(desktop)
        sys.exit(run_steps(STEPS, desktop))
