"""A stored game at its last move, made headless, and that move made with the mouse in the window."""

import time

from headless import SIZE
from xwindow import xdo

# Two a8 left among collection items that never group, one large item made: the award is 2 x 256 = 512.
CELLS = ",".join(str(-1 if i == 35 else 7 if i in (0, 2) else 30 + i % 9) for i in range(36))
# Made headless: one move with two left, so the stored game stands at its last move, the empty cell at 5,4.
PREPARE = ["set-setting newbee bool false", "start board", "set-cells " + CELLS, "set-field stepLeft 2",
           "set-field score 1234", "set-setting bigGot int 1", "slide 5 4"]


def play_the_last_move(win, play):
    """Clicks play (a focus ring entry) on the title of the WindowGame `win`, which resumes the prepared game,
    and makes its last move with the mouse. None, or what went wrong."""
    display, window = win.display, win.window

    def at(x, y):
        # Window points (origin bottom left) to pixels of the 640 x 960 window.
        return str(int(x)), str(int(SIZE[1] - y))

    xdo(display, "mousemove", "--window", window, *at(play["x"], play["y"]))
    time.sleep(0.2)
    xdo(display, "click", "--window", window, "1")
    if not win.log_has("load profile g1_", 10):
        return "play did not resume the stored game"
    time.sleep(2.0)  # the board's entrance
    # The last move: cell 5,5 up into the empty 5,4.
    xdo(display, "mousemove", "--window", window, *at(580, 164))
    xdo(display, "mousedown", "--window", window, "1")
    time.sleep(0.1)
    xdo(display, "mousemove", "--window", window, *at(580, 224))
    time.sleep(0.1)
    xdo(display, "mouseup", "--window", window, "1")
    if not win.log_has("ending game g1_", 10):
        return "the move did not end the game"
    return None
