#!/usr/bin/env python3
"""Measures tracker-bench-modbus from the outside, with raw Modbus TCP clients of its own:

- from a coil write to out.txt in place (median, p99);
- from a new inp.txt in place to the registers holding it (median, p99);
- the gateway's CPU while idle, and with 8 clients polling at 100 Hz while inp.txt is replaced
  every 10 ms, as the bench does at speed 10;
- its resident memory before and after 10,000 connections;
- with --bench, the bench's cycle period at speed 10 (the pacing probe, no controller) alone and
  with the gateway and its 8 clients on the bench's directory.

Usage: scripts/modbus-probe.py [BUILD_DIR] [--bench] [--seconds S]   (BUILD_DIR: build/)
"""
import argparse
import ctypes
import os
import re
import select
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

CLIENTS = 8
POLL_HZ = 100
CONNECTIONS = 10_000
SAMPLES = 1000
INPUTS = "INP PORT= 3\r\nCDAS1={}\r\nCDAS2=110\r\nCDAS3=110\r\nCDAS4=132\r\n"
READ_INPUT_REGISTERS = bytes.fromhex("0400000008")
IN_MOVED_TO = 0x80


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


class Client:
    """One Modbus TCP connection, one request at a time."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.transaction = 0

    def ask(self, pdu):
        self.transaction = (self.transaction + 1) & 0xFFFF
        self.sock.sendall(struct.pack(">HHHB", self.transaction, 0, len(pdu) + 1, 1) + pdu)
        answer = b""
        while len(answer) < 6 or len(answer) < 6 + struct.unpack(">H", answer[4:6])[0]:
            answer += self.sock.recv(512)
        return answer[7:]

    def registers(self):
        answer = self.ask(READ_INPUT_REGISTERS)
        return struct.unpack(">8H", answer[2:18])


class DirectoryEvents:
    """inotify on one directory, through libc."""

    def __init__(self, directory):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK)
        self.libc.inotify_add_watch(self.fd, directory.encode(), IN_MOVED_TO)

    def wait_for(self, name, timeout=2.0):
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            if not select.select([self.fd], [], [], deadline - time.perf_counter())[0]:
                break
            data = os.read(self.fd, 4096)
            at = 0
            while at < len(data):
                _, _, _, length = struct.unpack_from("iIII", data, at)
                event_name = data[at + 16:at + 16 + length].rstrip(b"\0").decode()
                at += 16 + length
                if event_name == name:
                    return time.perf_counter()
        return None


def cpu_seconds(pid):
    # The scheduler's own count, in nanoseconds: clock ticks are too coarse for an idle process.
    return int(open(f"/proc/{pid}/schedstat").read().split()[0]) / 1e9


def rss_kib(pid):
    return int(re.search(r"VmRSS:\s+(\d+)", open(f"/proc/{pid}/status").read()).group(1))


def put_inputs(directory, cdas1):
    temporary = os.path.join(directory, ".inp.txt.probe")
    with open(temporary, "w", newline="") as f:
        f.write(INPUTS.format(cdas1))
    os.rename(temporary, os.path.join(directory, "inp.txt"))


def start_gateway(gateway, directory, *options, quiet=False):
    process = subprocess.Popen([gateway, directory, "--port", "0", *options], stdout=subprocess.PIPE, text=True,
                               stderr=subprocess.DEVNULL if quiet else None)
    port = int(re.search(r":(\d+),", process.stdout.readline()).group(1))
    return process, port


def pollers(port, stop):
    def poll():
        client = Client(port)
        next_at = time.perf_counter()
        while not stop.is_set():
            client.registers()
            next_at += 1 / POLL_HZ
            stop.wait(max(0, next_at - time.perf_counter()))

    threads = [threading.Thread(target=poll) for _ in range(CLIENTS)]
    for thread in threads:
        thread.start()
    return threads


def writer_of_inputs(directory, stop):
    def write():
        value = 0
        while not stop.wait(0.010):
            value = (value + 1) % 256
            put_inputs(directory, value)

    thread = threading.Thread(target=write)
    thread.start()
    return thread


def measure_gateway(gateway, seconds):
    directory = tempfile.mkdtemp(prefix="modbus-probe-")
    put_inputs(directory, 0)
    process, port = start_gateway(gateway, directory, "--max-clients", "64")
    try:
        client = Client(port)
        events = DirectoryEvents(directory)

        delays = []
        for k in range(SAMPLES):
            coil = bytes.fromhex("050000FF00" if k % 2 == 0 else "0500000000")
            sent = time.perf_counter()
            client.ask(coil)
            arrived = events.wait_for("out.txt")
            if arrived is not None:
                delays.append((arrived - sent) * 1000)
        print(f"coil write to out.txt in place: median {statistics.median(delays):.3f} ms, "
              f"p99 {percentile(delays, 0.99):.3f} ms ({len(delays)} writes)")

        delays = []
        for k in range(SAMPLES):
            value = 1 + k % 255
            put_inputs(directory, value)
            placed = time.perf_counter()
            while client.registers()[0] != value:
                pass  # as fast as the gateway answers: each read is one round trip
            delays.append((time.perf_counter() - placed) * 1000)
        print(f"new inp.txt to the registers holding it: median {statistics.median(delays):.3f} ms, "
              f"p99 {percentile(delays, 0.99):.3f} ms ({len(delays)} files; one read takes "
              f"{statistics.median(timed_reads(client)):.3f} ms)")
        client.sock.close()

        time.sleep(1.5)  # the watchdog has stopped the motors: nothing more happens
        before = cpu_seconds(process.pid)
        time.sleep(seconds)
        print(f"idle CPU: {100 * (cpu_seconds(process.pid) - before) / seconds:.3f} % of one core "
              f"over {seconds:g} s (a resend of out.txt each second)")

        stop = threading.Event()
        threads = pollers(port, stop) + [writer_of_inputs(directory, stop)]
        time.sleep(1)
        before = cpu_seconds(process.pid)
        time.sleep(seconds)
        used = cpu_seconds(process.pid) - before
        stop.set()
        for thread in threads:
            thread.join()
        print(f"CPU with {CLIENTS} clients polling at {POLL_HZ} Hz and inp.txt every 10 ms: "
              f"{100 * used / seconds:.2f} % of one core")

        before = rss_kib(process.pid)
        for _ in range(CONNECTIONS):
            socket.create_connection(("127.0.0.1", port)).close()
        time.sleep(0.5)
        Client(port).registers()  # still serving
        print(f"resident memory: {before / 1024:.1f} MiB before {CONNECTIONS} connections, "
              f"{rss_kib(process.pid) / 1024:.1f} MiB after")
    finally:
        process.terminate()
        process.wait()


def timed_reads(client):
    times = []
    for _ in range(200):
        start = time.perf_counter()
        client.registers()
        times.append((time.perf_counter() - start) * 1000)
    return times


def bench_period(probe, gateway, seconds, with_gateway):
    """The pacing probe's bench, alone or with the gateway and its clients on its directory."""
    runs = tempfile.mkdtemp(prefix="modbus-probe-bench-")
    environment = dict(os.environ, TMPDIR=runs, QT_QPA_PLATFORM="offscreen")
    bench = subprocess.Popen([probe, "--vel", "10", "--seconds", str(seconds), "--idle"], env=environment,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    extra = []
    if with_gateway:
        # The probe makes its exchange directory in TMPDIR, the only one there.
        while not os.listdir(runs):
            time.sleep(0.01)
        directory = os.path.join(runs, os.listdir(runs)[0])
        # Quiet: the probe removes its directory at the end, under the running gateway.
        process, port = start_gateway(gateway, directory, quiet=True)
        stop = threading.Event()
        extra = [(process, stop, pollers(port, stop))]
    output = bench.communicate()[0]
    for process, stop, threads in extra:
        stop.set()
        for thread in threads:
            thread.join()
        process.terminate()
        process.wait()
    line = re.search(r"period:.*", output)
    return line.group(0) if line else output


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--bench", action="store_true", help="also measure the bench's cycle period")
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    gateway = os.path.join(args.build, "modbus", "tracker-bench-modbus")
    if not os.access(gateway, os.X_OK):
        sys.exit(f"modbus-probe: no {gateway}: build first (scripts/build.sh)")
    measure_gateway(gateway, args.seconds)
    if args.bench:
        probe = os.path.join(args.build, "tools", "pacing_probe", "tracker-bench-probe")
        print("bench at speed 10, alone:        ", bench_period(probe, gateway, args.seconds, False))
        print(f"bench with the gateway, {CLIENTS} clients:", bench_period(probe, gateway, args.seconds, True))


if __name__ == "__main__":
    main()
