#!/usr/bin/env python3
"""sun_follower.py: a reference controller for Tracker Bench, in plain Python 3.

    python3 sun_follower.py [bench directory]     (default: the current directory)
    python3 sun_follower.py --help

The controller shares nothing with the bench but two text files in the bench's directory:

  inp.txt  written by the bench in every cycle, five lines ended by CR LF:
               INP PORT= 3     bit 0: horizontal axis at home, bit 1: vertical axis at home,
                               bit 2: wind
               CDAS1=110       left sensor
               CDAS2=132       right sensor
               CDAS3=110       bottom sensor
               CDAS4=110       top sensor
  out.txt  written by us: "S=<bits>", the four motor bits. The bench reads it and deletes it.

We sleep until the bench puts a new inp.txt in place, which inotify tells us (through libc, with
ctypes), and answer each one at once, also when the command has not changed: a bench that runs
in lockstep waits for that answer before its next cycle, and a bench restarted under us (all
motors off) gets the command with its first inp.txt. Where there is no inotify we look for a new
inp.txt every few milliseconds instead.

What the sensors say: with the sun clear, the sensors facing the sun read 20 % more than the
others (132 against 110 by day). Left and right are raised only while the sun lies within 55
degrees of the horizontal on their side, top and bottom within 55 degrees of the vertical, so
each pair of sensors tells us "the sun is on my side of this axis", or nothing. Behind the
cloud all four sensors read the same, lowered value: no direction at all.

What we do, in order of priority:
  1. Wind: stow at home on both axes and stay there while the wind lasts.
  2. Night: park at home and stay there until daylight returns.
  3. All four sensors equal (the cloud): hold still.
  4. Otherwise step each axis toward its brighter side. When the brighter side of an axis
     flips, the head has just crossed the sun on that axis: stop that axis and wait. The sun
     moves on, and when it has gone past us (the brighter side flips back) we follow it at
     once, a step or two; if it has not come past within 200 cycles of the bench it went the
     other way, and we go after it. Waiting for the sun beats hunting a step either side of it,
     and following it the moment it passes keeps us on it however fast it moves.
An axis at home (its switch says so) is never driven further home. The far ends have no switch
we can see: an axis driven one way for longer than its whole travel takes (one step per cycle of
the bench, counted from inp.txt's replacements) without its own sensors or switch changing is at
its far end, or jammed, and rests as long again before it tries once more; so a stalled drive
is not commanded for ever, and one that moves again (a link that lost commands for a while, a
drive freed) finds the sun again.
We check the sensors against each other in every cycle: healthy ones read one level, or 20 % more
where the sun lies in their sector, and never both of a pair at once. A sensor without which the
others make sense while with it they do not (stuck while the light changes, biased, noisy) is
left out for a while; an axis that has lost one of its pair then goes by the other alone: toward
it while it reads raised, away from it while the other pair reads level (the sun then lies in the
sector of the one left out), and otherwise it holds, since a sensor that is not raised cannot tell
"the sun is on the other side" from "the sun is level with the head".
The bench puts a new inp.txt in place in every cycle, even when nothing in it changed. None for a
second means the bench has stopped, or its link froze: we stop the motors until a new one comes.
Our patience and our waits count the bench's cycles (the inp.txt files we have seen), never
seconds, so we do the same whether the bench runs on the wall clock or in lockstep on a clock of
its own. Only noticing that the bench has stopped altogether takes wall time.

The same controller in C++ is sun_follower.cpp, beside this file.
"""

import ctypes
import os
import select
import signal
import stat
import struct
import sys
import time

# The motor bits in out.txt.
LEFT = 1    # horizontal axis toward home: the tracker slides left
RIGHT = 2   # horizontal axis away from home
DOWN = 4    # vertical axis toward home: the head sinks
UP = 8      # vertical axis away from home

# The input bits of the port value in inp.txt.
HORIZONTAL_AT_HOME = 1
VERTICAL_AT_HOME = 2
WIND = 4

# A raised sensor reads at least 3 above the others, even in the darkest twilight (16 / 19).
DEAD_BAND = 2
# Night reads 12 / 14, the darkest twilight 16 / 19: anything up to 15 is night.
NIGHT_BRIGHTEST = 15
# Longest wait, in cycles of the bench, after crossing the sun on an axis, for a sun that went the
# other way: two seconds at the bench's fastest pace. The sun moves about a pixel a second.
HOLD_AFTER_CROSSING = 200
# Cycles of the bench (one step each at most) after which a drive commanded one way with nothing
# of its own changing must be at its end, or jammed: its whole travel and a margin.
HORIZONTAL_PATIENCE = 2200 + 100
VERTICAL_PATIENCE = 1400 + 100
# Healthy sensors at the unraised level read the same; a raised one reads 20 % more, give or take
# the rounding of both readings (within 1.6: 8 in fifths).
SAME_LEVEL = 1
RAISED_SLACK_FIFTHS = 8
# Cycles of the bench for which a sensor found at odds with the others is left out: 30 s at the
# bench's fastest pace. A sensor that stays faulty is found again every cycle.
DISTRUST_FOR = 3000
# Noise. A healthy sensor's reading changes from one cycle to the next by the light's slow drift (a
# step of 1 now and then, in twilight or under a moving cloud) or by a jump of about 20 when the
# sun changes sector. Changes of at most NOISE_STEP_MOST, over the last NOISE_WINDOW cycles,
# measure the noise. Beyond NOISY_FROM a cycle on two sensors or more, each reading is
# taken as the median of its last SMOOTH_OVER (odd, so the median is one of them: the jump of a
# sector change stays a jump, never a ramp through values light cannot give), every tolerance
# widens to NOISE_SPREAD times the noisiest sensor's mean change, and a sensor is found at odds
# with the others only when it has been so for SMOOTH_OVER cycles in a row. For normal noise of
# deviation s the mean change is 1.13 s, and two medians of 9 readings differ by 0.6 s typically:
# the tolerance is almost four times that, which noise alone hardly ever crosses.
NOISE_WINDOW = 64
NOISE_STEP_MOST = 12
NOISY_FROM = 0.25
SMOOTH_OVER = 9
NOISE_SPREAD = 2
# Seconds of wall time without a new inp.txt after which the bench has stopped. It cycles every
# 10 to 80 ms on the wall clock, and in lockstep it waits for nothing but us.
STALE_INPUTS = 1.0
# Where there is no inotify: seconds between looks for a new inp.txt, well within the bench's
# shortest cycle.
POLL_EVERY = 0.005

# From <sys/inotify.h>: the bench renames each new inp.txt into place; a writer that rewrites it
# in place closes it. A queue that overflowed lost events.
IN_CLOSE_WRITE = 0x00000008
IN_MOVED_TO = 0x00000080
IN_Q_OVERFLOW = 0x00004000
IN_NONBLOCK = os.O_NONBLOCK
IN_CLOEXEC = getattr(os, "O_CLOEXEC", 0)
INOTIFY_EVENT = struct.Struct("iIII")   # wd, mask, cookie, len; then len bytes of name

USAGE = """usage: python3 sun_follower.py [bench directory]
Steers Tracker Bench to the sun through inp.txt and out.txt in the bench's directory
(default: the current directory). Stop it with Ctrl+C; it stops the motors on the way out.
"""


class Inputs:
    """One reading of inp.txt."""

    def __init__(self, port, left, right, bottom, top):
        self.port = port
        self.left, self.right, self.bottom, self.top = left, right, bottom, top

    def as_tuple(self):
        return (self.port, self.left, self.right, self.bottom, self.top)


def read_inputs(path):
    """Reads inp.txt: (which file it is, its Inputs), or None while it is missing.

    The Inputs are None if the file is not in its five-line form. Which file it is (inode,
    modification time and size) tells a new inp.txt from the one answered last: the bench puts a
    new one in place in every cycle. The file is opened afresh every time, because a handle kept
    open would go on showing the file it opened.
    """
    try:
        # O_NONBLOCK: something that is not a regular file (a named pipe) must not hang us.
        fd = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0))
    except OSError:
        return None
    try:
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            return None
        data = os.read(fd, 128)   # the real file has about 60 bytes
    except OSError:
        return None
    finally:
        os.close(fd)
    return (st.st_ino, st.st_mtime_ns, st.st_size), parse_inputs(data)


def parse_inputs(data):
    """The Inputs in the five lines of inp.txt, or None if they are not in that form."""
    lines = data.split(b"\n")
    keys = [b"INP PORT=", b"CDAS1=", b"CDAS2=", b"CDAS3=", b"CDAS4="]
    highest = [7, 255, 255, 255, 255]
    if len(lines) < 6:   # five lines, each ended by a line feed
        return None
    values = []
    for line, key, maximum in zip(lines, keys, highest):
        if not line.startswith(key):
            return None
        text = line[len(key):].lstrip(b" ")
        if text.endswith(b"\r"):
            text = text[:-1]
        if not text.isdigit() or int(text) > maximum:
            return None
        values.append(int(text))
    return Inputs(*values)


def write_command(directory, bits):
    """Puts "S=<bits>" into out.txt whole; returns whether out.txt now holds it.

    The bench may read out.txt at any moment and must never find half a line, so we write a
    temporary file in the same directory and rename it onto out.txt in one step.
    """
    temporary = os.path.join(directory, ".out.txt.sun_follower")
    try:
        with open(temporary, "wb") as f:
            f.write(b"S=%d\r\n" % bits)
        os.replace(temporary, os.path.join(directory, "out.txt"))
        return True
    except OSError:
        try:
            os.remove(temporary)
        except OSError:
            pass   # nothing left to tidy up
        return False


# The four sensors, in the order of inp.txt: CDAS1 left, CDAS2 right, CDAS3 bottom, CDAS4 top.
LEFT_SENSOR, RIGHT_SENSOR, BOTTOM_SENSOR, TOP_SENSOR = range(4)
ALL_SENSORS = frozenset(range(4))


def partner(sensor):
    """The other sensor of the same axis: left and right, bottom and top."""
    return sensor ^ 1


def log(message):
    """A line in the controller's log, its standard error."""
    print(f"{os.path.basename(sys.argv[0])}: {message}", file=sys.stderr, flush=True)


class Tolerances:
    """How far apart levels may lie and still count as one: the rounding alone while the readings
    are clean, as far as the noise takes them while they are noisy."""

    def __init__(self, same_level=SAME_LEVEL, dead_band=DEAD_BAND, raised_slack_fifths=RAISED_SLACK_FIFTHS,
                 change=0, at_odds_for=0):
        self.same_level = same_level                    # healthy sensors at one level
        self.dead_band = dead_band                      # a pair that differs by more shows a side
        self.raised_slack_fifths = raised_slack_fifths  # a raised sensor against 6/5 of the others
        self.change = change                            # a level that moves by more has changed
        self.at_odds_for = at_odds_for   # cycles a sensor must have been at odds with the others, less one


class ReadingFilter:
    """Measures the noise on each sensor and, while the readings are noisy, takes their medians."""

    def __init__(self):
        self.seen = 0
        self.history = [(0, 0, 0, 0)] * SMOOTH_OVER
        self.steps = [[0] * NOISE_WINDOW for _ in range(4)]
        self.step_sum = [0] * 4

    def add(self, readings):
        last = self.history[self.seen % SMOOTH_OVER]
        for i in range(4):
            step = abs(readings[i] - last[i]) if self.seen > 0 else 0
            counted = step if step <= NOISE_STEP_MOST else 0
            slot = self.seen % NOISE_WINDOW
            self.step_sum[i] += counted - self.steps[i][slot]
            self.steps[i][slot] = counted
        self.seen += 1
        self.history[self.seen % SMOOTH_OVER] = tuple(readings)

    def noise(self, sensor=None):
        """The mean change of a sensor's reading from one cycle to the next, over the last
        NOISE_WINDOW cycles or as many as there were; without a sensor, on the noisiest."""
        if sensor is None:
            return max(self.noise(i) for i in range(4))
        steps = min(self.seen - 1, NOISE_WINDOW)
        return self.step_sum[sensor] / steps if steps > 0 else 0

    def noisy(self):
        """Whether the readings are noisy: changes of more than NOISY_FROM a cycle over a whole
        window, since a few cycles' changes say little. Noise on one sensor alone is that sensor's
        fault, which the check of the sensors against each other finds; on more, it is the
        light's, and every reading is filtered."""
        return sum(total > NOISY_FROM * NOISE_WINDOW for total in self.step_sum) >= 2

    def levels(self):
        """The last readings, or while they are noisy the median of each sensor's last few."""
        count = min(self.seen, SMOOTH_OVER) if self.noisy() else 1
        levels = []
        for i in range(4):
            recent = sorted(self.history[(self.seen - back) % SMOOTH_OVER][i] for back in range(count))
            levels.append((recent[(count - 1) // 2] + recent[count // 2]) / 2)
        return tuple(levels)

    def tolerances(self):
        if not self.noisy():
            return Tolerances()
        spread = NOISE_SPREAD * self.noise()
        return Tolerances(max(SAME_LEVEL, spread), max(DEAD_BAND, spread), RAISED_SLACK_FIFTHS + 6 * spread,
                          spread, SMOOTH_OVER)


def plausible(levels, sensors, tolerance):
    """Whether the levels of `sensors` could all come from healthy ones: each reads the lowest
    level among them or 20 % more, and no pair has both sides raised. At most two sectors hold
    the sun, so of three or four sensors one at least reads the unraised level."""
    base = min(levels[i] for i in sensors)
    raised = set()
    for i in sensors:
        if levels[i] - base <= tolerance.same_level:
            continue
        if abs(5 * levels[i] - 6 * base) > tolerance.raised_slack_fifths:
            return False
        raised.add(i)
    return not ({LEFT_SENSOR, RIGHT_SENSOR} <= raised or {BOTTOM_SENSOR, TOP_SENSOR} <= raised)


class SensorCheck:
    """Leaves out a sensor that does not agree with the others: one without which the other
    three make sense while all four do not. Where either of a pair would do (both read raised,
    which light cannot give), the one that has not changed since its partner did is stuck: it is
    left out until its reading changes."""

    def __init__(self):
        self.distrusted_until = [0] * 4
        self.last = [-1] * 4
        self.changed_at = [0] * 4    # the cycle of each sensor's last change
        self.stuck = [False] * 4
        self.suspect = None          # the sensor found at odds in the last cycle
        self.suspect_since = 0       # the cycle since which it has been

    def trusted(self, readings, levels, tolerance, cycle):
        """The sensors to go by after these readings; `cycle` counts the bench's cycles seen."""
        self._note_changes(readings, cycle)
        suspect, stuck = self._find_suspect(levels, tolerance)
        if suspect != self.suspect:
            self.suspect_since = cycle
        self.suspect = suspect
        if suspect is not None and cycle - self.suspect_since >= tolerance.at_odds_for:
            if stuck:
                self._leave_out_stuck(suspect)
            else:
                self.distrusted_until[suspect] = cycle + DISTRUST_FOR
        return frozenset(i for i in ALL_SENSORS if cycle >= self.distrusted_until[i] and not self.stuck[i])

    def forget_distrust(self):
        """The readings turned noisy: what was found at odds with the others before is judged
        afresh."""
        self.distrusted_until = [0] * 4

    def _find_suspect(self, levels, tolerance):
        """The sensor at odds with the others and whether it is stuck rather than at odds; None
        for none, or no telling which."""
        if plausible(levels, ALL_SENSORS, tolerance):
            return None, False
        suspects = [i for i in ALL_SENSORS if plausible(levels, ALL_SENSORS - {i}, tolerance)]
        if len(suspects) == 1:
            return suspects[0], False
        if len(suspects) != 2 or suspects[1] != partner(suspects[0]):
            return None, False
        a, b = suspects
        if self.changed_at[a] == self.changed_at[b]:
            return None, False
        return (a if self.changed_at[a] < self.changed_at[b] else b), True

    def _note_changes(self, readings, cycle):
        for i in range(4):
            if readings[i] == self.last[i]:
                continue
            if self.stuck[i]:
                log(f"sensor {i + 1} changes again: taken back")
            self.last[i] = readings[i]
            self.changed_at[i] = cycle
            self.stuck[i] = False

    def _leave_out_stuck(self, sensor):
        if not self.stuck[sensor]:
            log(f"sensor {sensor + 1} stuck at {self.last[sensor]} while its partner changes: "
                "left out until it changes")
        self.stuck[sensor] = True


def sun_side(home_side, far_side, home_trusted, far_trusted, base, cross_level, dead_band):
    """Which side of an axis holds the sun: -1 the home side, 1 the far side, 0 unknown.

    With both of its pair trusted, the clearly brighter one. With one, that one's side while it
    reads clearly above `base` (the unraised level); while it does not and the other pair reads
    level (`cross_level`), the sun lies in the sector of the one left out. With neither, unknown.
    """
    if home_trusted and far_trusted:
        if far_side - home_side > dead_band:
            return 1
        if home_side - far_side > dead_band:
            return -1
        return 0
    if far_trusted:
        return 1 if far_side - base > dead_band else -1 if cross_level else 0
    if home_trusted:
        return -1 if home_side - base > dead_band else 1 if cross_level else 0
    return 0


class AxisFollower:
    """One axis of the tracker.

    What it sees of itself (`own`) is its pair of sensors' levels (those trusted; -1 for one left
    out) and its home switch: ((home side, far side), switch bit)."""

    def __init__(self, name, toward_home_bit, away_bit, home_switch_bit, patience):
        self.name = name
        self.patience = patience
        self.toward_home_bit = toward_home_bit
        self.away_bit = away_bit
        self.home_switch_bit = home_switch_bit
        self.forget()

    def forget(self):
        self.last_side = 0           # the brighter side last seen, 0 for none yet
        self.hold_until = 0          # no motion on this axis before this cycle
        self.last_own = ((-2, -2), -2)   # this axis's sensors and switch when they last changed
        self.driving = 0             # the bit last commanded, 0 for none
        self.quiet_since = 0         # the cycle since which it was driven that way unchanged
        self.resting = False         # given up for now, and said so

    def homeward(self, port):
        """The bit that drives this axis home, until its switch says it is there."""
        return 0 if port & self.home_switch_bit else self.toward_home_bit

    def bit(self, side, own, port, cycle, change):
        """The motor bit for this axis (or 0) for the sun on `side` of it. `cycle` counts the
        bench's cycles seen so far; `change` is how far a level may move and not have changed."""
        changed = self._note_change(own, change)
        if side != 0 and self.last_side != 0 and side != self.last_side:
            if cycle < self.hold_until:
                # We stood still and the sun went past us: follow it at once.
                self.hold_until = 0
            else:
                # We have just crossed the sun on this axis: we are on it. Wait for it.
                self.hold_until = cycle + HOLD_AFTER_CROSSING
        if side != 0:
            self.last_side = side
        if cycle < self.hold_until:
            return 0
        if side < 0:
            wanted = self.homeward(port)
        elif side > 0:
            wanted = self.away_bit
        else:
            wanted = 0
        return self._drive(wanted, changed, cycle)

    def home(self, own, port, cycle, change):
        """The bit that takes this axis home, in wind or at night, until its switch says it is
        there, or until nothing of its own has changed for longer than its whole travel takes:
        then it is at home whatever the switch says (or jammed), and rests like a drive at its
        far end."""
        self.last_side = 0
        self.hold_until = 0
        return self._drive(self.homeward(port), self._note_change(own, change), cycle)

    def _note_change(self, own, change):
        """Whether the axis's own view moved since it last did: its switch at all, a level by
        more than `change`."""
        (levels, switch), (last_levels, last_switch) = own, self.last_own
        changed = switch != last_switch or any(abs(a - b) > change for a, b in zip(levels, last_levels))
        if changed:
            self.last_own = own
        return changed

    def _drive(self, wanted, changed, cycle):
        """`wanted`, unless it has been commanded for longer than the whole travel takes with
        nothing of its own changing: then the axis is at its end, or jammed, and rests as long
        again before it tries once more, the drive may move by then."""
        if wanted == 0:
            self.driving = 0
            self.resting = False
            return 0
        if changed or self.driving != wanted or cycle - self.quiet_since >= 2 * self.patience:
            self.quiet_since = cycle
        self.driving = wanted
        rest = cycle - self.quiet_since >= self.patience
        if rest and not self.resting:
            self._report_rest(wanted)
        self.resting = rest
        return 0 if rest else wanted

    def _report_rest(self, wanted):
        home = wanted == self.toward_home_bit
        log(f"{self.name} axis driven {'home' if home else 'away from home'} for {self.patience} cycles "
            "with nothing of its own changing: "
            f"{'at home although its switch says not, or jammed' if home else 'at its far end, or jammed'}; "
            f"resting for {self.patience} cycles")


class SunFollower:
    """Turns each reading of inp.txt into the four motor bits."""

    def __init__(self):
        self.filter = ReadingFilter()
        self.sensor_check = SensorCheck()
        self.horizontal = AxisFollower("horizontal", LEFT, RIGHT, HORIZONTAL_AT_HOME, HORIZONTAL_PATIENCE)
        self.vertical = AxisFollower("vertical", DOWN, UP, VERTICAL_AT_HOME, VERTICAL_PATIENCE)
        self.night = False
        self.clear_level = -1    # the unraised level last seen with a direction

    def command(self, inputs, cycle):
        readings = (inputs.left, inputs.right, inputs.bottom, inputs.top)
        was_noisy = self.filter.noisy()
        self.filter.add(readings)
        if self.filter.noisy() and not was_noisy:
            self.sensor_check.forget_distrust()
        levels = self.filter.levels()
        tolerance = self.filter.tolerances()
        trusted = self.sensor_check.trusted(readings, levels, tolerance, cycle)
        seen = [levels[i] for i in trusted]
        brightest, base = (max(seen), min(seen)) if seen else (-1, 256)
        # All four level is the cloud. With a sensor left out, three level at the level they read
        # last with the sun clear are the sun in the sector of the one left out: the cloud lowers
        # them.
        no_direction = brightest - base <= tolerance.change and (
            trusted == ALL_SENSORS or len(seen) < 3 or abs(base - self.clear_level) > tolerance.same_level)
        # Equal readings (the cloud) say nothing about the daylight, so the night stays as it was.
        if not no_direction:
            self.night = brightest <= NIGHT_BRIGHTEST
            self.clear_level = base

        def own(home_sensor, far_sensor, switch_bit):
            return (tuple(levels[i] if i in trusted else -1 for i in (home_sensor, far_sensor)),
                    inputs.port & switch_bit)

        horizontal_view = own(LEFT_SENSOR, RIGHT_SENSOR, HORIZONTAL_AT_HOME)
        vertical_view = own(BOTTOM_SENSOR, TOP_SENSOR, VERTICAL_AT_HOME)
        if inputs.port & WIND or self.night:
            return (self.horizontal.home(horizontal_view, inputs.port, cycle, tolerance.change) |
                    self.vertical.home(vertical_view, inputs.port, cycle, tolerance.change))
        if no_direction:
            # Behind the cloud: hold still. The sun moves on meanwhile, so where it was before
            # says nothing about where it will come out.
            self.horizontal.forget()
            self.vertical.forget()
            return 0

        def level(a, b):
            """Whether a pair is trusted whole and reads level: the sun lies off its axis."""
            return a in trusted and b in trusted and abs(levels[a] - levels[b]) <= tolerance.dead_band

        def axis(follower, home_sensor, far_sensor, view, cross_level):
            side = sun_side(levels[home_sensor], levels[far_sensor], home_sensor in trusted, far_sensor in trusted,
                            base, cross_level, tolerance.dead_band)
            return follower.bit(side, view, inputs.port, cycle, tolerance.change)

        return (axis(self.horizontal, LEFT_SENSOR, RIGHT_SENSOR, horizontal_view,
                     level(BOTTOM_SENSOR, TOP_SENSOR)) |
                axis(self.vertical, BOTTOM_SENSOR, TOP_SENSOR, vertical_view, level(LEFT_SENSOR, RIGHT_SENSOR)))


class InputWatch:
    """Wakes us when a new inp.txt is put in place: inotify on the bench's directory where the
    system has it, through libc with ctypes, otherwise a look every POLL_EVERY seconds.

    A signal (SIGINT, SIGTERM) ends a wait at once: its handler's wakeup byte lands on a pipe that
    the wait watches too.
    """

    def __init__(self, directory):
        self.inotify = self._watch(directory)
        self.wakeup_read, wakeup_write = os.pipe()
        for fd in (self.wakeup_read, wakeup_write):
            os.set_blocking(fd, False)
        signal.set_wakeup_fd(wakeup_write)
        self.poll = select.poll()
        self.poll.register(self.wakeup_read, select.POLLIN)
        if self.inotify is not None:
            self.poll.register(self.inotify, select.POLLIN)

    @staticmethod
    def _watch(directory):
        """An inotify descriptor watching the directory, or None where there is none."""
        try:
            libc = ctypes.CDLL(None, use_errno=True)
            init, add_watch = libc.inotify_init1, libc.inotify_add_watch
        except (OSError, AttributeError):
            return None
        add_watch.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_uint32]
        fd = init(IN_NONBLOCK | IN_CLOEXEC)
        if fd < 0:
            return None
        if add_watch(fd, os.fsencode(directory), IN_MOVED_TO | IN_CLOSE_WRITE) < 0:
            os.close(fd)
            return None
        return fd

    def notifies(self):
        """Whether we learn of each new inp.txt; without, every wait ends in a look."""
        return self.inotify is not None

    def wait(self, timeout):
        """Sleeps until inp.txt is put in place anew, `timeout` seconds have passed or a signal
        came; returns how many times inp.txt was put in place (0 without inotify)."""
        if self.inotify is None:
            timeout = min(timeout, POLL_EVERY)
        ready = {fd for fd, _ in self.poll.poll(max(timeout, 0) * 1000)}
        if self.wakeup_read in ready:
            _drain(self.wakeup_read)
        return self._replacements() if self.inotify in ready else 0

    def _replacements(self):
        """Reads every pending event; the inp.txt ones count, and an overflowed queue as one."""
        count = 0
        for data in iter(lambda: _read_some(self.inotify), b""):
            offset = 0
            while offset < len(data):
                _, mask, _, length = INOTIFY_EVENT.unpack_from(data, offset)
                offset += INOTIFY_EVENT.size
                name = data[offset:offset + length].rstrip(b"\0")
                offset += length
                if mask & IN_Q_OVERFLOW or name == b"inp.txt":
                    count += 1
        return count


def _read_some(fd):
    """What a non-blocking descriptor holds now, b"" once nothing is left."""
    try:
        return os.read(fd, 4096)
    except BlockingIOError:
        return b""


def _drain(fd):
    while _read_some(fd):
        pass


stop_requested = False


def request_stop(signum, frame):
    global stop_requested
    stop_requested = True


def main(arguments):
    if arguments in (["--help"], ["-h"]):
        print(USAGE, end="")
        return 0
    if len(arguments) > 1 or (arguments and arguments[0].startswith("-")):
        print(USAGE, end="", file=sys.stderr)
        return 2
    directory = arguments[0] if arguments else "."
    if not os.path.isdir(directory):
        problem = " is not a directory" if os.path.exists(directory) else ": no such directory"
        print("sun_follower.py: " + directory + problem, file=sys.stderr)
        return 2
    signal.signal(signal.SIGINT, request_stop)
    signal.signal(signal.SIGTERM, request_stop)

    follower = SunFollower()
    watch = InputWatch(directory)
    inp_path = os.path.join(directory, "inp.txt")
    answered = None    # which inp.txt we answered last (or found unreadable)
    sent = None        # the last command that reached out.txt
    cycles = 0         # the bench's cycles seen: the inp.txt files put in place
    stale_at = time.monotonic() + STALE_INPUTS   # wall time: no new inp.txt by then, no bench
    replaced = 0       # inp.txt put in place since the last look, as far as the watch knows
    look = True        # inp.txt may be new; at start one may be there already
    while not stop_requested:
        if look:
            # A missing or half-understood inp.txt is simply looked at again with the next one.
            found = read_inputs(inp_path)
            fresh = found is not None and found[0] != answered
            if replaced or fresh:
                cycles += max(replaced, 1)
                stale_at = time.monotonic() + STALE_INPUTS
            if fresh:
                answered, inputs = found
                if inputs is not None:
                    bits = follower.command(inputs, cycles)
                    if write_command(directory, bits):
                        sent = bits
        now = time.monotonic()
        if now >= stale_at:
            # One more look first: we may have been kept from running while the bench put a new
            # inp.txt in place, and a stop written now would answer it.
            replaced = watch.wait(0)
            if replaced:
                look = True
                continue
            # The bench has stopped: so do the motors, and they are told again every second. A
            # command still in out.txt has not been taken: the bench is held up, not stopped,
            # and a stop written over it would change the answer it is about to read.
            if (sent is not None and not os.path.lexists(os.path.join(directory, "out.txt"))
                    and write_command(directory, 0)):
                sent = 0
            stale_at = now + STALE_INPUTS
        replaced = watch.wait(stale_at - time.monotonic())
        look = replaced > 0 or not watch.notifies()
    # Leave the motors stopped rather than running on toward their ends.
    if sent is not None:
        write_command(directory, 0)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
