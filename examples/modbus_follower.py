#!/usr/bin/env python3
"""modbus_follower.py: a reference controller for Tracker Bench written as a PLC program is:
it reads its inputs and writes its outputs over Modbus TCP (or Modbus RTU on a serial line),
every 10 ms, through tracker-bench-modbus, and never touches a file.

    python3 modbus_follower.py [--host HOST] [--port PORT] [--unit ID] [--scan-ms MS]
        (defaults: 127.0.0.1, 5020, 1, 10; needs pymodbus, Debian's python3-pymodbus)
    python3 modbus_follower.py --rtu TTY [--baud N] [--parity none|even|odd] [--unit ID] ...
        (defaults: 19200, even, 1; also needs pyserial, Debian's python3-serial)

Start the gateway on the bench's directory first:

    build/modbus/tracker-bench-modbus build/app &
    python3 examples/modbus_follower.py

In a scenario run, `link: modbus` starts the gateway on a free port for it:

    controller: ../examples/modbus_follower.py --port {port}
    link: modbus

and `link: modbus-rtu` starts it on one end of a pty pair, whose other end is {tty} (a pty
takes no parity, so both ends use none):

    controller: ../examples/modbus_follower.py --rtu {tty} --parity none
    link: modbus-rtu

Each scan reads input registers 0..7 (CDAS1..CDAS4, the port value, the count of inp.txt files
the gateway has read, and its status word) and writes coils 0..3, the four motor bits, whether
they changed or not: the gateway sends a change to the bench at once and resends the command
every second, and the steady writes keep its watchdog from stopping the motors. A new decision
is made only when the count says the inputs are new, once for each of the bench's cycles; the
scans in between write the same bits again. So under a gateway in lockstep (--lockstep), which
answers each inp.txt read with the next write, the answer is always the decision on that file.
Each scan runs --scan-ms after the one before began (a PLC's cyclic task); in lockstep the bench
waits for the answer, so a shorter period makes the run faster.

It steers exactly as sun_follower.py beside it (follows without hunting, holds still behind the
cloud, stows in wind, parks at night, leaves out a sensor at odds with the others or stuck, filters
noisy readings, rests a drive that makes no progress, also one on its way home whose switch never
closes, and tries it again), whose decisions it uses: only the way in and out differs; its log
says what sun_follower.py's would.
The count of files read stands for the bench's cycles; when the gateway flags its inputs stale
(the bench has stopped), the motors stop. A lost connection is tried again every second.
"""

import argparse
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sun_follower import Inputs, SunFollower  # noqa: E402  (after the path is set)

try:
    from pymodbus.client import ModbusSerialClient, ModbusTcpClient
except ImportError:
    sys.exit("modbus_follower.py: needs pymodbus (on Debian: apt install python3-pymodbus)")

SCAN_EVERY = 0.010          # seconds, as a PLC task would run
RECONNECT_EVERY = 1.0
INPUT_REGISTERS = 8         # CDAS1..CDAS4, port, count high and low, status
INPUTS_STALE = 1            # bit 0 of the status word (input register 7)
MOTOR_COILS = 4
PARITIES = {"none": "N", "even": "E", "odd": "O"}
SERIAL_TIMEOUT = 1.0        # seconds for an answer on the serial line

stop_requested = False


def request_stop(signum, frame):
    global stop_requested
    stop_requested = True


def coils_of(bits):
    return [bool(bits >> k & 1) for k in range(MOTOR_COILS)]


class Outputs:
    """What the scans decided: the motor bits, and the count of inp.txt files they are for."""

    def __init__(self):
        self.bits = 0
        self.seen = None


def scan(client, unit, follower, outputs):
    """One scan: read the inputs, decide on new ones, write the outputs. False when the link
    failed."""
    answer = client.read_input_registers(0, INPUT_REGISTERS, slave=unit)
    if answer.isError():
        return False
    cdas1, cdas2, cdas3, cdas4, port, seen_high, seen_low, status = answer.registers
    seen = seen_high << 16 | seen_low
    if status & INPUTS_STALE:
        # No inp.txt yet, or the bench has stopped: the registers hold nothing to steer by, so
        # the motors stop. Stale is checked first: at the first scan the count is new to the
        # follower even when the inputs behind it are not.
        outputs.bits = 0
    elif seen != outputs.seen:
        outputs.seen = seen
        # The count of inp.txt files the gateway has seen is the bench's cycles, which the
        # follower's patience counts.
        outputs.bits = follower.command(Inputs(port, cdas1, cdas2, cdas3, cdas4), seen)
    return not client.write_coils(0, coils_of(outputs.bits), slave=unit).isError()


def main():
    parser = argparse.ArgumentParser(description="Steers Tracker Bench to the sun over Modbus TCP or RTU.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=5020)
    parser.add_argument("--rtu", metavar="TTY", help="speak Modbus RTU on the serial port TTY instead of TCP")
    parser.add_argument("--baud", type=int, default=19200, help="with --rtu: the baud rate (default 19200)")
    parser.add_argument("--parity", choices=sorted(PARITIES), default="even",
                        help="with --rtu: the parity (default even)")
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--scan-ms", type=float, default=SCAN_EVERY * 1000,
                        help="milliseconds from the start of one scan to the next (default 10)")
    args = parser.parse_args()
    if args.scan_ms < 0:
        parser.error("--scan-ms takes 0 or more")
    scan_every = args.scan_ms / 1000
    signal.signal(signal.SIGINT, request_stop)
    signal.signal(signal.SIGTERM, request_stop)

    follower = SunFollower()
    outputs = Outputs()
    if args.rtu:
        client = ModbusSerialClient(port=args.rtu, baudrate=args.baud, parity=PARITIES[args.parity],
                                    bytesize=8, stopbits=1, timeout=SERIAL_TIMEOUT)
        where = f"{args.rtu} ({args.baud} baud, parity {args.parity})"
    else:
        client = ModbusTcpClient(args.host, port=args.port)
        where = f"{args.host}:{args.port}"
    next_scan = time.monotonic()
    while not stop_requested:
        if not client.is_socket_open():
            if not client.connect():
                time.sleep(RECONNECT_EVERY)
                next_scan = time.monotonic()
                continue
            print(f"modbus_follower.py: connected to {where}", file=sys.stderr, flush=True)
        try:
            healthy = scan(client, args.unit, follower, outputs)
        except Exception:  # pymodbus raises on a connection lost mid-request
            healthy = False
        if not healthy:
            client.close()
            continue
        # A scan that overran its period is not made up for with a burst of scans.
        next_scan = max(next_scan + scan_every, time.monotonic())
        time.sleep(max(0.0, next_scan - time.monotonic()))
    # Leave the motors stopped rather than running on toward their ends.
    try:
        if client.connect():
            client.write_coils(0, coils_of(0), slave=args.unit)
    finally:
        client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
