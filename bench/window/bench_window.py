#!/usr/bin/env python3
"""The real client in a real window: what waiting costs, and a main image
with a phone's photos beside one with small photos.

The release client runs on a private X display at 1366 x 768 under openbox,
with the xcb platform and Qt Quick's renderer as the client picks it (no
QT_QUICK_BACKEND: on such a display, whose OpenGL is Mesa's llvmpipe, the
software one, client/app/QuickRenderer.h), against the stand-in service, driven
through its window by the end-to-end tests' harness (tests/e2e/desktop.py).
It signs in, opens the TikTok tab (nine shots: each press below makes a
shot that has no picture yet), collects a pasted link and uploads three 12-megapixel JPEGs as a
phone takes them and three of 800 x 800 into that product, one at a time
through the upload dialog, then measures:

(a) idle: the product open, the link field focused, nothing happening: the
    client process's own CPU time (utime + stime of /proc/<pid>/stat, every
    thread, the renderer's included) over 20 s, as a share of a core (goal:
    at most 0.02);
(b) waiting: "生成当前主图" pressed with the stand-in held stopped (SIGSTOP),
    the progress pill and its spinner on the screen: the same over 20 s
    (goal: at most 0.1);
(c) press to picture shown: "生成当前主图" pressed with a phone's photo as
    the reference, then with a small one, alternated, three of each: from the
    click to the result on the canvas (a fifth of the card no longer the
    reference photo; the screen is read every few milliseconds), each time, the
    medians and their ratio (goal: within 2x), and the longest time the
    client's main thread took to answer the window manager's ping meanwhile
    (_NET_WM_PING, answered on the main thread: an outside view of its longest
    stall, goal 50 ms, give or take the few milliseconds between pings).

Beside each share of a core, the threads that used the most, and the frames
the page's scene drew meanwhile (counted from the scene graph renderer's own
timing lines, qt.scenegraph.time.renderer).

Run it (it builds the client and the stand-in first):

    cmake --build build/release --target run_bench_window

With MAVELO_BENCH_SMOKE=1 (./test.sh runs it so, in the test build) every
part runs once at its smallest size (windows of 2 s, photos of a few
kilobytes, one of each) and nothing is judged.
"""

import ctypes
import ctypes.util
import os
import re
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from desktop import Desktop, ScreenReader, StepFailed, check, run_steps  # noqa: E402
from tst_desktop import shows_sign_in  # noqa: E402
from tst_workbench_desktop import (COLLECT_BUTTON, GENERATE_ONE_BUTTON, LINK_FIELD, PASTED_LINK,  # noqa: E402
                                   SIGN_IN, UPLOAD_BUTTON, canvas_middle, click, current_product,
                                   use_file_dialog)

SMOKE = os.environ.get("MAVELO_BENCH_SMOKE", "0") not in ("", "0")


def pick(full, smoke):
    return smoke if SMOKE else full


def verdict(met):
    if SMOKE:
        return "not judged in a smoke run"
    return "met" if met else "NOT met"


WINDOW_SECONDS = pick(20.0, 2.0)
# Left to the page before a window is measured, from the last click: the
# photos decoded, the field's focus drawn, the caret's blink at rest (5 s
# after the last key or click, client/ui/CaretRest.h).
SETTLE_SECONDS = pick(6.0, 0.5)
ROUNDS = pick(3, 1)
PHONE_SIZE = pick((4000, 3000), (160, 120))
SMALL_SIZE = pick((800, 800), (40, 40))
PHOTOS = 3
# "一键生成 N 张" on the TikTok tab.
NINE_SHOTS = "一键生成 9 张"
# A photo of the reference bar, as a screen reader reads it.
REFERENCE = re.compile(r"参考图 \d+")
IDLE_GOAL = 0.02
WAITING_GOAL = 0.1
RATIO_GOAL = 2.0
STALL_GOAL_MS = 50.0
# "生成当前主图" reads so while a run is out, the canvas's progress pill shown.
GENERATING_BUTTON = "生成中…"
# Where the stand-in is asked for an image.
IMAGE_PATH = "/mavelo-api/ai/image"
# A line the scene graph's renderer writes for each frame it draws.
FRAME_LINE = re.compile(r"time in renderer")

figures = {}


# -- the process's CPU time ----------------------------------------------------

TICK = os.sysconf("SC_CLK_TCK")


def stat_fields(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    name = text[text.index("(") + 1:text.rindex(")")]
    return name, text[text.rindex(")") + 2:].split()


def process_cpu(pid):
    """The process's CPU time so far in seconds (user and system, every thread)."""
    _, fields = stat_fields("/proc/%d/stat" % pid)
    return (int(fields[11]) + int(fields[12])) / TICK


def thread_cpu(pid):
    """{thread name without its number: CPU seconds so far} (llvmpipe-0 ...
    llvmpipe-7 count as one)."""
    found = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            name, fields = stat_fields("/proc/%d/task/%s/stat" % (pid, task))
        except (FileNotFoundError, ProcessLookupError):
            continue
        if task == str(pid):
            name = "main thread"
        key = re.sub(r"[-:]?\d+$", "", name)
        found[key] = found.get(key, 0.0) + (int(fields[11]) + int(fields[12])) / TICK
    return found


def frames_drawn(d):
    return len(FRAME_LINE.findall(d.client_messages()))


def measure_window(d, what):
    """The client's CPU time over WINDOW_SECONDS as a share of a core, the
    threads that used most and the frames drawn; stored under `what`."""
    pid = d.client.pid
    threads_before, frames_before = thread_cpu(pid), frames_drawn(d)
    began, cpu_before = time.monotonic(), process_cpu(pid)
    time.sleep(WINDOW_SECONDS)
    cpu_after, ended = process_cpu(pid), time.monotonic()
    threads_after, frames_after = thread_cpu(pid), frames_drawn(d)
    seconds = ended - began
    used = {name: spent - threads_before.get(name, 0.0) for name, spent in threads_after.items()}
    busiest = sorted(((spent, name) for name, spent in used.items() if spent > 0), reverse=True)[:4]
    figures[what] = {
        "cores": (cpu_after - cpu_before) / seconds,
        "seconds": seconds,
        "frames": frames_after - frames_before,
        "threads": ", ".join("%s %.2f s" % (name, spent) for spent, name in busiest) or "none",
    }


# -- the screen, read fast -----------------------------------------------------

class Screen(ScreenReader):
    """Boxes of the X screen read straight from the server, a few
    milliseconds a look: the moment a picture shows is seen to within that."""

    def pixels(self, box):
        """Every fourth pixel of every fourth row of a box of the screen
        (x, y, w, h), as (r, g, b) tuples: ink and pictures cover whole
        strokes, and a look stays within a few milliseconds."""
        picture = self.grab(box)
        stride = 3 * picture.width
        found = []
        for row in range(0, picture.height, 4):
            line = picture.pixels[row * stride:(row + 1) * stride]
            found += [(line[at], line[at + 1], line[at + 2]) for at in range(0, len(line), 12)]
        return found

    def dark_share(self, box):
        """The share of dark pixels (ink) in a box of the screen, as the
        end-to-end tests count them."""
        pixels = self.pixels(box)
        dark = sum(1 for r, g, b in pixels if 0.2126 * r + 0.7152 * g + 0.0722 * b < 0.35 * 255)
        return dark / len(pixels)

    def light_share(self, box):
        """The share of light pixels (the seller's photos here are light)."""
        return self.light(self.pixels(box))

    @staticmethod
    def light(pixels):
        """The share of light pixels in a read of a box."""
        return sum(1 for r, g, b in pixels if 0.2126 * r + 0.7152 * g + 0.0722 * b > 180) / len(pixels)

    @staticmethod
    def changed_share(before, after):
        """The share of pixels that differ clearly between two reads of a box."""
        changed = sum(1 for old, new in zip(before, after) if sum(abs(o - n) for o, n in zip(old, new)) > 60)
        return changed / len(before)


# -- the main thread's answers to the window manager's ping ------------------

class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class Pings:
    """A PingWatch run in a process of its own (Xlib is not to be used from
    two threads of one process), for a `with` block: on its way out the
    process is told to stop, waits for the ping it has out and reports."""

    def __init__(self, display, window):
        self.process = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--ping", display, str(window)],
                                        stdout=subprocess.PIPE, text=True)
        self.longest = 0.0
        self.answered = 0

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.send_signal(signal.SIGTERM)
        out, _ = self.process.communicate(timeout=PingWatch.LAST_ANSWER + 30)
        fields = out.split()
        if len(fields) == 2:
            self.longest, self.answered = float(fields[0]), int(fields[1])
        return False


class PingWatch:
    """Pings the client's window every few milliseconds, as a window manager
    asks whether a program still answers (_NET_WM_PING, which Qt answers
    from its main thread's event loop, to the root window), and keeps the
    longest wait for an answer while it runs: from outside, the longest time
    the main thread did not get back to its events."""

    CLIENT_MESSAGE = 33
    STRUCTURE_NOTIFY = 1 << 17
    EVERY = 0.005

    def __init__(self, display, window):
        x11 = self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(XEvent)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open the display " + display)
        self.root = x11.XDefaultRootWindow(self.dpy)
        self.window = window
        self.protocols = x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping = x11.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        # The answers go to the root window, to those who listen there for
        # its structure's changes (as Qt sends them).
        x11.XSelectInput(self.dpy, self.root, self.STRUCTURE_NOTIFY)
        self.longest = 0.0
        self.answered = 0
        self.running = True

    def stop(self, *_):
        self.running = False

    # How long the ping out when the watch ends may still take to be
    # answered: the wait until then counts too.
    LAST_ANSWER = 30.0

    def send(self, serial):
        event = XEvent()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.window = self.window
        event.xclient.message_type = self.protocols
        event.xclient.format = 32
        event.xclient.data[0] = self.ping
        event.xclient.data[1] = serial  # the timestamp field, which comes back
        event.xclient.data[2] = self.window
        self.x11.XSendEvent(self.dpy, self.window, 0, 0, ctypes.byref(event))
        self.x11.XFlush(self.dpy)

    def run(self):
        """One ping out at a time: the next goes a few milliseconds after the
        last is answered, and a ping counts for as long as it waits. Once the
        watch ends, the ping out is waited for."""
        serial = 1
        sent = time.monotonic()
        self.send(serial)
        event = XEvent()
        while self.running or time.monotonic() - sent < self.LAST_ANSWER:
            answered = False
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, ctypes.byref(event))
                if (event.type == self.CLIENT_MESSAGE and event.xclient.message_type == self.protocols
                        and event.xclient.data[0] == self.ping and event.xclient.data[1] == serial):
                    answered = True
            waited = time.monotonic() - sent
            self.longest = max(self.longest, waited)
            if answered:
                self.answered += 1
                if not self.running:
                    return
                time.sleep(self.EVERY)
                serial += 1
                sent = time.monotonic()
                self.send(serial)
            else:
                time.sleep(0.001)


# -- the seller's photos ---------------------------------------------------------

def write_photo(path, size, seed):
    """A photo as a phone takes it: a light gradient under sensor noise, as a
    JPEG of quality 90 (noise JPEG cannot shrink: a 12-megapixel one comes
    out at several megabytes). Light, so that the canvas holds no ink until
    the result shows."""
    w, h = size
    subprocess.run(["convert", "-size", "%dx%d" % (w, h), "-seed", str(seed), "gradient:#f6f1e8-#e4ecf4",
                    "-attenuate", "0.5", "+noise", "Gaussian", "-quality", "90", path],
                   check=True, capture_output=True)


def photo_names():
    return (["phone-%d.jpg" % i for i in range(1, PHOTOS + 1)], ["small-%d.jpg" % i for i in range(1, PHOTOS + 1)])


# -- steps -------------------------------------------------------------------------

def reference_photos(d):
    """How many photos the reference bar shows ("参考图 N")."""
    return len([c for c in d.controls() if c.role == "push button" and REFERENCE.fullmatch(c.name)])


def collect_a_product(d):
    click(d, LINK_FIELD)
    d.type_text(PASTED_LINK)
    click(d, COLLECT_BUTTON)
    # The stand-in names the product after the digits of the link.
    d.wait_for(lambda: "8123" in current_product(d).get("productName", ""), "the collected product in the draft")
    figures["collected"] = d.wait_for(lambda: reference_photos(d), "the collected product's photos in the reference bar")


def upload_the_photos(d):
    """Three phone's photos, then three small ones, each picked in the upload
    dialog by its path."""
    folder = os.path.join(d.home, "photos")
    os.makedirs(folder, exist_ok=True)
    phone, small = photo_names()
    for seed, name in enumerate(phone):
        write_photo(os.path.join(folder, name), PHONE_SIZE, seed + 1)
    for seed, name in enumerate(small):
        write_photo(os.path.join(folder, name), SMALL_SIZE, seed + 11)
    figures["photos"] = (sum(os.path.getsize(os.path.join(folder, n)) for n in phone) / 1e6,
                         sum(os.path.getsize(os.path.join(folder, n)) for n in small) / 1e6)
    for name in phone + small:
        shown = reference_photos(d)
        click(d, UPLOAD_BUTTON, expect="window")
        use_file_dialog(d, os.path.join(folder, name))
        d.wait_for(lambda: reference_photos(d) > shown, "%s in the reference bar" % name, timeout=d.timeout * 3)
    count = reference_photos(d)
    check(count == figures["collected"] + 2 * PHOTOS, "%d photos in the reference bar, not %d"
          % (count, figures["collected"] + 2 * PHOTOS))
    d.shot("01-photos-uploaded")


def open_the_tiktok_tab(d):
    """The TikTok set has nine shots: each press below makes a shot that has
    no picture yet (one that has shows its old picture at once). A collected
    product opens on the Taobao tab."""
    click(d, "TikTok")
    d.find_control(NINE_SHOTS, "push button")


def idle_with_a_field_focused(d):
    click(d, LINK_FIELD)
    time.sleep(SETTLE_SECONDS)
    measure_window(d, "idle")
    d.shot("02-idle")


def waiting_for_a_reply(d):
    """The stand-in held stopped before the press: the request waits for its
    answer with the pill on the screen for the whole window."""
    d.click_control("参考图 1", "push button")
    before = len(d.requests())
    with d.stand_in_held():
        click(d, GENERATE_ONE_BUTTON)
        d.find_control(GENERATING_BUTTON, "push button")
        time.sleep(SETTLE_SECONDS)
        measure_window(d, "waiting")
        d.shot("03-waiting", d.grab())
        d.find_control(GENERATING_BUTTON, "push button")
    d.wait_for(lambda: len(d.requests()) > before, "the held image request answered")
    wait_until_done(d)


def wait_until_done(d):
    """Waits until the run ended: its button reads "生成当前主图" again (it
    reads "生成中…", disabled, while a run is out)."""
    d.find_control(GENERATE_ONE_BUTTON, "push button", timeout=d.timeout)


def image_requests(d):
    """How many image requests the stand-in has been sent."""
    return sum(1 for r in d.requests() if r["path"] == IMAGE_PATH)


def photo_at_rest(d, screen, canvas):
    """Waits until the card shows the reference photo (light) and has come to
    rest (Desktop.at_rest): the photo decoded and drawn as framed (its first
    frame is the picture scaled, a few per cent of it drawn otherwise once
    framed). Returns the last read."""
    return d.at_rest(lambda: screen.pixels(canvas), "the reference photo (light) on the canvas, at rest",
                     done=lambda photo: Screen.light(photo) > 0.8)


def press_to_picture(d, reference, screen):
    """Seconds from the click on "生成当前主图" to the result on the canvas,
    with photo `reference` (its number in the bar) as the reference; and the
    main thread's longest wait to answer a ping meanwhile."""
    d.click_control("参考图 %d" % reference, "push button")
    # The card where the window is now.
    canvas = canvas_card(d)
    # The press makes a shot without a picture, whose canvas shows the
    # reference photo until the result comes: the result is what changes the
    # card, whatever its colours (the stand-in's picture is a coloured ground
    # around a light label). The photo is read once the card is at rest.
    photo = photo_at_rest(d, screen, canvas)
    light = Screen.light(photo)
    window = int(d.main_window()[0])
    sent = image_requests(d)
    seen = {"changed": 0.0}

    def result_shown():
        seen["changed"] = screen.changed_share(photo, screen.pixels(canvas))
        return seen["changed"] > 0.2

    # The button is found under its name for a run that may start (it reads
    # "生成中…" while one is out), where the pointer goes, after every other
    # look: only the ping watch's start stands between that and the click
    # (started before the pointer moves, the watch would count the main
    # thread's answers to the look as a stall).
    button = d.point_at_control(GENERATE_ONE_BUTTON, "push button")
    missed = None
    with Pings(d.display, window) as pings:
        began = time.monotonic()
        d.clicked(str(button), None)
        try:
            # The press seen to start its run (its request at the stand-in,
            # or the result already): a press that starts none fails here,
            # not after the result's long wait.
            d.wait_for(lambda: result_shown() or image_requests(d) > sent, "the press's image request")
            d.wait_for(result_shown, "the result on the canvas", timeout=d.timeout * 5)
        except StepFailed as failed:
            missed, during = failed, seen["changed"]
        seconds = time.monotonic() - began
    if missed is not None:
        # Once the pings have stopped: whether a main thread kept busy with
        # them draws the result then.
        try:
            d.wait_for(result_shown, "the result on the canvas once the pings stopped")
        except StepFailed:
            pass
        after_pings = seen["changed"]
        over = any(c.role == "push button" and c.name == GENERATE_ONE_BUTTON for c in d.controls())
        asked = image_requests(d) - sent
        # A button back to its name with no request sent: the press
        # started no run, which is not a run that ended.
        raise StepFailed("%s: the card read at %s (%s where the window is now), %.0f %% light before the "
                         "press, %.0f %% of it changed since (%.0f %% once the pings stopped); "
                         "the button reads %r, %s" % (
                             missed, canvas, canvas_card(d), 100 * light, 100 * during,
                             100 * after_pings, GENERATE_ONE_BUTTON if over else GENERATING_BUTTON,
                             "%d image request(s) sent since the press" % asked if asked
                             else "no image request sent since the press")) from missed
    wait_until_done(d)
    # A client that answers no ping tells nothing of its main thread.
    return seconds, pings.longest * 1000 if pings.answered else None


def canvas_card(d):
    """The canvas's card, 10 pixels inside its edges, on the screen: a square
    of side min(W, H) - 40 centred in the canvas area (see canvas_middle)."""
    ox, oy = d.page_origin()
    x, y, w, h = canvas_middle(d)
    centre_x, centre_y = x + w // 2, y + h // 2
    side = round(w / 0.77) - 20
    return (ox + centre_x - side // 2, oy + centre_y - side // 2, side, side)


def alternated_photos(d):
    screen = Screen(d.display)
    phone_ref, small_ref = figures["collected"] + 1, figures["collected"] + PHOTOS + 1
    times = {"phone": [], "small": []}
    stalls = {"phone": [], "small": []}
    try:
        for round_ in range(ROUNDS):
            for kind, first in (("phone", phone_ref), ("small", small_ref)):
                seconds, stall = press_to_picture(d, first + round_ % PHOTOS, screen)
                times[kind].append(seconds)
                stalls[kind].append(stall)
                print("  round %d, %s photo: %.2f s, longest wait for a ping %s"
                      % (round_ + 1, kind, seconds, "%.0f ms" % stall if stall is not None else "(no answer)"),
                      flush=True)
    finally:
        screen.close()
    figures["times"], figures["stalls"] = times, stalls
    d.shot("04-generated")


def launch_shows_sign_in(d):
    """The client started with the scene graph's renderer telling each frame
    it draws (see frames_drawn). The stand-in records no body over 1 MB: the
    bench reads none, and writing the 20 MB of an image request with a phone's
    photos into the record, before it is answered, would be timed as the
    client's."""
    d.stand_in_args = ["--record-bodies-up-to", str(1 << 20)]
    d.start(client_env={"QT_LOGGING_RULES": "qt.scenegraph.time.renderer.debug=true"})
    shows_sign_in(d)


STEPS = [launch_shows_sign_in] + SIGN_IN[1:] + [
    collect_a_product,
    upload_the_photos,
    open_the_tiktok_tab,
    idle_with_a_field_focused,
    waiting_for_a_reply,
    alternated_photos,
]


def report():
    print()
    print("the real window: %dx%d under openbox, Qt Quick's renderer as the client picks it, windows of %.0f s" % (
        1366, 768, WINDOW_SECONDS))
    for key, what, goal in (("idle", "(a) idle, a product open and the link field focused", IDLE_GOAL),
                            ("waiting", "(b) waiting for an image reply, the progress pill shown", WAITING_GOAL)):
        if key not in figures:
            continue
        f = figures[key]
        print("%s: %.3f of a core over %.1f s, %d frames drawn (goal: at most %g: %s)"
              % (what, f["cores"], f["seconds"], f["frames"], goal, verdict(f["cores"] <= goal)))
        print("  busiest threads: %s" % f["threads"])
    if "times" in figures:
        times, stalls = figures["times"], figures["stalls"]
        phone_mb, small_mb = figures["photos"]
        phone, small = statistics.median(times["phone"]), statistics.median(times["small"])
        ratio = phone / small if small > 0 else float("inf")
        print("(c) press to picture shown, one main image:")
        print("  with a %dx%d phone's photo as the reference (%d of them, %.1f MB): %s s, median %.2f s" % (
            PHONE_SIZE[0], PHONE_SIZE[1], PHOTOS, phone_mb, ", ".join("%.2f" % t for t in times["phone"]), phone))
        print("  with a %dx%d photo as the reference (%d of them, %.2f MB): %s s, median %.2f s" % (
            SMALL_SIZE[0], SMALL_SIZE[1], PHOTOS, small_mb, ", ".join("%.2f" % t for t in times["small"]), small))
        print("  phone's photo / small photo: %.2fx (goal: within %gx: %s)" % (ratio, RATIO_GOAL,
                                                                            verdict(ratio <= RATIO_GOAL)))
        waits = [w for w in stalls["phone"] + stalls["small"] if w is not None]
        if len(waits) == len(stalls["phone"] + stalls["small"]):
            longest = max(waits)
            print("  longest main-thread stall seen from outside (the longest wait for an answer to a ping): "
                  "%.0f ms (goal: at most %g ms: %s)" % (longest, STALL_GOAL_MS, verdict(longest <= STALL_GOAL_MS)))
        else:
            print("  longest main-thread stall: not measured, the client answered no ping (goal: at most %g ms)"
                  % STALL_GOAL_MS)
    print("load average at the end: %.1f on %d cores" % (os.getloadavg()[0], os.cpu_count() or 1))
    sys.stdout.flush()


def watch_pings(display, window):
    """The process of a Pings: watches until SIGTERM, then prints the
    longest wait in seconds and the number of answers."""
    watch = PingWatch(display, window)
    signal.signal(signal.SIGTERM, watch.stop)
    watch.run()
    print(watch.longest, watch.answered, flush=True)


if __name__ == "__main__" and sys.argv[1:2] == ["--ping"]:
    watch_pings(sys.argv[2], int(sys.argv[3]))
elif __name__ == "__main__":
    with Desktop.from_args() as desktop:
        status = run_steps(STEPS, desktop)
        report()
        desktop.client_messages = lambda: ""  # the frames' lines are not worth printing at the end
    sys.exit(status)
