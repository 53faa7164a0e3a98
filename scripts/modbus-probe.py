#!/usr/bin/env python3
"""Measures tracker-bench-modbus from the outside, with raw Modbus TCP clients of its own:

- from a coil write to out.txt in place (median, p99);
- from a new inp.txt in place to the registers holding it (median, p99);
- the gateway's CPU while idle, and with 8 clients polling at 100 Hz while inp.txt is replaced
  every 10 ms, as the bench does at speed 10;
- its resident memory before and after 10,000 connections;
- with --bench, the bench's cycle period at speed 10 (the pacing probe, no controller) alone and
  with the gateway and its 8 clients on the bench's directory;
- with --fairness, a reader's latency (reading every 10 ms) alone and beside a client that floods
  the gateway with pipelined command writes;
- with --masters N, the gateway's CPU and memory with N masters scanning as PLCs do;
- with --rtu, the round trip of an RTU read over a pty pair (socat) at 19200 and 115200 baud,
  beside the frames' wire time on a real line, which a pty does not add;
- with --rtu-day, a whole lockstep day through RTU with examples/modbus_follower.py.

Usage: scripts/modbus-probe.py [BUILD_DIR] [--bench] [--fairness] [--masters N] [--rtu] [--rtu-day]
                               [--seconds S]   (BUILD_DIR: build/)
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
FLOOD_BURST = 500           # pipelined writes a flooding client sends at a time
RTU_SAMPLES = 1000
RTU_ANSWER_BYTES = 21       # unit, function, byte count, 8 registers, CRC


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


def reader_latencies(port, seconds, stop=None):
    """A client reading every 10 ms: how long each read waits for its answer, in ms."""
    client = Client(port)
    times = []
    next_at = time.perf_counter()
    end = next_at + seconds
    while time.perf_counter() < end:
        start = time.perf_counter()
        client.registers()
        times.append((time.perf_counter() - start) * 1000)
        next_at += 0.010
        time.sleep(max(0, next_at - time.perf_counter()))
    client.sock.close()
    return times


def flooding_writer(port, stop):
    """Alternating commands to holding register 0, pipelined 500 at a time, answers read as
    they come: a client that would monopolise a server that serves each connection in full."""
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    burst = b"".join(struct.pack(">HHHB", k, 0, 6, 1) + bytes.fromhex("06000000") + bytes([5 + k % 2])
                     for k in range(FLOOD_BURST))
    answered = [0]

    def drain():
        while not stop.is_set():
            try:
                answered[0] += len(sock.recv(65536)) // 12  # each echo is 12 bytes
            except OSError:
                return

    reader = threading.Thread(target=drain)
    reader.start()
    while not stop.is_set():
        try:
            sock.sendall(burst)
        except OSError:
            break
    sock.shutdown(socket.SHUT_RDWR)
    sock.close()
    reader.join()
    return answered[0]


def measure_fairness(gateway, seconds):
    directory = tempfile.mkdtemp(prefix="modbus-probe-")
    put_inputs(directory, 0)
    process, port = start_gateway(gateway, directory, "--watchdog", "0")
    try:
        alone = reader_latencies(port, seconds)
        stop = threading.Event()
        answered = []
        flood = threading.Thread(target=lambda: answered.append(flooding_writer(port, stop)))
        flood.start()
        time.sleep(0.5)
        flooded = reader_latencies(port, seconds)
        stop.set()
        flood.join()
        for name, times in (("alone", alone), ("beside a flooding writer", flooded)):
            print(f"a reader every 10 ms, {name}: median {statistics.median(times):.3f} ms, "
                  f"p99 {percentile(times, 0.99):.3f} ms, max {max(times):.3f} ms ({len(times)} reads)")
        print(f"  the flooding writer got {answered[0] / (seconds + 0.5):.0f} answers a second")
    finally:
        process.terminate()
        process.wait()


def measure_masters(gateway, seconds, masters):
    """Masters scanning as PLCs do, every 10 ms: read the input registers, write the coils."""
    directory = tempfile.mkdtemp(prefix="modbus-probe-")
    put_inputs(directory, 0)
    process, port = start_gateway(gateway, directory, "--max-clients", str(masters))
    try:
        stop = threading.Event()

        def scan():
            client = Client(port)
            next_at = time.perf_counter()
            while not stop.is_set():
                client.registers()
                client.ask(bytes.fromhex("0F000000040100"))  # the coils, all off
                next_at += 1 / POLL_HZ
                stop.wait(max(0, next_at - time.perf_counter()))

        threads = [threading.Thread(target=scan) for _ in range(masters)]
        for thread in threads:
            thread.start()
        threads.append(writer_of_inputs(directory, stop))
        time.sleep(1)
        before_cpu, before_rss = cpu_seconds(process.pid), rss_kib(process.pid)
        time.sleep(seconds)
        used = cpu_seconds(process.pid) - before_cpu
        after_rss = rss_kib(process.pid)
        stop.set()
        for thread in threads:
            thread.join()
        print(f"{masters} masters scanning at {POLL_HZ} Hz (read 8 registers, write 4 coils), inp.txt every "
              f"10 ms: CPU {100 * used / seconds:.2f} % of one core, resident memory {before_rss / 1024:.1f} MiB "
              f"then {after_rss / 1024:.1f} MiB")
    finally:
        process.terminate()
        process.wait()


def modbus_crc(frame):
    crc = 0xFFFF
    for byte in frame:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return frame + bytes([crc & 0xFF, crc >> 8])


def pty_pair():
    """socat's two linked ptys, named in its -d -d lines."""
    socat = subprocess.Popen(["socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"], stderr=subprocess.PIPE,
                             text=True)
    ends = []
    while len(ends) < 2:
        line = socat.stderr.readline()
        if not line:
            sys.exit("modbus-probe: socat ended before naming its ptys")
        ends += re.findall(r"PTY is (\S+)", line)
    return socat, ends


def rtu_round_trips(gateway, baud, count=RTU_SAMPLES):
    """Reads of the 8 input registers over a pty pair: round trips in ms."""
    import termios
    import tty
    directory = tempfile.mkdtemp(prefix="modbus-probe-")
    put_inputs(directory, 0)
    socat, (slave_end, master_end) = pty_pair()
    process = subprocess.Popen([gateway, "--rtu", slave_end, "--parity", "none", "--baud", str(baud),
                                "--watchdog", "0", directory], stdout=subprocess.PIPE, text=True)
    process.stdout.readline()
    fd = os.open(master_end, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    termios.tcflush(fd, termios.TCIOFLUSH)
    request = modbus_crc(bytes.fromhex("010400000008"))
    times = []
    try:
        for _ in range(count):
            start = time.perf_counter()
            os.write(fd, request)
            answer = b""
            while len(answer) < RTU_ANSWER_BYTES:
                if not select.select([fd], [], [], 1.0)[0]:
                    sys.exit("modbus-probe: no answer over RTU")
                answer += os.read(fd, 256)
            times.append((time.perf_counter() - start) * 1000)
            time.sleep(0.002)  # the silence a master keeps before its next frame
    finally:
        os.close(fd)
        process.terminate()
        process.wait()
        socat.terminate()
        socat.wait()
    return times


def wire_time_ms(baud):
    """What a real line adds to that read: 8 bytes out, 21 back, 11 bits a character (8E1), and
    3.5 characters of silence after each frame (1.75 ms above 19200 baud)."""
    character = 11 / baud * 1000
    silence = 3.5 * character if baud <= 19200 else 1.75
    return (8 + 21) * character + 2 * silence


def measure_rtu(gateway):
    for baud in (19200, 115200):
        times = rtu_round_trips(gateway, baud)
        print(f"RTU over a pty pair at {baud} baud, 8 input registers: median {statistics.median(times):.3f} ms, "
              f"p99 {percentile(times, 0.99):.3f} ms; the frames' wire time on a real line: "
              f"{wire_time_ms(baud):.2f} ms")


def measure_rtu_day(build):
    """The whole 35-minute day in lockstep through RTU with the Python follower."""
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    python = sys.executable
    if subprocess.run([python, "-c", "import pymodbus.client, serial"], capture_output=True).returncode != 0:
        python = "/usr/bin/python3"
    follower = os.path.join(root, "examples", "modbus_follower.py")
    out = tempfile.mkdtemp(prefix="modbus-probe-day-")
    start = time.perf_counter()
    run = subprocess.run([os.path.join(build, "runner", "tracker-bench-run"), "--clock", "lockstep", "--link",
                          "modbus-rtu", "--out", out, "--controller",
                          f"{python} '{follower}' --rtu {{tty}} --parity none --scan-ms 1",
                          os.path.join(root, "scenarios", "whole-day.yaml")], capture_output=True, text=True)
    took = time.perf_counter() - start
    verdict = run.stdout.strip().splitlines()[0] if run.stdout.strip() else run.stderr.strip()
    print(f"a whole lockstep day through RTU: {took / 60:.1f} minutes of wall time, exit status {run.returncode}:")
    print(f"  {verdict}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--bench", action="store_true", help="also measure the bench's cycle period")
    parser.add_argument("--fairness", action="store_true", help="a reader beside a flooding writer")
    parser.add_argument("--masters", type=int, metavar="N", help="CPU and memory with N masters")
    parser.add_argument("--rtu", action="store_true", help="RTU round trips over a pty pair")
    parser.add_argument("--rtu-day", action="store_true", help="a whole lockstep day through RTU")
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    gateway = os.path.join(args.build, "modbus", "tracker-bench-modbus")
    if not os.access(gateway, os.X_OK):
        sys.exit(f"modbus-probe: no {gateway}: build first (scripts/build.sh)")
    chosen = args.fairness or args.masters or args.rtu or args.rtu_day
    if args.fairness:
        measure_fairness(gateway, args.seconds)
    if args.masters:
        measure_masters(gateway, args.seconds, args.masters)
    if args.rtu:
        measure_rtu(gateway)
    if args.rtu_day:
        measure_rtu_day(args.build)
    if chosen and not args.bench:
        return
    measure_gateway(gateway, args.seconds)
    if args.bench:
        probe = os.path.join(args.build, "tools", "pacing_probe", "tracker-bench-probe")
        print("bench at speed 10, alone:        ", bench_period(probe, gateway, args.seconds, False))
        print(f"bench with the gateway, {CLIENTS} clients:", bench_period(probe, gateway, args.seconds, True))


if __name__ == "__main__":
    main()
