#!/usr/bin/env python3
"""The real client on an X display: first-run notice, SMS sign-in, workbench,
billing and back, sign-out with Ctrl+Shift+L, quit with Ctrl+Q.

Each step is one function taking the Desktop; later pages add their steps to
STEPS (or a script of their own built the same way). Screenshots land in
MAVELO_E2E_SHOTS (default: build/test/e2e-shots).
"""

import glob
import os
import re
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, WindowsShown, check, run_steps  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PHONE = "13800138000"
CODE = "123456"  # the stand-in's SMS code for every number

# The sign-in page's controls, by their names (a field's hint).
LOGIN = {
    "phoneField": "请输入手机号",
    "codeField": "6 位验证码",
    "sendCodeButton": "获取验证码",
    "primaryButton": "进入映岚AI工作台",
}
# The workbench's points button names the plan and the points ("专业版 · 1280
# 积分"); billing's button back to the workbench.
POINTS_BUTTON = re.compile(r".+ · \d+ 积分")
BACK_BUTTON = "← 返回工作台"


def desktop_entry(key):
    with open(os.path.join(ROOT, "desktop", "cn.mavelo.MaveloAI.desktop"), encoding="utf-8") as entry:
        for line in entry:
            if line.startswith(key + "="):
                return line.strip().split("=", 1)[1]
    return None


def launch_shows_sign_in(d):
    d.start()
    shows_sign_in(d)


# A draft cut short (a disk that filled up under another program, a copy
# broken off): the client cannot read it.
UNREADABLE_DRAFT = b'{"productList":[{"offerId":"710001","title":"\xe5\x84\xbf\xe7\xab\xa5\xe9\x81\xae'


def launch_with_an_unreadable_draft(d):
    d.start_display()
    d.start_stand_in()
    os.makedirs(d.client_folder)
    with open(os.path.join(d.client_folder, "workbench-draft.json"), "wb") as draft:
        draft.write(UNREADABLE_DRAFT)
    d.start_client()
    shows_sign_in(d)


def shows_sign_in(d):
    d.wait_log("native_show_login")
    window = d.wait_window_size("login")
    # The window stands centred on the screen, by its frame.
    window = d.wait_for(lambda: (lambda w: w if d.centred_on_screen(w) else None)(d.main_window()),
                        "the window centred on the screen")
    # Task bars group the window with the desktop entry, and show its icon.
    wm_class = d.window_property(window[0], "WM_CLASS")
    check(wm_class.endswith('"%s"' % desktop_entry("StartupWMClass")), "window class: " + wm_class)
    check(d.window_property(window[0], "_NET_WM_ICON"), "the window has no icon")


def first_run_notice_has_focus(d):
    # The notice opens about 0.8 s after launch, above the main window, with
    # the focus: Return presses its one button.
    # (The main window's re-show 0.3 s after launch comes before it, and
    # leaves it on top.)
    d.wait_window_in_front("the first-run notice")
    d.shot("01-first-run-notice")
    d.key("Return")
    d.wait_log("first_run_notice_shown")
    d.wait_windows(1, "the notice to close")


def sign_in_with_sms_code(d):
    d.click_control(LOGIN["phoneField"], "text")
    d.type_text(PHONE)
    d.click_control(LOGIN["sendCodeButton"], "push button")
    sent = d.wait_request("POST", "/mavelo-api/auth/sms/send")
    check('"%s"' % PHONE in sent["body"], "the code was asked for another number: " + sent["body"])
    d.click_control(LOGIN["codeField"], "text")
    d.type_text(CODE)
    d.shot("02-sign-in")
    d.click_control(LOGIN["primaryButton"], "push button", expect="page")
    d.wait_log("native_login_ok mode=login tab=code")
    d.wait_log("native_workbench_show")


def workbench_is_shown(d):
    d.wait_window_size("native-workbench")
    login = d.wait_request("POST", "/mavelo-api/auth/login/sms")
    check('"%s"' % CODE in login["body"], "the sign-in carried no code")
    with open(d.session_file, encoding="utf-8") as session:
        check('"token"' in session.read(), "the session file holds no token")
    mode = stat.S_IMODE(os.stat(d.session_file).st_mode)
    check(mode == 0o600, "the session file is readable by others: %o" % mode)
    d.shot("03-workbench")


def unreadable_draft_is_told(d):
    """Once the workbench is on the screen, a box over it says that the draft
    could not be read, where the copy set aside is, and that the workbench
    starts empty; Return closes it."""
    d.wait_window_in_front("the box about the unreadable draft")
    aside = glob.glob(os.path.join(d.client_folder, "workbench-draft.json.unreadable-*"))
    check(len(aside) == 1, "set aside: %r" % aside)
    with open(aside[0], "rb") as kept:
        check(kept.read() == UNREADABLE_DRAFT, "the copy set aside is not the draft as it was")
    name = os.path.basename(aside[0])
    check("draft_set_aside " + name in d.log_events(), "no log line for the draft set aside")
    d.shot("03-unreadable-draft-told")
    d.key("Return")
    d.wait_log("draft_set_aside_told " + name)
    d.wait_windows(1, "the box to close")


def open_billing(d):
    """Opens billing with the workbench's points button; waits until the
    billing page is on the screen (the window keeps its size)."""
    workbench = d.settled()
    d.click_control(POINTS_BUTTON, "push button", expect="page")
    d.wait_log("native_billing_show")
    d.wait_window_size("billing")
    return d.wait_changed(workbench, what="the billing page on the screen")


def billing_and_back(d):
    billing = open_billing(d)
    d.shot("04-billing", billing)
    d.click_control(BACK_BUTTON, "push button", expect="page")
    after = d.wait_log("native_billing_show")
    d.wait_log("native_workbench_show", after=after)
    d.wait_window_size("native-workbench")
    d.wait_changed(billing, what="the workbench back on the screen")


def sign_out_with_keys(d):
    d.key("ctrl+shift+l")
    d.wait_log("native_logout")
    d.wait_window_size("login")
    check(not os.path.exists(d.session_file), "the session file is still there after signing out")
    d.shot("05-signed-out")


def second_launch_hands_over(d):
    # Launching the client again shows the running one's window; the second
    # process ends at once, having shown no window of its own (it builds its
    # window while it learns that another client runs).
    watch = WindowsShown(d.display)
    second = subprocess.Popen([d.client_binary], env=d.client_environment(), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    try:
        d.wait_for(lambda: second.poll() is not None, "the second launch to end")
    finally:
        if second.poll() is None:
            second.kill()
        output = second.communicate()[0]
        shown = watch.close()
    check(not shown, "the second launch showed windows %s" % sorted(hex(w) for w in shown))
    check(second.returncode == 0, "the second launch ended with %s: %s" % (second.returncode, output))
    d.check_qml_warnings(output)
    d.wait_log("app_reopen")
    d.wait_window_size("login")
    check(len(d.client_windows()) == 1, "more than one window after the second launch")


def log_order_and_quit(d):
    expected = ["native_show_login", "native_login_ok mode=login tab=code", "native_workbench_show",
                "native_billing_show", "native_workbench_show", "native_show_login", "native_logout"]
    events = [e for e in d.log_events() if e in expected]
    check(events == expected, "log order:\n  " + "\n  ".join(d.log_events()))
    status = d.quit_client("ctrl+q")
    check(status == 0, "the client ended with status %s" % status)
    check(d.log_events()[-1] == "app_terminate", "app_terminate is not the last log line")
    check(os.path.exists(os.path.join(d.client_folder, "workbench-draft.json")), "no draft saved at quit")


STEPS = [
    launch_with_an_unreadable_draft,
    first_run_notice_has_focus,
    sign_in_with_sms_code,
    workbench_is_shown,
    unreadable_draft_is_told,
    billing_and_back,
    sign_out_with_keys,
    second_launch_hands_over,
    log_order_and_quit,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        # The client draws with Qt Quick's software renderer where OpenGL
        # draws on the processor, as it does on Xvfb (app/QuickRenderer.h),
        # and so the other scripts see. A seller's graphics card gets Qt
        # Quick's OpenGL renderer, whose traps offscreen tests never meet (a
        # page's root object built anew when its window changes): this
        # script goes through every page switch on it.
        desktop.client_settings = {"QSG_RHI_BACKEND": "opengl"}
        sys.exit(run_steps(STEPS, desktop))
