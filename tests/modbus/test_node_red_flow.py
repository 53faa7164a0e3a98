#!/usr/bin/env python3
"""examples/node-red-flow.json in a real Node-RED with node-red-contrib-modbus, against a real
tracker-bench-modbus: with the light brighter on the right and at the top, the flow drives the
tracker right and up (OUT1 and OUT3, command 10), which the gateway writes as out.txt.

Usage: test_node_red_flow.py GATEWAY FLOW NODE_RED_DIR   (exit 77: skipped)
"""
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

WITHIN = 60  # seconds: Node-RED starts in a few; only a fault waits this long
INPUTS = "INP PORT= 3\r\nCDAS1=110\r\nCDAS2=140\r\nCDAS3=110\r\nCDAS4=140\r\n"
EXPECTED = "S=10\r\n"  # OUT1 right, OUT3 up


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    gateway, flow, node_red_dir = sys.argv[1:4]
    node_red = os.path.join(node_red_dir, "node_modules", ".bin", "node-red")
    if not os.access(node_red, os.X_OK):
        print(f"skipped: no Node-RED in {node_red_dir}")
        return 77
    work = tempfile.mkdtemp(prefix="node-red-flow-")
    exchange = os.path.join(work, "exchange")
    os.mkdir(exchange)
    with open(os.path.join(exchange, "inp.txt"), "w", newline="") as f:
        f.write(INPUTS)
    bridge = subprocess.Popen([gateway, "--port", "0", "--watchdog", "0", "--stale", "600000", exchange],
                              stdout=subprocess.PIPE, text=True)
    port = re.search(r":(\d+),", bridge.stdout.readline()).group(1)
    nodes = json.load(open(flow))
    for node in nodes:
        if node["type"] == "modbus-client":
            node["tcpPort"] = port
    user_dir = os.path.join(work, "node-red")
    os.mkdir(user_dir)
    flow_file = os.path.join(user_dir, "flows.json")
    json.dump(nodes, open(flow_file, "w"))
    # Its own modules first: the flow's nodes are found beside Node-RED.
    env = dict(os.environ, NODE_PATH=os.path.join(node_red_dir, "node_modules"))
    log = open(os.path.join(work, "node-red.log"), "w")
    red = subprocess.Popen([node_red, "--userDir", user_dir, "--port", str(free_port()), flow_file],
                           stdout=log, stderr=subprocess.STDOUT, env=env)
    out_txt = os.path.join(exchange, "out.txt")
    got = ""
    try:
        deadline = time.monotonic() + WITHIN
        while time.monotonic() < deadline and red.poll() is None:
            try:
                got = open(out_txt, newline="").read()
            except OSError:
                got = ""
            if got == EXPECTED:
                print("PASS: the flow drove the tracker right and up (S=10)")
                return 0
            time.sleep(0.1)
    finally:
        red.terminate()
        red.wait()
        bridge.terminate()
        bridge.wait()
    log.close()
    print(f"FAIL: out.txt holds {got!r}, not {EXPECTED!r}; Node-RED said:")
    print(open(os.path.join(work, "node-red.log")).read()[-4000:])
    return 1


if __name__ == "__main__":
    sys.exit(main())
