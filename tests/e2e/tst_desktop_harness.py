#!/usr/bin/env python3
"""The end-to-end harness itself on a private X display: a window that closes
or hides between being listed and being looked at is "not yet" to every probe
of a window (xdotool, xwininfo, xprop, xwd), a listing of the client's windows
leaves it out, and the walk of the window tree goes on past a window closed
under it. On a machine busy with other work a dialog closes
between any two of the harness's calls, so each case is set up here by hand:
windows of this process (made through Xlib), closed or hidden at the moment
the case needs.

Clicks on controls (click_control) are tried on a small Qt Quick scene run by
Qt's own `qml` runtime, which publishes its controls over AT-SPI as the
client does: a button cut by a scrolled column's foot is clicked in what
shows of it; a control that is not there, or stands under another, fails the
click at once naming what is there; a window the click opens unasked fails
the next wait at once, naming it.
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import WINDOW_GONE, Deadline, Desktop, StepFailed, WindowGone, load_x11  # noqa: E402


class Windows:
    """Plain windows of this process on a display, as a client makes them:
    mapped, and named with this process's id (_NET_WM_PID), which is how
    the harness finds the client's windows."""

    def __init__(self, display):
        self.x11 = x11 = load_x11()
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                            ctypes.c_ulong]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
        for name in ("XMapWindow", "XUnmapWindow", "XDestroyWindow"):
            getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.dpy = x11.XOpenDisplay(display.encode())
        assert self.dpy, "cannot open the display " + display

    def close(self):
        self.x11.XCloseDisplay(self.dpy)

    def open(self, name, width, height, parent=None, at=(10, 10), border=0, ours=True):
        """A mapped window of `width` x `height` at `at` in `parent` (the
        root by default), named with this process's id unless not `ours`;
        returns its id."""
        x11 = self.x11
        window = x11.XCreateSimpleWindow(self.dpy, parent or x11.XDefaultRootWindow(self.dpy), *at, width, height,
                                         border, 0, 0xffffff)
        if ours:
            pid = (ctypes.c_long * 1)(os.getpid())
            x11.XChangeProperty(self.dpy, window, x11.XInternAtom(self.dpy, b"_NET_WM_PID", 0), 6, 32, 0, pid, 1)
        x11.XStoreName(self.dpy, window, name.encode())
        x11.XMapWindow(self.dpy, window)
        x11.XSync(self.dpy, 0)
        return window

    def intern(self, name):
        self.x11.XInternAtom(self.dpy, name.encode(), 0)
        self.x11.XSync(self.dpy, 0)

    def focus(self, window):
        """Gives `window` the keyboard focus (back to the root when it closes)."""
        self.x11.XSetInputFocus(self.dpy, window, 1, 0)  # RevertToPointerRoot, CurrentTime
        self.x11.XSync(self.dpy, 0)

    def hide(self, window):
        self.x11.XUnmapWindow(self.dpy, window)
        self.x11.XSync(self.dpy, 0)

    def destroy(self, window):
        self.x11.XDestroyWindow(self.dpy, window)
        self.x11.XSync(self.dpy, 0)


class ThisProcess:
    """Stands for the client: the windows of this process are its windows."""
    pid = os.getpid()

    @staticmethod
    def poll():
        return None


class HarnessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(client=None, stand_in=None, shots=None, timeout=30)
        cls.desktop.start_display()
        cls.desktop.client = ThisProcess()
        cls.windows = Windows(cls.desktop.display)
        # As a window manager would: the frame's property is known to the
        # display, so xprop asks the window for it.
        cls.windows.intern("_NET_FRAME_EXTENTS")

    @classmethod
    def tearDownClass(cls):
        cls.windows.close()
        cls.desktop.client = None
        cls.desktop.stop()

    def setUp(self):
        self.opened = []

    def tearDown(self):
        for window in self.opened:
            self.windows.destroy(window)

    def open(self, name, width, height, **where):
        window = self.windows.open(name, width, height, **where)
        self.opened.append(window)
        return window

    def closed(self):
        """A window listed a moment ago that has closed since."""
        window = self.windows.open("closed", 300, 200)
        listed = [w[0] for w in self.desktop.client_windows()]
        self.assertIn(str(window), listed)
        self.windows.destroy(window)
        return str(window)

    def test_every_query_of_a_closed_window_is_window_gone(self):
        d = self.desktop
        window = self.closed()
        queries = {
            "getwindowname": lambda: d.xdotool("getwindowname", window),
            "getwindowgeometry": lambda: d.xdotool("getwindowgeometry", window),
            "windowfocus": lambda: d.xdotool("windowfocus", window),
            "windowmove": lambda: d.xdotool("windowmove", window, "0", "0"),
            "xwininfo": lambda: d.x_run("xwininfo", "-id", window),
            "xwd": lambda: d.x_run("xwd", "-silent", "-id", window),
            "window_property": lambda: d.window_property(window, "WM_NAME"),
            "frame_extents": lambda: d.frame_extents(window),
            "toplevel": lambda: d.toplevel(window),
        }
        for what, query in queries.items():
            with self.subTest(what):
                self.assertRaises(WindowGone, query)

    def test_the_words_of_a_window_gone(self):
        """What the X programs print when the window closed under them, the
        races inside one program's run among them; other failures are not."""
        for text, gone in [
            ("X Error of failed request:  BadWindow (invalid Window parameter)", True),
            ("xwininfo: error: Can't get translated coordinates.", True),
            ("xwininfo: error: Can't get window attributes.", True),
            ("xwd: error: No such window with id 0x200049.", True),
            ("xdotool: Unknown command: getwindowsize", False),
            ("Error: Can't open display: :99", False),
        ]:
            with self.subTest(text):
                self.assertEqual(bool(WINDOW_GONE.search(text)), gone)

    def test_the_box_replacing_a_dialog_is_found_in_front(self):
        """The question box that replaces a folder dialog: the first look
        lists the dialog as the second window, closed by the time it is
        named; the next look finds the box, above the main window with the
        focus."""
        d = self.desktop
        main = self.open("main", 600, 400)
        listed = [(str(main), 10, 10, 600, 400), (self.closed(), 10, 10, 300, 200)]
        box = self.open("映岚 AI", 300, 120)
        self.windows.focus(box)
        looks = []
        found = d.client_windows

        def dialog_listed_first():
            looks.append(1)
            return listed if len(looks) == 1 else found()
        d.client_windows = dialog_listed_first
        try:
            self.assertEqual(d.wait_window_in_front("the question box", "映岚 AI")[0], str(box))
        finally:
            del d.client_windows
        self.assertEqual(len(looks), 2)

    def test_the_listing_leaves_out_windows_closed_or_hidden_after_the_search(self):
        d = self.desktop
        main = self.open("main", 600, 400)
        dialog = self.open("dialog", 300, 200)
        notice = self.open("notice", 200, 100)
        d.client_windows()
        lister = d.window_lister
        search = lister.search(os.getpid())
        self.assertEqual(sorted(search), sorted([main, dialog, notice]))
        self.windows.hide(dialog)
        self.windows.destroy(notice)
        self.opened.remove(notice)
        with mock.patch.object(lister, "search", return_value=search):
            self.assertEqual([w[0] for w in d.client_windows()], [str(main)])

    def test_a_window_closed_during_the_search_is_passed_over(self):
        """A window that closes while the search walks the tree is no
        failure: the walk goes on past it."""
        d = self.desktop
        main = self.open("main", 600, 400)
        gone = int(self.closed())
        lister = d.window_lister
        children = lister.children

        def one_more_at_the_root(window):
            return children(window) + ([gone] if window == lister.root else [])
        with mock.patch.object(lister, "children", side_effect=one_more_at_the_root) as walked:
            self.assertEqual([w[0] for w in d.client_windows()], [str(main)])
        self.assertIn(mock.call(gone), walked.call_args_list)
        self.assertIsNone(lister.attributes(gone))
        self.assertIsNone(lister.pid(gone))

    def test_the_listing_is_what_xdotool_and_xwininfo_give(self):
        """The same windows, in the order xdotool's search lists them, at the
        places xwininfo gives: here a window of ours inside another's frame
        (as a window manager frames one), with a border, made before a
        window of ours at the top level."""
        d = self.desktop
        frame = self.open("frame", 400, 300, at=(100, 50), ours=False)
        inner = self.windows.open("framed", 300, 200, parent=frame, at=(7, 20), border=3)  # goes with its frame
        top = self.open("top", 300, 200, at=(600, 40))
        d.client_windows()
        pid = str(os.getpid())
        self.assertEqual([str(w) for w in d.window_lister.search(os.getpid())],
                         d.xdotool("search", "--onlyvisible", "--pid", pid).split())
        listed = {w[0]: w[1:] for w in d.client_windows()}
        for window in (inner, top):
            info = dict(line.strip().split(": ", 1) for line in d.x_run("xwininfo", "-id", str(window)).splitlines()
                        if ": " in line)
            self.assertEqual(listed[str(window)], tuple(int(info[key]) for key in (
                "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")))

    def test_a_box_the_screen_cannot_give_fails_the_look(self):
        """An X error of a read of the screen fails that look, in a process
        whose first reader of the display is the screen's (Xlib's own answer
        to an X error ends the process)."""
        script = ("import sys; sys.path.insert(0, %r)\n"
                  "from desktop import ScreenReader, StepFailed\n"
                  "reader = ScreenReader(%r)\n"
                  "try:\n"
                  "    reader.grab((reader.size[0] - 10, 0, 50, 50))\n"
                  "except StepFailed as failed:\n"
                  "    print('failed:', failed)\n"
                  "print(reader.grab((0, 0, 4, 4)).width)\n") % (os.path.dirname(os.path.abspath(__file__)),
                                                                  self.desktop.display)
        run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
        self.assertEqual((run.returncode, run.stdout), (0, "failed: cannot read the screen\n4\n"), run.stderr)

    def test_a_desktop_started_again_reads_and_types_on_its_new_display(self):
        """stop() and then a new display on one Desktop: Chinese typed, the
        screen read and the windows listed there (a connection to the first
        display, closed, would be a null display to Xlib: the process ends)."""
        script = ("import sys; sys.path.insert(0, %r)\n"
                  "from desktop import Desktop\n"
                  "class Nobody:\n"
                  "    pid = 1\n"
                  "d = Desktop(client=None, stand_in=None, shots=None, timeout=30, screen=(320, 240))\n"
                  "for screen in ((320, 240), (400, 300)):\n"
                  "    d.screen = screen\n"
                  "    d.start_display()\n"
                  "    d.client = Nobody()\n"
                  "    d.type_text('中文')\n"
                  "    print(d.grab().width, d.client_windows())\n"
                  "    d.client = None\n"
                  "    d.stop()\n") % (os.path.dirname(os.path.abspath(__file__)),)
        run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
        self.assertEqual((run.returncode, run.stdout), (0, "320 []\n400 []\n"), run.stderr)

    def test_other_failures_still_fail(self):
        d = self.desktop
        for what, query in {"xprop": lambda: d.x_run("xprop", "-id", "not-a-window"),
                            "xdotool": lambda: d.xdotool("getwindowname")}.items():
            with self.subTest(what):
                with self.assertRaises(StepFailed) as failure:
                    query()
                self.assertNotIsInstance(failure.exception, WindowGone)


# A column of buttons as a tool's right column lays them out, taller than its
# view (buttons 60 high, 76 apart, 516 in all): scrolled down by 110, its foot
# (300 below its top) cuts through the lower half of "复制英文文案" (380 to 440
# down). Its scroll bar, "右侧栏", runs the column's height, 2 of padding at
# each end: its handle (300 of 516 long) moves 296 for the whole column.
# "盖板" lies over the lower half of "被盖住". Each button logs its clicks;
# "导出文案（.txt）" opens a window, as a save dialog would.
SCENE = """
import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    id: window
    width: 420; height: 360; visible: true; title: "场景"
    Component { id: dialog; Window { title: "保存文案"; width: 300; height: 200 } }
    Button {
        id: covered
        x: 20; y: 10; width: 160; height: 60
        text: "被盖住"
        onClicked: console.log("clicked " + text)
    }
    Button {
        x: 20; y: 40; width: 160; height: 60
        text: "盖板"
        onClicked: console.log("clicked " + text)
    }
    Button {
        x: 20; y: 120; width: 160; height: 60
        text: "导出文案（.txt）"
        onClicked: {
            console.log("clicked " + text)
            dialog.createObject(window).show()
        }
    }
    ScrollView {
        id: column
        x: 200; y: 20; width: 200; height: 300
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ScrollBar.vertical.Accessible.name: "右侧栏"
        Column {
            spacing: 16
            Repeater {
                model: ["AI 生成英文", "其一", "其二", "其三", "其四", "复制英文文案", "其五"]
                Button {
                    width: 180; height: 60
                    text: modelData
                    onClicked: console.log("clicked " + text)
                }
            }
        }
        Component.onCompleted: {
            contentItem.contentY = 110
            console.log("scene ready")
        }
    }
}
"""


class ClickTest(unittest.TestCase):
    """click_control on a scene of Qt Quick Controls, standing for the client."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="mavelo-harness-")
        scene = os.path.join(cls.folder, "scene.qml")
        with open(scene, "w", encoding="utf-8") as file:
            file.write(SCENE)
        cls.desktop = d = Desktop(client=None, stand_in=None, shots=cls.folder, timeout=30)
        d.start_display()
        d.CONTROL_WAIT = 3
        d.client_output = open(os.path.join(cls.folder, "scene-output.txt"), "w+", encoding="utf-8")
        qml = shutil.which("qml6") or "/usr/lib/qt6/bin/qml"
        d.client_tree()
        d.client = subprocess.Popen([qml, scene], stdout=d.client_output, stderr=subprocess.STDOUT, env=dict(
            os.environ, DISPLAY=d.display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            ASAN_OPTIONS="detect_leaks=0"))
        d.processes.append(d.client)
        d.wait_for(lambda: "scene ready" in d.client_messages(), "the scene")
        d.wait_windows(1, "the scene's window")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
        cls.desktop.client_output.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.desktop.click = None

    def clicks(self):
        return [line.split("clicked ", 1)[1] for line in self.desktop.client_messages().splitlines()
                if "clicked " in line]

    def test_a_button_cut_by_the_foot_is_clicked_where_it_shows(self):
        d = self.desktop
        button = d.find_control("复制英文文案", "push button")
        x, y, w, h = button.visible_part()
        self.assertLess(h, button.box[3], "the scene's column does not cut the button")
        before = len(self.clicks())
        d.click_control("复制英文文案", "push button", at=(0.5, 1.0))
        d.wait_for(lambda: len(self.clicks()) > before, "the click")
        self.assertEqual(self.clicks()[before:], ["复制英文文案"])

    def test_a_held_press_drags_a_scroll_bars_handle(self):
        d = self.desktop

        def button_at(top):
            found = [c for c in d.controls() if c.name == "复制英文文案" and c.role == "push button"]
            return found[0].box if found and found[0].box[1] == top else None
        before = d.find_control("复制英文文案", "push button").box
        clicks = len(self.clicks())
        # The bar's middle is on the handle (110 to 410 of the 516).
        with d.pressed_on("右侧栏", "scroll bar") as (x, y):
            d.drag_to(x, y + 20)
            # 20 of the handle's 296 are 35 of the column's 516.
            d.wait_for(lambda: button_at(before[1] - 35), "the column moved on by 35 under the handle")
            d.drag_to(x, y)
            d.wait_for(lambda: button_at(before[1]), "the column back where it was")
        self.assertEqual(d.find_control("复制英文文案", "push button").box, before)
        self.assertEqual(self.clicks()[clicks:], [], "the drag clicked a button")

    def test_a_control_under_another_fails_naming_what_is_there(self):
        d = self.desktop
        before = len(self.clicks())
        with self.assertRaises(StepFailed) as failure:
            d.click_control("被盖住", "push button", at=(0.5, 0.9))
        self.assertIn("push button '盖板'", str(failure.exception))
        self.assertEqual(self.clicks()[before:], [])

    def test_a_control_not_there_fails_naming_what_shows(self):
        d = self.desktop
        with self.assertRaises(StepFailed) as failure:
            d.click_control("不在这里", "push button")
        self.assertIn("'不在这里'", str(failure.exception))
        self.assertIn("push button '导出文案（.txt）'", str(failure.exception))

    def test_a_window_opened_unasked_fails_the_next_wait_naming_it(self):
        d = self.desktop
        self.addCleanup(self.close_dialog)
        d.click_control("导出文案（.txt）", "push button")
        began = time.monotonic()
        with self.assertRaises(StepFailed) as failure:
            d.wait_for(lambda: None, "a toast that does not come", timeout=30)
        self.assertIn("导出文案（.txt）", str(failure.exception))
        self.assertIn("'保存文案'", str(failure.exception))
        self.assertLess(time.monotonic() - began, 60)

    def test_a_window_asked_for_is_no_failure(self):
        d = self.desktop
        self.addCleanup(self.close_dialog)
        d.click_control("导出文案（.txt）", "push button", expect="window")
        d.wait_windows(2, "the window asked for")

    def close_dialog(self):
        d = self.desktop
        d.click = None
        for window in d.client_windows()[1:]:
            d.xdotool("windowunmap", window[0])
        d.wait_windows(1, "the dialog closed")


class DeadlineTest(unittest.TestCase):
    """A wait's time limit on a busy machine: a second of the clock counts
    for the share of a core each runnable task gets, down to a tenth."""

    def clock_seconds(self, seconds, load, cores=8):
        """The seconds of the clock a Deadline of `seconds` lasts at a load
        average of `load` on `cores` cores, looked at every 0.1 s."""
        now = [1000.0]
        with mock.patch("desktop.time.monotonic", lambda: now[0]), \
                mock.patch("desktop.os.getloadavg", lambda: (load, load, load)), \
                mock.patch("desktop.os.cpu_count", lambda: cores):
            deadline = Deadline(seconds)
            while not deadline.passed():
                now[0] += 0.1
        return now[0] - 1000.0

    def test_the_clock_counts_each_tasks_share_of_a_core(self):
        for load, clock in ((0.0, 60), (3.0, 60), (8.0, 60), (16.0, 120), (40.0, 300), (200.0, 600)):
            with self.subTest(load=load):
                self.assertAlmostEqual(self.clock_seconds(60, load), clock, delta=0.2)



class AtRestTest(unittest.TestCase):
    """Desktop.at_rest on a clock of its own: a look has come to rest once it
    stayed the same for REST_SECONDS, counted from its last change, and is
    done."""

    def rest(self, look, done=None, timeout=10):
        """(what at_rest returned, the clock then); looks made at time t give look(t)."""
        now = [1000.0]
        d = Desktop(client=None, stand_in=None, shots=None, timeout=timeout)

        def sleep(seconds):
            now[0] += seconds

        with mock.patch("desktop.time.monotonic", lambda: now[0]), mock.patch("desktop.time.sleep", sleep), \
                mock.patch("desktop.os.getloadavg", lambda: (0.0, 0.0, 0.0)):
            value = d.at_rest(lambda: look(now[0] - 1000.0), "the box at rest", done=done)
        return value, now[0] - 1000.0

    def test_rest_and_done(self):
        rest = Desktop.REST_SECONDS
        cases = {
            # name: (look at time t, done, what comes back, the earliest clock it may come at)
            "moving, then still": (lambda t: int(t * 10) if t < 2 else "still", None, "still", 2 + rest),
            "still, not done until it changes": (lambda t: "dark" if t < 3 else "light",
                                                 lambda v: v == "light", "light", 3 + rest),
            "a change back is a change": (lambda t: "b" if 0.3 <= t < 0.6 else "a", None, "a", 0.6 + rest),
        }
        for name, (look, done, expected, earliest) in cases.items():
            with self.subTest(name):
                value, clock = self.rest(look, done)
                self.assertEqual(value, expected)
                self.assertGreaterEqual(clock, earliest - 1e-9)
                self.assertLess(clock, earliest + 0.3)

    def test_a_look_that_never_rests_fails_naming_it(self):
        with self.assertRaisesRegex(StepFailed, "the box at rest"):
            self.rest(lambda t: t, timeout=5)


if __name__ == "__main__":
    unittest.main()
