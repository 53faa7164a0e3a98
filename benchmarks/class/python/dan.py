#!/usr/bin/env python3
"""Dan's tracker: steps each axis toward its brighter sensor and waits for the sun after
crossing it; holds behind the cloud and parks at night.

    python3 dan.py BENCH_DIRECTORY
"""
import ctypes
import os
import re
import select
import struct
import sys

LEFT, RIGHT, DOWN, UP = 1, 2, 4, 8
H_HOME, V_HOME, WIND = 1, 2, 4
DEAD_BAND = 2          # a raised sensor reads at least 3 above the others
NIGHT = 15             # brightest reading at night
WAIT_FOR_SUN = 200     # cycles to wait after crossing the sun before going back for it
SILENCE_MS = 1000      # no inp.txt for this long: the link froze, stop

directory = sys.argv[1] if len(sys.argv) > 1 else "."
inp_path = os.path.join(directory, "inp.txt")
out_path = os.path.join(directory, "out.txt")
tmp_path = os.path.join(directory, ".out.txt.dan")

libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init1(os.O_NONBLOCK)
libc.inotify_add_watch(watch, os.fsencode(directory), 0x80 | 0x08)  # IN_MOVED_TO | IN_CLOSE_WRITE
poller = select.poll()
poller.register(watch, select.POLLIN)


def new_inputs(timeout_ms):
    """Sleeps until something changes in the directory: whether a new inp.txt is in place, or
    None when the timeout passed first."""
    if not poller.poll(timeout_ms):
        return None
    data, offset, found = os.read(watch, 4096), 0, False
    while offset < len(data):
        length = struct.unpack_from("iIII", data, offset)[3]
        found |= data[offset + 16:offset + 16 + length].rstrip(b"\0") == b"inp.txt"
        offset += 16 + length
    return found


def read_inputs():
    """(port, left, right, bottom, top), or None."""
    try:
        with open(inp_path, "rb") as f:
            values = [int(v) for v in re.findall(rb"=\s*(\d+)", f.read(256))]
    except OSError:
        return None
    return values if len(values) == 5 else None


def answer(bits):
    with open(tmp_path, "w") as f:
        f.write("S=%d\r\n" % bits)
    os.replace(tmp_path, out_path)


def side(high, low):
    """+1 when the sensor away from home is brighter, -1 toward home, 0 level."""
    if high > low + DEAD_BAND:
        return 1
    if low > high + DEAD_BAND:
        return -1
    return 0


class Axis:
    def __init__(self, toward, away):
        self.toward, self.away = toward, away
        self.moving = 0     # +1 away from home, -1 toward, 0 still
        self.crossed = 0    # the way we were going when we crossed the sun
        self.waited = 0

    def decide(self, where, at_home):
        if self.moving and where == -self.moving:
            self.crossed, self.moving, self.waited = self.moving, 0, 0
        elif where == 0:
            self.moving = 0
        elif not self.moving:
            if not self.crossed or where == self.crossed or self.waited >= WAIT_FOR_SUN:
                self.moving, self.crossed = where, 0
            else:
                self.waited += 1
        if self.moving < 0 and at_home:
            self.moving = 0
        return self.away if self.moving > 0 else self.toward if self.moving < 0 else 0

    def reset(self):
        self.moving = self.crossed = self.waited = 0


horizontal, vertical = Axis(LEFT, RIGHT), Axis(DOWN, UP)


def command(inputs):
    port, left, right, bottom, top = inputs
    if left == right == bottom == top:
        return 0    # behind the cloud: no direction, however dark
    if max(left, right, bottom, top) <= NIGHT:
        horizontal.reset()
        vertical.reset()
        return (0 if port & H_HOME else LEFT) | (0 if port & V_HOME else DOWN)
    return (horizontal.decide(side(right, left), port & H_HOME) |
            vertical.decide(side(top, bottom), port & V_HOME))


def main():
    stopped = True
    fresh = os.path.exists(inp_path)
    while True:
        if fresh:
            inputs = read_inputs()
            answer(command(inputs) if inputs else 0)
            stopped = False
        elif fresh is None and not stopped:
            answer(0)
            stopped = True
        fresh = new_inputs(SILENCE_MS)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
