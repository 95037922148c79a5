#!/usr/bin/env python3
"""The window manager's frame around the client's window, as it comes on a
busy desktop: the window stands before the window manager frames it (a
session that starts its window manager late, or a machine so busy that the
frame comes long after the launch has fitted the window), and the frame
changes while the client runs (the seller picks another theme). Each time
the client fits the window again by its new frame, whole and centred on the
screen; but a window the seller has moved stays where the seller put it,
also when the client learns of the new frame only after the move.

Runs on the 1366x768 laptop screen; the script starts openbox itself, once
the client's window stands.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, check, run_steps  # noqa: E402
from tst_desktop import first_run_notice_has_focus, shows_sign_in  # noqa: E402

# openbox's stock theme draws a title bar 20 pixels high, this one 16.
OTHER_THEME = "Nightmare"
STOCK_THEME = "Clearlooks"
# Where the seller drags the window (its top-left corner inside the frame).
SELLERS_PLACE = (40, 60)


def window_place(d):
    """The top-left corner of the client's main window (inside its frame)."""
    windows = d.client_windows()
    return tuple(windows[0][1:3]) if windows else None


def frame_line(d, after):
    """The client's log line about the window's new frame, after the first
    `after` lines of the log."""
    return d.wait_for(lambda: next((e for e in d.log_events()[after:] if e.startswith("window_frame ")), None),
                      "the client's log line about the new frame")


def launch_before_the_window_manager(d):
    d.start_display(window_manager=False)
    d.start_stand_in()
    d.start_client()
    # Fitted and centred without a frame; the launch's own fitting is over
    # once the first-run notice (0.8 s after launch) has been answered.
    shows_sign_in(d)
    first_run_notice_has_focus(d)


def framed_window_is_fitted_again(d):
    """openbox frames the window around the place where it stands: the title
    bar would reach above the centre. The client fits the window again by
    its frame."""
    after = len(d.log_events())
    d.start_window_manager()
    shows_sign_in(d)
    check(frame_line(d, after).endswith(" refit=true"), "the framed window was not fitted again")
    d.shot("01-framed")


def new_frame_fits_again(d):
    """The seller picks another theme, whose title bar is lower: the window
    is fitted to its new frame."""
    window = d.main_window()[0]
    stock = d.frame_extents(window)
    after = len(d.log_events())
    d.use_window_manager_theme(OTHER_THEME)
    d.wait_for(lambda: d.frame_extents(window) != stock, "the other theme's frame")
    shows_sign_in(d)
    check(frame_line(d, after).endswith(" refit=true"), "the window was not fitted to its new frame")
    d.shot("02-other-theme")


def moved_window_stays(d):
    """The client is busy (held stopped) while the seller drags the window
    and the frame changes back: once it goes on, it learns of both, and
    leaves the window where the seller put it."""
    window = d.main_window()[0]
    other = d.frame_extents(window)
    after = len(d.log_events())
    with d.client_held():
        d.xdotool("windowmove", window, *map(str, SELLERS_PLACE))
        d.wait_for(lambda: window_place(d) == SELLERS_PLACE, "the window at the seller's place")
        d.use_window_manager_theme(STOCK_THEME)
        d.wait_for(lambda: d.frame_extents(window) != other, "the stock theme's frame")
    check(frame_line(d, after).endswith(" refit=false"), "the moved window was fitted again")
    moved = d.client_windows()[0]
    check(tuple(moved[1:3]) == SELLERS_PLACE, "the window left the seller's place: %r" % (moved,))
    check(d.frame_on_screen(moved), "the moved window's frame is not on the screen: %r" % (d.window_frame(moved),))
    d.shot("03-moved")


STEPS = [
    launch_before_the_window_manager,
    framed_window_is_fitted_again,
    new_frame_fits_again,
    moved_window_stays,
]

if __name__ == "__main__":
    with Desktop.from_args() as desktop:
        sys.exit(run_steps(STEPS, desktop))
