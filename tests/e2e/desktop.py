"""Drives the real client on a private X display, as a person would.

A `Desktop` starts its own Xvfb (a free display number), the stand-in service
(`stand-in-service --port 0 --record FILE`) and the client executable with the
xcb platform and Qt Quick's default backend, in a private HOME and XDG
folders. The client is then used only through its window: pointer clicks at
positions of the page (xdotool), typing, key chords. Every step waits for what
it needs to see, never a fixed time: a line of the client log (`wait_log`), a
request in the stand-in's record (`wait_request`), a window (`wait_windows`,
`wait_window_size`), a part of the screen that changed and came to rest
(`grab` before acting, then `wait_changed`), a file (`wait_for` on any probe).
Screenshots are saved as named PNGs in the folder given by MAVELO_E2E_SHOTS
(default: the `shots` argument of the test's CMake entry).

Input is sent as it comes: X delivers it to the client in order, so a click
on a field and the text typed after it arrive in that order; a step then
waits for the outcome it needs.

After every step the runner checks the client's own output: a page that did
not load or any QML warning (a binding loop, a TypeError...) fails the step.

Page coordinates are measured from the top-left corner of the page area, the
part of the window below the menu bar, so a step reads like the page's layout:

    with Desktop.from_args() as d:
        d.start()
        d.wait_log("native_show_login")
        d.click_page(612, 268)            # the phone field
        d.type_text("13800138000")
        d.shot("sign-in")

The screen is 1920 x 1080 without a window manager unless the test's CMake
entry asks for another size (`--screen 1366x768`) or for a window manager
(`--window-manager openbox`); the steps are the same either way: page sizes,
positions and screenshots follow the fitted window.

The runner script prints "N passed, N failed" and exits non-zero on failure.
"""

import argparse
import contextlib
import ctypes
import ctypes.util
import hashlib
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib


class StepFailed(AssertionError):
    pass


class WindowGone(StepFailed):
    """A window closed (or was hidden) between being listed and being looked
    at. A probe that meets one has seen nothing yet (see Desktop.wait_for)."""


class ControlGone(StepFailed):
    """The object the client finds at a control's point was rebuilt (the page
    made the control anew) between being found and being listed: nothing else
    answers there, the control is to be found again."""


# What the X programs print when the window they are asked about no longer
# stands: the X errors of a window destroyed, or unmapped where the request
# needs it on the screen (Xlib spells them "BadWindow", xcb "Bad Drawable"),
# and xwininfo's and ImageMagick's own words for it (xwininfo, meeting the
# window gone between two of its own requests, says it can't get what the
# second asked for).
WINDOW_GONE = re.compile(r"\bBad ?(Window|Drawable|Match)\b|No such window|no window with specified ID"
                         r"|Can't get (translated coordinates|window attributes|window geometry)")


class Deadline:
    """A time limit for a wait, counted in the time the programs waited on
    would have had on a machine with a core for each of them. Where more
    tasks are runnable than the machine has cores (the load average of the
    last minute), a second of the clock counts for each task's share of a
    core: on 8 cores at load 40, a fifth of a second. The client's waits are
    for its own work, which takes that much longer, but never more than ten
    times as long: a client that hangs is still caught."""

    LEAST_SHARE = 0.1

    def __init__(self, seconds):
        self.seconds = seconds
        self.left = seconds
        self.began = self.last = time.monotonic()

    @classmethod
    def share(cls):
        """The share of a core each runnable task gets now."""
        load = os.getloadavg()[0]
        cores = os.cpu_count() or 1
        return max(cls.LEAST_SHARE, min(1.0, cores / load)) if load > 0 else 1.0

    def passed(self):
        now = time.monotonic()
        self.left -= (now - self.last) * self.share()
        self.last = now
        return self.left <= 0

    def __str__(self):
        return "%.0f s of the clock, load %.1f on %d cores" % (time.monotonic() - self.began, os.getloadavg()[0],
                                                                 os.cpu_count() or 1)


def check(condition, message):
    if not condition:
        raise StepFailed(message)


# What the client prints for a QML fault: a place in a .qml or .js file, or
# the engine's own words for a broken binding or script.
QML_WARNING = re.compile(r"\.(qml|js):\d+|Binding loop detected|TypeError:|ReferenceError:|Unable to assign|"
                         r"QQmlComponent:|QQmlExpression:")


def complete_lines(path):
    """The lines of a file another process is appending to, each decoded as
    UTF-8, without the last one while it lacks its line feed: a long line (a
    request with pictures in its body) reaches the file in pieces."""
    with open(path, "rb") as file:
        data = file.read()
    return [line.decode("utf-8") for line in data.split(b"\n")[:-1]]


def tesseract(png, *options):
    """The text tesseract reads in a PNG picture (bytes). Run on one thread:
    its OpenMP threads wait for each other by spinning, and on a busy machine
    a read that takes half a second on one thread took up to a minute."""
    return subprocess.run(["tesseract", "stdin", "stdout", *options], input=png, check=True, capture_output=True,
                          env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout.decode()


def qml_warnings(text):
    """The lines of a program's output that are QML warnings."""
    return [line for line in text.splitlines() if QML_WARNING.search(line)]


class Picture:
    """A screenshot as raw RGB pixels (from a PPM), for comparing parts of it."""

    def __init__(self, ppm):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        check(match and match.group(3) == b"255", "not an 8-bit PPM picture")
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.pixels = ppm[match.end():]

    @classmethod
    def from_rgb(cls, width, height, pixels):
        """A Picture of `width` x `height` pixels given as RGB bytes, rows top down."""
        picture = cls.__new__(cls)
        picture.width, picture.height, picture.pixels = width, height, bytes(pixels)
        return picture

    @property
    def ppm(self):
        return b"P6 %d %d 255\n" % (self.width, self.height) + self.pixels

    def region(self, box):
        """The pixels of (x, y, w, h), clipped to the picture."""
        x, y, w, h = box
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        rows = [self.pixels[(row * self.width + x0) * 3:(row * self.width + x1) * 3] for row in range(y0, y1)]
        return b"".join(rows)

    def signature(self, box=None):
        return hashlib.sha1(self.region(box) if box else self.pixels).hexdigest()

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])

    def save(self, path):
        """Writes the picture as a PNG file (RGB, 8 bits a channel)."""
        stride = self.width * 3
        rows = b"".join(b"\0" + self.pixels[row * stride:(row + 1) * stride] for row in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        head = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)  # 8-bit RGB, not interlaced
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rows, 3))
                      + chunk(b"IEND", b""))
        return path


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as its fields are read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


# Xlib's default answer to an X error ends the process. The harness's own
# connections meet windows that close under them all the time: an error is
# noted instead, and the call that met it reads as "nothing there".
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
x_errors = []


@X_ERROR_HANDLER
def note_x_error(display, event):
    x_errors.append(display)
    return 0


def note_x_errors(x11):
    """Puts note_x_error in place of Xlib's default answer, for the whole
    process: every reader of the display sets it before its first request."""
    x11.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    x11.XSetErrorHandler(note_x_error)


class XConnection:
    """A connection of the harness's own to the display, for a reader that
    asks the server directly; X errors fail the look (note_x_errors)."""

    def __init__(self, display):
        self.x11 = load_x11()
        note_x_errors(self.x11)
        self.dpy = self.x11.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open the display " + display)
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None


class WindowLister(XConnection):
    """The windows of a process on the display, read straight from the
    server over a connection of its own: a walk of the window tree as
    `xdotool search --onlyvisible --pid` makes it, and each window's place
    as xwininfo reports it, without starting a program for each look. A
    window that closes during a look is passed over."""

    IS_VIEWABLE = 2
    SUCCESS = 0

    def __init__(self, display):
        super().__init__(display)
        x11 = self.x11
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                           ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                              ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_ulong)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        self.pid_atom = x11.XInternAtom(self.dpy, b"_NET_WM_PID", 0)

    def answer(self, call):
        """Runs an Xlib call that waits for the server's reply; None when an
        X error came of it (the window closed), else what it returned. (An
        error comes before the reply it stands for: no sync is needed.)"""
        x_errors.clear()
        result = call()
        return None if x_errors else result

    def children(self, window):
        """The children of `window`, bottom first; none for a window gone."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.answer(lambda: self.x11.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                                       ctypes.byref(children), ctypes.byref(count))):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self.x11.XFree(children)
        return found

    def pid(self, window):
        """The process id a window names (_NET_WM_PID); None without one."""
        kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = self.answer(lambda: self.x11.XGetWindowProperty(
            self.dpy, window, self.pid_atom, 0, 1, 0, 0, ctypes.byref(kind), ctypes.byref(size),
            ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)))
        try:
            if status != self.SUCCESS or size.value != 32 or count.value < 1:
                return None
            return ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0]
        finally:
            if data:
                self.x11.XFree(data)

    def attributes(self, window):
        """The window's attributes; None for a window gone."""
        attributes = XWindowAttributes()
        if not self.answer(lambda: self.x11.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes))):
            return None
        return attributes

    def search(self, pid):
        """The viewable windows that name process `pid`, anywhere in the
        tree, in xdotool's order: the children of a window (bottom first)
        before any of their own children."""
        found = []

        def walk(window):
            children = self.children(window)
            for child in children:
                if self.pid(child) == pid:
                    attributes = self.attributes(child)
                    if attributes is not None and attributes.map_state == self.IS_VIEWABLE:
                        found.append(child)
            for child in children:
                walk(child)
        walk(self.root)
        return found

    def geometry(self, window):
        """(x, y, w, h) of a viewable window on the screen, its border
        outside; None for a window gone or hidden."""
        attributes = self.attributes(window)
        if attributes is None or attributes.map_state != self.IS_VIEWABLE:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        border = attributes.border_width
        if not self.answer(lambda: self.x11.XTranslateCoordinates(self.dpy, window, self.root, -border, -border,
                                                                  ctypes.byref(x), ctypes.byref(y),
                                                                  ctypes.byref(child))):
            return None
        return (x.value, y.value, attributes.width, attributes.height)


class ScreenReader(XConnection):
    """Boxes of the X screen read straight from the server (XGetImage) over a
    connection of its own: a few milliseconds a look, where a grab by another
    program (ImageMagick's import) costs that program half a second of the
    processor for the whole screen. A box that does not fit the screen is an
    X error, which fails the look."""

    ALL_PLANES = 0xffffffff
    Z_PIXMAP = 2
    LSB_FIRST = 0

    def __init__(self, display):
        super().__init__(display)
        x11 = self.x11
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.size = (x11.XDisplayWidth(self.dpy, 0), x11.XDisplayHeight(self.dpy, 0))

    def grab(self, box=None):
        """A box (x, y, w, h) of the screen, the whole screen without one, as a Picture."""
        x, y, w, h = box or (0, 0) + self.size
        image = self.x11.XGetImage(self.dpy, self.root, x, y, w, h, self.ALL_PLANES, self.Z_PIXMAP)
        check(image, "cannot read the screen")
        try:
            info = image.contents
            # A screen of depth 24 comes as 32 bits a pixel, blue first.
            check(info.bits_per_pixel == 32 and info.byte_order == self.LSB_FIRST
                  and (info.red_mask, info.green_mask, info.blue_mask) == (0xff0000, 0xff00, 0xff),
                  "a screen of %d bits a pixel that this reader does not know" % info.bits_per_pixel)
            data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
        finally:
            self.x11.XDestroyImage(image)
        if info.bytes_per_line != 4 * w:
            data = b"".join(data[row * info.bytes_per_line:row * info.bytes_per_line + 4 * w] for row in range(h))
        rgb = bytearray(3 * w * h)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return Picture.from_rgb(w, h, rgb)


def load_x11():
    """libX11, with the calls every X client of these tests makes declared:
    opening and closing the display, its root window, and a sync."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


class WindowsShown:
    """The top-level windows that are made and then shown while it is open:
    mapped on a bare screen, or taken into a frame by the window manager. It
    watches the root window from the moment it is made, so a window shown
    and closed again before anyone could look for it is counted all the
    same."""

    CREATE_NOTIFY, MAP_NOTIFY, REPARENT_NOTIFY = 16, 19, 21
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display):
        self.x11 = x11 = load_x11()
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open the display " + display)
        x11.XSelectInput(self.dpy, x11.XDefaultRootWindow(self.dpy), self.SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(self.dpy, 0)

    def close(self):
        """Stops watching; returns the ids of the windows made and shown."""
        made, shown = set(), set()
        # Every event the server sent until now is in once XSync returns.
        self.x11.XSync(self.dpy, 0)
        # An XEvent is a union of 24 longs: the type first; the window the
        # event tells of is the sixth in each of the three read here.
        event = (ctypes.c_long * 24)()
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, event)
            kind = event[0] & 0x7f
            if kind == self.CREATE_NOTIFY:
                made.add(event[5])
            elif kind in (self.MAP_NOTIFY, self.REPARENT_NOTIFY):
                shown.add(event[5])
        self.x11.XCloseDisplay(self.dpy)
        return made & shown


class Keyboard:
    """Types the characters the display's keymap has no key for (Chinese),
    through the XTEST extension, each on a key bound to it for as long as the
    display lives.

    xdotool types such a character on a spare key that it binds for that one
    keystroke and frees again at once; a client busy elsewhere reads the
    keystroke only after the key is freed or bound to the next character,
    and loses it or reads another one. A key bound for good is read as its
    character however late the client gets to it."""

    def __init__(self, display):
        self.x11 = load_x11()
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11, xtst = self.x11, self.xtst
        x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = x11.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open the display " + display)
        self.keys = {}  # keysym -> keycode

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None

    @staticmethod
    def keysym(char):
        code = ord(char)
        return code if 0xa0 <= code <= 0xff else 0x01000000 | code

    def bind(self, chars):
        """Binds a key of its own to each of `chars` that has none yet: a
        key without any symbol, the last free ones first (xdotool takes the
        first free one for its own use)."""
        wanted = [self.keysym(c) for c in dict.fromkeys(chars) if self.keysym(c) not in self.keys]
        if not wanted:
            return
        low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        self.x11.XDisplayKeycodes(self.dpy, low, high)
        count = high.value - low.value + 1
        symbols = self.x11.XGetKeyboardMapping(self.dpy, low.value, count, per)
        width = per.value
        bound = {symbols[i]: low.value + i // width for i in range(count * width) if symbols[i]}
        free = [low.value + k for k in range(count) if not any(symbols[k * width:(k + 1) * width])]
        self.x11.XFree(symbols)
        for keysym in wanted:
            if keysym not in bound:
                check(len(free) > 1, "no free key left for U+%04X" % (keysym & 0xffffff))
                bound[keysym] = free.pop()
                self.x11.XChangeKeyboardMapping(self.dpy, bound[keysym], 1, (ctypes.c_ulong * 1)(keysym), 1)
            self.keys[keysym] = bound[keysym]
        self.x11.XSync(self.dpy, 0)

    def type(self, chars):
        """Presses and releases the key of each character, in order."""
        self.bind(chars)
        for char in chars:
            code = self.keys[self.keysym(char)]
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XSync(self.dpy, 0)


def intersect(a, b):
    """The overlap of two boxes (x, y, w, h); None where they do not overlap."""
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (x0, y0, x1 - x0, y1 - y0) if x1 > x0 and y1 > y0 else None


def describe(controls, most=40):
    """The named controls of a read of the client's tree, for a message."""
    named = [str(c) for c in controls if c.name]
    return ", ".join(named[:most]) + (", ..." if len(named) > most else "") if named else "no named control"


class Control:
    """One of the client's accessible objects (a button, a field, a window)
    as it stood when the client's tree was read: its accessible name (a
    button's label), its role ("push button", "text", "frame"...), its box on
    the screen (x, y, w, h) and the object holding it."""

    def __init__(self, path, name, role, box, parent):
        self.path = path
        self.name = name
        self.role = role
        self.box = box
        self.parent = parent

    def __str__(self):
        return "%s %r" % (self.role, self.name) if self.name else "a %s without a name" % self.role

    def ancestors(self):
        node = self.parent
        while node is not None:
            yield node
            node = node.parent

    def window(self):
        """The top-level window that holds it."""
        return ([self] + list(self.ancestors()))[-1]

    def visible_part(self):
        """The part of its box that shows: inside every box that holds it (a
        scrolled column cuts a button at its foot, the window at its edges);
        None when nothing of it shows."""
        part = self.box
        for holder in self.ancestors():
            if part is None:
                break
            if holder.box[2] > 0 and holder.box[3] > 0:
                part = intersect(part, holder.box)
        return part

    def within(self, other):
        """Whether it is `other` or stands inside it in the tree."""
        return self.path == other.path or any(a.path == other.path for a in self.ancestors())


class ClientTree:
    """The client's controls as assistive tools read them: Qt publishes the
    accessible objects of every window (widgets and Qt Quick items alike)
    over AT-SPI, on the accessibility bus that the session bus names
    (org.a11y.Bus), when QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set. The
    accessibility bus (at-spi2-core) starts when first asked for; every client
    of the session is on it, told apart by its process."""

    ACCESSIBLE = "org.a11y.atspi.Accessible"
    COMPONENT = "org.a11y.atspi.Component"
    ROOT = "/org/a11y/atspi/accessible/root"
    SHOWING = 1 << 25
    SCREEN_COORDINATES = 0

    def __init__(self, timeout):
        try:
            import dbus
        except ImportError:
            raise StepFailed("the harness reads the client's controls through python3-dbus, which this Python (%s) "
                             "cannot import: run it with the system's python3 (tools/install-deps.sh)"
                             % sys.executable) from None
        self.dbus = dbus
        self.timeout = timeout
        check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"),
              "no session bus to find the accessibility bus on: run under tools/with-secret-service.sh")
        session = dbus.SessionBus()
        address = dbus.Interface(session.get_object("org.a11y.Bus", "/org/a11y/bus"),
                                 "org.a11y.Bus").GetAddress(timeout=timeout)
        self.bus = dbus.bus.BusConnection(str(address))
        self.daemon = dbus.Interface(self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                                     "org.freedesktop.DBus")
        self.names = {}  # process id -> the process's name on the bus

    def application(self, pid):
        """The bus name of the process's accessible tree; None until it is
        on the bus with its windows."""
        if pid in self.names:
            return self.names[pid]
        for name in self.daemon.ListNames():
            if not name.startswith(":"):
                continue
            try:
                if self.daemon.GetConnectionUnixProcessID(name) != pid:
                    continue
                if self.call(str(name), self.ROOT, self.ACCESSIBLE, "GetChildren"):
                    self.names[pid] = str(name)
                    return self.names[pid]
            except self.dbus.DBusException:
                continue
        return None

    def call(self, name, path, interface, method, *args):
        return getattr(self.dbus.Interface(self.bus.get_object(name, path, introspect=False), interface),
                       method)(*args, timeout=self.timeout)

    def read(self, name, path, parent):
        """The object at `path` and those it holds that show, depth first;
        [] when it does not show."""
        if not self.call(name, path, self.ACCESSIBLE, "GetState")[0] & self.SHOWING:
            return []
        box = tuple(int(v) for v in self.call(name, path, self.COMPONENT, "GetExtents",
                                               self.dbus.UInt32(self.SCREEN_COORDINATES)))
        control = Control(path, str(self.call(name, path, "org.freedesktop.DBus.Properties", "Get", self.ACCESSIBLE,
                                              "Name")),
                          str(self.call(name, path, self.ACCESSIBLE, "GetRoleName")), box, parent)
        found = [control]
        for _, child in self.call(name, path, self.ACCESSIBLE, "GetChildren"):
            found += self.read(name, str(child), control)
        return found

    def controls(self, pid):
        """Every control that shows in the process's windows, each window
        first and then what it holds; None while the process is not on the bus
        yet. An object that goes away while the tree is read (a page giving
        way to the next) makes the whole read None: the next one is whole."""
        name = self.application(pid)
        if name is None:
            return None
        try:
            found = []
            for _, window in self.call(name, self.ROOT, self.ACCESSIBLE, "GetChildren"):
                found += self.read(name, str(window), None)
            return found
        except self.dbus.DBusException:
            return None

    def at_point(self, pid, window, x, y):
        """The path of the deepest object of `window` (a Control) at a point
        of the screen, as the client finds it for a click there; None for
        none."""
        name = self.application(pid)
        _, path = self.call(name, window.path, self.COMPONENT, "GetAccessibleAtPoint", x, y,
                            self.dbus.UInt32(self.SCREEN_COORDINATES))
        path = str(path)
        return None if path in ("/", "/org/a11y/atspi/null") else path


class Desktop:
    SCREEN = (1920, 1080)
    # The preferred page area of each page of the client; on a small screen
    # the page shrinks so that the whole window stays on the screen.
    PAGE_SIZES = {
        "login": (960, 680),
        "native-workbench": (1360, 860),
        "billing": (1360, 860),
    }

    def __init__(self, client, stand_in, shots, timeout=60.0, screen=None, window_manager=None):
        self.client_binary = client
        self.stand_in_binary = stand_in
        self.shots_dir = os.environ.get("MAVELO_E2E_SHOTS") or shots
        self.timeout = timeout
        self.screen = screen or self.SCREEN
        self.window_manager = window_manager
        self.home = tempfile.mkdtemp(prefix="mavelo-e2e-")
        self.processes = []
        self.display = None
        self.client = None
        self.client_output = None
        self.stand_in = None
        self.service_root = None
        self.record_path = os.path.join(self.home, "stand-in-requests.jsonl")
        self.menu_bar_height = None
        self.keyboard = None
        self.screen_reader = None
        self.window_lister = None
        # Whether the window manager runs (it can be started after the client).
        self.managed = False
        self.tree = None
        # What the last click could have made answer (see click_control).
        self.click = None
        # Settings of the client's environment a script adds to every launch
        # (the renderer it asks for, see tst_desktop.py).
        self.client_settings = {}
        # Arguments a script adds to the stand-in's command line (a bench that
        # reads no body: --record-bodies-up-to).
        self.stand_in_args = []

    @classmethod
    def from_args(cls, argv=None):
        parser = argparse.ArgumentParser()
        parser.add_argument("--client", required=True)
        parser.add_argument("--stand-in", required=True)
        parser.add_argument("--shots", default=os.path.join(os.getcwd(), "e2e-shots"))
        parser.add_argument("--screen", default="%dx%d" % cls.SCREEN, help="WIDTHxHEIGHT of the X screen")
        parser.add_argument("--window-manager", choices=["none", "openbox"], default="none")
        args = parser.parse_args(argv)
        screen = tuple(int(v) for v in args.screen.split("x"))
        return cls(args.client, args.stand_in, args.shots, screen=screen,
                   window_manager=None if args.window_manager == "none" else args.window_manager)

    # -- processes -------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self, client_args=(), client_env=None):
        self.start_display()
        self.start_stand_in()
        self.start_client(client_args, client_env)

    def start_display(self, window_manager=True):
        """Starts Xvfb, and the window manager unless `window_manager` is
        false (a test starts it later with start_window_manager)."""
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.processes.append(xvfb)
        number = b""
        deadline = time.monotonic() + 30
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        check(number.strip().isdigit(), "Xvfb did not report a display number")
        self.display = ":" + number.strip().decode()
        if self.window_manager and window_manager:
            self.start_window_manager()

    def window_manager_environment(self):
        return dict(os.environ, DISPLAY=self.display, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"))

    def start_window_manager(self):
        """Starts openbox with its stock settings (a private HOME: no user
        configuration) and waits until it manages the screen."""
        self.window_manager = self.window_manager or "openbox"
        openbox = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=self.window_manager_environment())
        self.processes.append(openbox)
        self.wait_for(lambda: "window id #" in self.root_property("_NET_SUPPORTING_WM_CHECK"),
                      "the window manager on " + self.display)
        self.managed = True

    def use_window_manager_theme(self, theme):
        """Has openbox draw its frames in another of its themes (as a user who
        picks one), which can change the frames' sizes."""
        folder = os.path.join(self.home, "config", "openbox")
        os.makedirs(folder, exist_ok=True)
        with open("/etc/xdg/openbox/rc.xml", encoding="utf-8") as stock:
            settings = re.sub(r"(<theme>\s*<name>)[^<]*(</name>)", r"\g<1>%s\g<2>" % theme, stock.read(), count=1)
        with open(os.path.join(folder, "rc.xml"), "w", encoding="utf-8") as rc:
            rc.write(settings)
        subprocess.run(["openbox", "--reconfigure"], env=self.window_manager_environment(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start_stand_in(self):
        self.stand_in = subprocess.Popen(
            [self.stand_in_binary, "--port", "0", "--record", self.record_path, *self.stand_in_args],
            stdout=subprocess.PIPE, stderr=sys.stderr, text=True,
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=self.runtime_dir()))
        self.processes.append(self.stand_in)
        for line in self.stand_in.stdout:
            if line.startswith("MAVELO_SERVICE_ROOT="):
                self.service_root = line.strip().split("=", 1)[1]
                break
        check(self.service_root, "the stand-in service did not start")

    def runtime_dir(self):
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        return runtime

    def client_environment(self, extra=None):
        env = dict(os.environ)
        for name in ("QT_QUICK_BACKEND", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR"):
            env.pop(name, None)
        runtime = self.runtime_dir()
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": runtime,
            "MAVELO_SERVICE_ROOT": self.service_root,
            # The client's deadlines for the stand-in stretch as far as the
            # steps' own waits may (see Deadline): a step that holds the
            # stand-in while it finds and presses controls over AT-SPI takes
            # minutes at load 40, and the client's request must still be out.
            "MAVELO_SERVICE_DEADLINE_SCALE": "%g" % (1 / Deadline.LEAST_SHARE),
            # The controls are found by their names over AT-SPI (see ClientTree).
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            # Mesa's OpenGL driver is unloaded before LeakSanitizer looks, so
            # the few blocks it keeps for the process come from an unknown
            # module that no suppression can name. The offscreen tests keep
            # the leak check.
            "ASAN_OPTIONS": env.get("ASAN_OPTIONS", "") + ":detect_leaks=0",
        })
        env.update(self.client_settings)
        env.update(extra or {})
        return env

    def start_client(self, args=(), extra_env=None):
        # The accessibility bus stands before the client looks for it.
        self.client_tree()
        self.client_output = open(os.path.join(self.home, "client-output.txt"), "w+", encoding="utf-8")
        self.client = subprocess.Popen([self.client_binary, *args], env=self.client_environment(extra_env),
                                       stdout=self.client_output, stderr=subprocess.STDOUT)
        self.processes.append(self.client)

    def client_messages(self):
        """What the client wrote to stdout and stderr so far."""
        if not self.client:
            return ""
        with open(self.client_output.name, encoding="utf-8", errors="replace") as output:
            return output.read()

    def check_pages_loaded(self):
        """Fails when the client reported a page that did not load."""
        bad = [line for line in self.client_messages().splitlines() if "failed to load" in line]
        check(not bad, "a page did not load:\n  " + "\n  ".join(bad))

    def check_qml_warnings(self, output=None):
        """Fails when the client (or the given output of another run of it)
        printed a QML warning."""
        bad = qml_warnings(self.client_messages() if output is None else output)
        check(not bad, "QML warnings:\n  " + "\n  ".join(bad))

    def quit_client(self, how="ctrl+q"):
        """Quits the client by a key chord (sent to its window), returns its exit status."""
        self.key(how)
        self.wait_for(lambda: self.client.poll() is not None, "the client to quit after " + how)
        return self.client.returncode

    @contextlib.contextmanager
    def client_held(self):
        """Holds the client stopped (SIGSTOP) for the block, as a client busy
        elsewhere that reads nothing the window system tells it; what
        happened meanwhile reaches it once it goes on (SIGCONT)."""
        self.client.send_signal(signal.SIGSTOP)
        try:
            yield
        finally:
            self.client.send_signal(signal.SIGCONT)

    @contextlib.contextmanager
    def stand_in_held(self):
        """Holds the stand-in service stopped (SIGSTOP) for the block: every
        request the client sends meanwhile waits for its answer, as from a
        slow service, and is answered (and recorded) once it goes on
        (SIGCONT). The client's deadlines for the stand-in are stretched as
        far as the steps' waits (client_environment); keep the block short all
        the same."""
        self.stand_in.send_signal(signal.SIGSTOP)
        try:
            yield
        finally:
            self.stand_in.send_signal(signal.SIGCONT)

    def stop(self):
        if self.keyboard:
            self.keyboard.close()
        # A display started again is met over connections made anew.
        self.keyboard = None
        for reader in (self.screen_reader, self.window_lister):
            if reader:
                reader.close()
        self.screen_reader = self.window_lister = None
        if self.client:
            sys.stdout.write(self.client_messages())
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes.clear()
        shutil.rmtree(self.home, ignore_errors=True)

    # -- files of the client ---------------------------------------------

    @property
    def client_folder(self):
        return os.path.join(self.home, "data", "映岚AI")

    @property
    def session_file(self):
        return os.path.join(self.client_folder, "backend-session.json")

    def log_events(self):
        """The client log's events, without their time stamps."""
        path = os.path.join(self.client_folder, "logs", "mavelo-client.log")
        try:
            lines = complete_lines(path)
        except FileNotFoundError:
            return []
        return [line.split("] ", 1)[1] if line.startswith("[") and "] " in line else line for line in lines]

    def wait_log(self, event, after=0, timeout=None):
        """Waits for a log event (a line equal to `event` or starting with
        `event` + " ") at index `after` or later; returns its index."""
        found = self.wait_for(lambda: self._find_event(event, after), "log event " + repr(event), timeout)
        return found - 1

    def _find_event(self, event, after):
        for index, line in enumerate(self.log_events()):
            if index >= after and (line == event or line.startswith(event + " ")):
                return index + 1
        return None

    def requests(self):
        """The stand-in's record: dicts with method, path, query, headers, body."""
        try:
            return [json.loads(line) for line in complete_lines(self.record_path) if line.strip()]
        except FileNotFoundError:
            return []

    def wait_request(self, method, path, timeout=None):
        def find():
            matches = [r for r in self.requests() if r["method"] == method and r["path"] == path]
            return matches[-1] if matches else None
        return self.wait_for(find, "request %s %s" % (method, path), timeout)

    def wait_for(self, probe, what, timeout=None):
        """Calls `probe` until it returns a true value, and returns that. A
        probe that looks at a window which closes meanwhile (WindowGone) has
        seen nothing yet: the next call looks again. The timeout (the
        Desktop's by default) is counted as a Deadline: longer on the clock
        when the machine is busy."""
        def look():
            try:
                return probe()
            except WindowGone:
                return None

        deadline = Deadline(timeout or self.timeout)
        while not deadline.passed():
            self.check_answers()
            if self.client and self.client.poll() is not None:
                value = look()
                if value:
                    return value
                raise StepFailed("the client ended (status %s) while waiting for %s" % (self.client.returncode, what))
            value = look()
            if value:
                return value
            time.sleep(0.1)
        raise StepFailed("timed out waiting for %s (%s)" % (what, deadline))

    # -- windows ---------------------------------------------------------

    def x_run(self, *command, fails_when_nothing_found=False):
        """Runs an X program on the display (xdotool, xwininfo, xprop, xwd...)
        and returns its output. A window the program is told of can close at
        any moment after it was listed: the program then reports an X error
        about it, and this raises WindowGone, which wait_for takes as "not
        yet". Any other failure fails the step, but a program that exits 1
        when its search finds nothing (xdotool search) returns "" then.

        (To grab one window, use `xwd -id`: ImageMagick's `import -window`
        on a window that has closed waits for a click to pick another.)"""
        result = subprocess.run(command, env=dict(os.environ, DISPLAY=self.display), capture_output=True, text=True,
                                timeout=self.timeout)
        if WINDOW_GONE.search(result.stderr):
            raise WindowGone("%s: the window closed meanwhile: %s"
                             % (" ".join(command), result.stderr.strip().splitlines()[0]))
        if result.returncode != 0 and not (fails_when_nothing_found and result.returncode == 1 and
                                           not result.stderr.strip()):
            raise StepFailed("%s failed: %s" % (" ".join(command), result.stderr.strip()))
        return result.stdout

    def xdotool(self, *args):
        return self.x_run("xdotool", *args, fails_when_nothing_found=args[0] == "search")

    def client_windows(self):
        """The client's visible top-level windows, largest first: [(id, x, y,
        w, h)]. A window that closes or hides while they are listed is left
        out."""
        self.window_lister = self.window_lister or WindowLister(self.display)
        windows = []
        for window in self.window_lister.search(self.client.pid):
            # The place of the window itself: under a window manager, inside
            # the frame it was given.
            geometry = self.window_lister.geometry(window)
            if geometry is not None:
                windows.append((str(window), *geometry))
        windows.sort(key=lambda w: w[3] * w[4], reverse=True)
        return windows

    def main_window(self):
        """The client's largest visible window. Waits for one: while the
        window manager handles a change of page, a search of the windows can
        come back empty for a moment."""
        return self.wait_for(lambda: (lambda w: w[0] if w else None)(self.client_windows()),
                             "a window of the client")

    def wait_windows(self, count, what, timeout=None):
        """Waits until the client shows exactly `count` windows; returns them, largest first."""
        return self.wait_for(lambda: (lambda w: w if len(w) == count else None)(self.client_windows()),
                             "%s (%d window%s)" % (what, count, "" if count == 1 else "s"), timeout)

    def page_size(self, page, window):
        """The page area `page` gets on this screen in `window`: its preferred
        size, shrunk until the whole window (decorations, menu bar, page) fits
        the screen."""
        width, height = self.PAGE_SIZES[page]
        left, right, top, bottom = self.frame_extents(window[0])
        screen_w, screen_h = self.screen
        return (min(width, screen_w - left - right),
                min(height, screen_h - top - bottom - (self.menu_bar_height or 0)))

    def wait_window_size(self, page):
        """Waits until the main window shows `page` fitted to the screen: its
        page area below the menu bar at the size the screen leaves, and the
        whole frame (title bar included) on the screen; returns the window.
        Learns the menu bar's height from the first page, which must have room
        for its preferred size."""

        def fitted():
            windows = self.client_windows()
            if not windows:
                return None
            window = windows[0]
            if not self.frame_on_screen(window):
                return None
            width, height = self.page_size(page, window)
            if window[3] != width:
                return None
            bar = window[4] - height
            if self.menu_bar_height is None:
                return window if 15 <= bar <= 60 else None
            return window if bar == self.menu_bar_height else None
        window = self.wait_for(fitted, "the window of page %s (%dx%d page area, whole on the screen)"
                               % ((page,) + self.PAGE_SIZES[page]))
        if self.menu_bar_height is None:
            self.menu_bar_height = window[4] - self.PAGE_SIZES[page][1]
        return window

    def root_property(self, name):
        return self.x_run("xprop", "-root", name).strip()

    def frame_extents(self, window):
        """The window manager's decorations around a window: (left, right, top,
        bottom), all 0 without a window manager."""
        value = self.window_property(window, "_NET_FRAME_EXTENTS")
        if "=" not in value:
            return (0, 0, 0, 0)
        return tuple(int(v) for v in value.split("=", 1)[1].split(","))

    def window_frame(self, window):
        """(x, y, w, h) of a window with its decorations."""
        wid, x, y, w, h = window
        left, right, top, bottom = self.frame_extents(wid)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def frame_on_screen(self, window):
        x, y, w, h = self.window_frame(window)
        if self.managed and self.frame_extents(window[0]) == (0, 0, 0, 0):
            return False  # not framed yet
        return x >= 0 and y >= 0 and x + w <= self.screen[0] and y + h <= self.screen[1]

    def centred_on_screen(self, window):
        x, y, w, h = self.window_frame(window)
        return abs((x + w / 2) - self.screen[0] / 2) <= 1 and abs((y + h / 2) - self.screen[1] / 2) <= 1

    def toplevel(self, window):
        """The child of the root that holds `window`: the window itself, or
        the frame a window manager put around it."""
        window = int(window)
        while True:
            out = self.x_run("xwininfo", "-tree", "-id", str(window))
            root = parent = None
            for line in out.splitlines():
                line = line.strip()
                if line.startswith("Root window id:"):
                    root = int(line.split()[3], 16)
                elif line.startswith("Parent window id:"):
                    parent = int(line.split()[3], 16)
            if parent is None or parent == root:
                return window
            window = parent

    def stands_above(self, upper, lower):
        """Whether window `upper` is stacked above window `lower`."""
        order = self.stacking_order()
        top, bottom = self.toplevel(upper), self.toplevel(lower)
        return top in order and bottom in order and order.index(top) > order.index(bottom)

    def stacking_order(self):
        """Top-level window ids of the display (frames under a window
        manager), bottom first."""
        out = self.x_run("xwininfo", "-root", "-children")
        ids = []
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("0x"):
                ids.append(int(line.split()[0], 16))
        # xwininfo lists the children top first.
        return list(reversed(ids))

    def window_property(self, window, name):
        """An X property of a window as xprop prints it ("" when not set)."""
        out = self.x_run("xprop", "-id", str(window), "-notype", name).strip()
        return "" if "not found" in out or "no such atom" in out else out

    def focused_window(self):
        return int(self.xdotool("getwindowfocus", "-f").strip())

    def window_in_front(self, name=None):
        """The client's second window once it stands in front for the seller:
        the client shows exactly two windows, and the smaller one (titled
        `name`, when given) stands above the main one with the focus; None
        while it does not (yet). A probe for wait_for: every look at the
        windows is made again at the next call, so a window that closes
        meanwhile (a file dialog giving way to a question box) is "not yet"."""
        windows = self.client_windows()
        if len(windows) != 2:
            return None
        main, second = windows
        if name is not None and self.xdotool("getwindowname", second[0]).strip() != name:
            return None
        if self.focused_window() != int(second[0]) or not self.stands_above(second[0], main[0]):
            return None
        return second

    def wait_window_in_front(self, what, name=None, timeout=None):
        """Waits until `what`, the client's second window, stands above the
        main one with the focus (see window_in_front); returns it."""
        return self.wait_for(lambda: self.window_in_front(name),
                             "%s above the main window, with the focus" % what, timeout)

    # -- input -----------------------------------------------------------

    def page_origin(self):
        _, x, y, _, _ = self.main_window()
        check(self.menu_bar_height is not None, "call wait_window_size before clicking on the page")
        return x, y + self.menu_bar_height

    def page_area(self):
        """(width, height) of the page area now."""
        _, _, _, w, h = self.main_window()
        return w, h - self.menu_bar_height

    def page_point(self, x, y):
        """A page position; a negative coordinate counts from the right or the
        bottom edge (for controls anchored there, which move when the page is
        fitted to a small screen)."""
        width, height = self.page_area()
        return (x + width if x < 0 else x, y + height if y < 0 else y)

    # -- controls ----------------------------------------------------------

    # How long a control is looked for before the step fails naming what the
    # window shows instead: the step before waited for the page it needs.
    CONTROL_WAIT = 15.0

    def client_tree(self):
        if self.tree is None:
            self.tree = ClientTree(self.timeout)
        return self.tree

    def controls(self):
        """Every control that shows in the client's windows now (Control),
        each window first and then what it holds."""
        return self.wait_for(lambda: self.client_tree().controls(self.client.pid), "the client's controls")

    def find_control(self, name, role=None, index=None, timeout=None):
        """The control named `name` (a button's label, a field's caption or
        hint; or a compiled pattern its whole name matches), of `role` when
        given, that shows some part of itself in the client's windows now. Where several do, `index` picks one in reading
        order (top to bottom, then left to right); without it the step fails
        naming them. Looks again while the page gets there, for CONTROL_WAIT,
        then fails naming the controls that show."""
        seen = {}
        named = name.fullmatch if isinstance(name, re.Pattern) else name.__eq__
        shown = name.pattern if isinstance(name, re.Pattern) else name

        def look():
            controls = seen["controls"] = self.client_tree().controls(self.client.pid)
            if not controls:
                return None
            found = [c for c in controls if named(c.name) and (role is None or c.role == role) and c.visible_part()]
            found.sort(key=lambda c: (c.box[1], c.box[0]))
            if index is None and len(found) > 1:
                raise StepFailed("%d controls named %r show: %s" % (len(found), shown, ", ".join(
                    "%s at %r" % (c, c.box) for c in found)))
            return found[index or 0] if len(found) > (index or 0) else None
        try:
            return self.wait_for(look, "%s %r" % (role or "a control", shown), timeout or self.CONTROL_WAIT)
        except StepFailed as failure:
            if "controls named" in str(failure):
                raise
            raise StepFailed("no %s named %r shows in the client's windows; they show: %s"
                             % (role or "control", shown, describe(seen.get("controls") or []))) from None

    def point_on(self, control, at=(0.5, 0.5)):
        """A point of the screen inside the part of `control` that shows: `at`
        is where in that part, as fractions of its width and height (0.5, 0.9:
        low in the middle), kept a pixel inside its edges."""
        x, y, w, h = control.visible_part()
        return (x + min(max(round(at[0] * w), 1), w - 2) if w > 2 else x,
                y + min(max(round(at[1] * h), 1), h - 2) if h > 2 else y)

    def check_control_at(self, control, x, y):
        """Fails at once unless the client finds `control` (or a part of it)
        at the point (x, y) of the screen, naming what it finds there."""
        path = self.client_tree().at_point(self.client.pid, control.window(), x, y)
        there = self.at_path(path) if path else None
        if there is not None and there.within(control):
            return
        failed = ControlGone if path is not None and there is None else StepFailed
        raise failed("at (%d, %d), inside %s at %r, the client has %s" % (
            x, y, control, control.box, "nothing" if path is None else there or "an object gone since"))

    def at_path(self, path):
        """The control that shows in the client's windows now at `path`; None for none."""
        return next((c for c in self.client_tree().controls(self.client.pid) or [] if c.path == path), None)

    def point_at_control(self, name, role=None, index=None, at=(0.5, 0.5)):
        """Puts the pointer on a control (see find_control and point_on), once
        the client finds that control at that point; returns the control."""
        for attempt in range(3):
            control = self.find_control(name, role, index)
            x, y = self.point_on(control, at)
            try:
                self.check_control_at(control, x, y)
                break
            except ControlGone:
                # The page made the control anew meanwhile (its pictures
                # arriving): it is found again, where it stands now.
                if attempt == 2:
                    raise
        self.xdotool("mousemove", "--sync", str(x), str(y))
        return control

    def click_control(self, name, role=None, index=None, at=(0.5, 0.5), expect=None):
        """Clicks a control where it stands now: finds it by its name in the
        client's windows (see find_control), takes a point of its part that
        shows (see point_on; a button cut by the foot of a scrolled column is
        clicked in what the column shows of it), checks that the client finds
        that control at that point, and clicks there.

        Until the next click or key, every wait then also watches what
        answered the click: a window of the client that was not there before
        (a dialog) fails the step at once, naming it, unless `expect` is
        "window"; another page (the client's log line of a page shown) fails
        it unless `expect` is "page". Returns the control."""
        control = self.point_at_control(name, role, index, at)
        self.clicked(str(control), expect)
        return control

    def click_page(self, x, y, control, role=None):
        """Clicks at (x, y) of the page area (see page_point), where the
        client must find the control named `control` (of `role`, when given),
        such as a spot of a canvas; fails at once naming what is there
        instead. What answers is watched as after click_control (nothing but
        the page itself)."""
        x, y = self.page_point(x, y)
        ox, oy = self.page_origin()
        found = self.find_control(control, role)
        self.check_control_at(found, ox + x, oy + y)
        self.xdotool("mousemove", "--sync", str(ox + x), str(oy + y))
        self.clicked("%s at page (%d, %d)" % (found, x, y), None)

    def clicked(self, what, expect):
        """Clicks where the pointer is and watches what answers (see click_control)."""
        answers = self.answers_to(what, expect)
        self.xdotool("click", "1")
        self.click = answers

    def answers_to(self, what, expect):
        """What the client shows before a click (or a press) on `what`, to
        tell what answers it (see check_answers)."""
        check(expect in (None, "window", "page"), "expect a window, a page or nothing, not %r" % (expect,))
        windows = {w[0] for w in self.client_windows()}
        return {"what": what, "expect": expect, "windows": windows, "events": len(self.log_events()), "checked": 0.0}

    @contextlib.contextmanager
    def pressed_on(self, name, role=None, index=None, at=(0.5, 0.5)):
        """Presses the pointer's button on a control, found and checked as
        click_control does, and holds it down for the block, which moves the
        pointer with `drag_to`: as a seller drags a scroll bar's handle, a
        move at a time, each taking the handle exactly as far as the pointer
        went. Yields the point pressed; the button is let go where the pointer
        stands when the block ends, and what answers is watched from then on,
        as after a click."""
        control = self.find_control(name, role, index)
        x, y = self.point_on(control, at)
        self.check_control_at(control, x, y)
        answers = self.answers_to(str(control), None)
        self.click = None
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("mousedown", "1")
        try:
            yield x, y
        finally:
            self.xdotool("mouseup", "1")
            self.click = answers

    def drag_to(self, x, y):
        """Moves the pointer to (x, y) of the screen, the button held down (see pressed_on)."""
        self.xdotool("mousemove", "--sync", str(x), str(y))

    # The client's log lines of a page shown.
    PAGE_SHOWN = re.compile(r"^(native_show_login|native_workbench_show|native_billing_show)\b")

    def check_answers(self, every=1.0):
        """Fails at once when something the last click did not ask for
        answered it: a new window, another page (see click_control). Looks at
        most once every `every` seconds."""
        click = self.click
        if click is None or time.monotonic() - click["checked"] < every:
            return
        click["checked"] = time.monotonic()
        if click["expect"] != "window":
            new = [w for w in self.client_windows() if w[0] not in click["windows"]]
            if new:
                self.click = None
                raise StepFailed("the click on %s opened %s" % (click["what"], ", ".join(
                    "the window %r (%dx%d)" % (self.window_title(w[0]), w[3], w[4]) for w in new)))
        if click["expect"] != "page":
            pages = [e for e in self.log_events()[click["events"]:] if self.PAGE_SHOWN.match(e)]
            if pages:
                self.click = None
                raise StepFailed("the click on %s showed another page: %s" % (click["what"], pages[0]))

    def window_title(self, window):
        try:
            return self.xdotool("getwindowname", window).strip()
        except WindowGone:
            return "(closed since)"

    def type_text(self, text):
        """Types `text` into the window with the focus: its ASCII by xdotool,
        the rest (Chinese) on keys bound to its characters (see Keyboard)."""
        self.click = None
        for run in re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]+", text):
            if run.isascii():
                self.xdotool("type", "--delay", "40", run)
            else:
                self.keyboard = self.keyboard or Keyboard(self.display)
                self.keyboard.type(run)

    def key(self, *chords):
        self.click = None
        self.xdotool("key", "--delay", "60", *chords)

    # -- screenshots -----------------------------------------------------

    def grab(self):
        """The whole screen now, as a Picture."""
        self.screen_reader = self.screen_reader or ScreenReader(self.display)
        return self.screen_reader.grab()

    def page_box(self, box=None):
        """A box of the page area (x, y, w, h) in screen coordinates; the
        whole page area without one."""
        ox, oy = self.page_origin()
        if box is None:
            _, _, _, w, h = self.main_window()
            return (ox, oy, w, h - self.menu_bar_height)
        x, y, w, h = box
        return (ox + x, oy + y, w, h)

    # How long a box must stay the same to have come to rest, counted as a
    # Deadline counts (the client's share of the machine): a window that
    # closed leaves its picture on the screen until the client has drawn
    # what was under it, which a busy client does a while later.
    REST_SECONDS = 0.5

    def at_rest(self, look, what, same=None, done=None, timeout=None, first=None):
        """Calls `look` until what it gives has stayed the same (`same`,
        equality by default) for REST_SECONDS, and is `done` (when given);
        returns the last look. `first` is a look taken before. Waits as
        wait_for does, naming `what` when it fails."""
        same = same or (lambda a, b: a == b)
        seen = {"last": first, "rest": Deadline(self.REST_SECONDS)}

        def rested():
            current, previous = look(), seen["last"]
            seen["last"] = current
            if previous is None or not same(previous, current):
                seen["rest"] = Deadline(self.REST_SECONDS)
                return None
            # A one-item tuple: a look that is empty or zero is still an answer.
            return (current,) if seen["rest"].passed() and (done is None or done(current)) else None

        return self.wait_for(rested, what, timeout)[0]

    def settled(self, box=None, timeout=None, first=None):
        """Grabs the screen until a box of the page (the whole page area
        without one) has stayed the same for REST_SECONDS; returns the last
        Picture. (A box with a focused text field may take a while: its
        caret blinks.)"""
        screen_box = self.page_box(box)
        return self.at_rest(self.grab, "the page to come to rest",
                            same=lambda a, b: a.region(screen_box) == b.region(screen_box),
                            timeout=timeout, first=first)

    def wait_changed(self, before, box=None, what="the page to change", timeout=None):
        """Waits until a box of the page (the whole page area without one)
        differs from the Picture `before` (grabbed before acting) and has come
        to rest; returns the settled Picture."""
        screen_box = self.page_box(box)
        old = before.region(screen_box)
        changed = self.wait_for(lambda: (lambda p: p if p.region(screen_box) != old else None)(self.grab()),
                                what, timeout)
        return self.settled(box, first=changed)

    def read_number(self, picture, box):
        """The whole number shown in a box of the page, read off the Picture
        with tesseract (digits only, from an enlarged grey copy); None when no
        number is read. The box should hold the number alone."""
        x, y, w, h = self.page_box(box)
        crop = subprocess.run(["convert", "ppm:-", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                               "-colorspace", "Gray", "-resize", "400%", "-normalize", "png:-"],
                              input=picture.ppm, check=True, capture_output=True).stdout
        text = tesseract(crop, "--psm", "7", "-c", "tessedit_char_whitelist=0123456789").strip()
        return int(text) if text.isdigit() else None

    def shot(self, name, picture=None):
        """Saves a Picture (by default the screen once the page area has come
        to rest, or as it is when it keeps moving) as <shots>/<name>.png;
        returns the path. A record of the step, not a check."""
        os.makedirs(self.shots_dir, exist_ok=True)
        if picture is None:
            try:
                picture = self.settled(timeout=10)
            except StepFailed:  # a page that keeps moving (a spinner) is shown as it is
                picture = self.grab()
        return picture.save(os.path.join(self.shots_dir, name + ".png"))


def run_steps(steps, desktop):
    """Runs the steps in order, stopping at the first failure; prints the
    closing line and returns the exit status."""
    passed = failed = 0
    for step in steps:
        name = step.__name__
        began = time.monotonic()
        try:
            desktop.click = None
            step(desktop)
            desktop.check_answers(every=0)
            desktop.click = None
            desktop.check_pages_loaded()
            desktop.check_qml_warnings()
        except Exception:
            failed += 1
            print("FAIL %s (%.1f s)" % (name, time.monotonic() - began))
            traceback.print_exc()
            try:
                print("screenshot:", desktop.shot("failed-" + name, desktop.grab()))
            except Exception:
                pass
            print("client log:\n  " + "\n  ".join(desktop.log_events()))
            break
        passed += 1
        print("PASS %s (%.1f s)" % (name, time.monotonic() - began))
    skipped = len(steps) - passed - failed
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed else 0
