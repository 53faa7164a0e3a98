#!/usr/bin/env python3
"""Splits each lockstep cycle of one run between the runner and its controller.

    cycle_shares.py EVENTS     (the output of `perf script -F comm,time,event`)

The events are the ends of the rename calls of the run's processes, and optionally the start
and end of each paint of the window. The run's own process (named tracker-bench-r...) puts each
inp.txt in place by a rename; any other process's rename is the controller putting out.txt in
place. So a cycle goes: the answer in place, the runner's share (waking on it, the cycle's
work, the files, the figures, the trace), inp.txt in place, the controller's share (waking on
it, reading, answering), the next answer in place.
"""
import statistics
import sys

RUNNER = "tracker-bench-r"
START_UP_CYCLES = 10  # the controller's start and the first cycles are left out


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def line(name, values):
    if not values:
        return f"{name}: none seen"
    return (f"{name}: median {statistics.median(values):.0f} µs, p99 {quantile(values, 0.99):.0f} µs, "
            f"mean {statistics.mean(values):.0f} µs")


def main(path):
    runner_share, controller_share, round_trip, paints = [], [], [], []
    last = last_kind = last_input = paint_start = None
    first_input = None
    for row in open(path):
        fields = row.split()
        if len(fields) < 3:
            continue
        comm, time, event = fields[0], float(fields[-2].rstrip(":")) * 1e6, fields[-1]
        ours = comm.startswith(RUNNER)
        if "paint" in event:
            if event.endswith("paint:") and ours:
                paint_start = time
            elif paint_start is not None:
                paints.append(time - paint_start)
                paint_start = None
            continue
        kind = "input" if ours else "answer"
        if kind == "input":
            first_input = first_input or time
            if last_input is not None:
                round_trip.append(time - last_input)
            last_input = time
            if last_kind == "answer":
                runner_share.append(time - last)
        elif last_kind == "input":
            controller_share.append(time - last)
        last, last_kind = time, kind
    runner_share, controller_share = runner_share[START_UP_CYCLES:], controller_share[START_UP_CYCLES:]
    round_trip = round_trip[START_UP_CYCLES:]
    print(f"  {len(round_trip) + START_UP_CYCLES + 1} cycles")
    print("  " + line("runner's share (answer in place to the next inp.txt in place)", runner_share))
    print("  " + line("controller's share (inp.txt in place to its answer in place)", controller_share))
    print("  " + line("round trip", round_trip))
    if paints and last_input and first_input:
        wall = last_input - first_input
        print(f"  painting: {len(paints)} paints, median {statistics.median(paints):.0f} µs, "
              f"p99 {quantile(paints, 0.99):.0f} µs, {sum(paints) / 1000:.0f} ms in all, "
              f"{sum(paints) / wall * 100:.0f} % of the run's wall time")


if __name__ == "__main__":
    main(sys.argv[1])
