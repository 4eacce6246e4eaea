#!/usr/bin/env python3
"""What a whole run of syslogtest costs, next to the floor and to logger.

Runs in a network namespace of its own, with a receiver on 127.0.0.1:514
that drains everything sent; nothing leaves the namespace.

    python3 bench.py --syslogtest PATH --floor PATH [--unhardened PATH] [--runs N]
"""

import argparse
import ctypes
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from datetime import datetime

CLONE_NEWNET = 0x40000000
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LC_ALL": "C", "TZ": "UTC"}


def enter_private_network():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        sys.exit(f"cannot make a network namespace (root needed): {os.strerror(ctypes.get_errno())}")
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


def start_receiver():
    """Drains 127.0.0.1:514 for the rest of the process."""
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
    receiver.bind(("127.0.0.1", 514))

    def drain():
        while True:
            receiver.recv(70000)

    threading.Thread(target=drain, daemon=True).start()


def logger_commands():
    """Debian's logger, one invocation per message, the same eight texts."""
    host = socket.gethostname()
    stamp = datetime.now().strftime("%d/%m/%y %H:%M:%S.%f")[:-3]
    levels = ["emerg", "alert", "crit", "err", "warning", "notice", "info", "debug"]
    return [["logger", "--udp", "--server", "127.0.0.1", "--port", "514", "--rfc3164", "-p", f"kern.{level}",
             "--", f"SYSLOG test message {host} at {stamp} severity={severity}, Facility=0"]
            for severity, level in enumerate(levels)]


def run_once(commands):
    """Wall time of running commands one after another."""
    start = time.perf_counter_ns()
    for command in commands:
        pid = os.posix_spawn(command[0] if os.path.isabs(command[0]) else f"/usr/bin/{command[0]}", command,
                             ENVIRONMENT, file_actions=[(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0)])
        _, status = os.waitpid(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{command[0]} failed")
    return time.perf_counter_ns() - start


def peak_memory(commands, runs=20):
    """The median over runs of the largest peak resident set of any of the
    commands (KiB). GNU time forks from a process far smaller than any of
    them; a child of this interpreter would count its memory too."""
    peaks = []
    for _ in range(runs):
        peak = 0
        for command in commands:
            result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], env=ENVIRONMENT,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
            peak = max(peak, int(result.stderr.strip().splitlines()[-1]))
        peaks.append(peak)
    return statistics.median_low(peaks)


def instructions(commands):
    total = 0
    for command in commands:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *command],
                                env=ENVIRONMENT, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        total += int(re.search(r"Collected : (\d+)", result.stderr).group(1))
    return total


def system_calls(commands):
    total = 0
    with tempfile.NamedTemporaryFile() as summary:
        for command in commands:
            subprocess.run(["strace", "-f", "-c", "-o", summary.name, *command], env=ENVIRONMENT,
                           stdout=subprocess.DEVNULL, check=True)
            with open(summary.name) as f:
                total += int(f.read().strip().splitlines()[-1].split()[3])
    return total


def measure(commands, runs):
    for _ in range(5):  # warm the page cache
        run_once(commands)
    times = [run_once(commands) for _ in range(runs)]
    return {"wall": statistics.median(times) / 1e6, "instructions": instructions(commands),
            "memory": peak_memory(commands), "syscalls": system_calls(commands)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--syslogtest", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--unhardened", help="the same program built without hardening")
    parser.add_argument("--portable", help="the portable, statically linked program")
    parser.add_argument("--portable-floor", help="the floor, linked as the portable program is")
    parser.add_argument("--runs", type=int, default=300)
    args = parser.parse_args()

    enter_private_network()
    start_receiver()
    # Each row: its name, its commands, and the floor it is measured against.
    floor_name, static_floor_name = "floor (C, same system calls)", "floor, static (C, same system calls)"
    contenders = [
        (floor_name, [[os.path.abspath(args.floor)]], floor_name),
        ("syslogtest", [[os.path.abspath(args.syslogtest)]], floor_name),
        *([("syslogtest, not hardened", [[os.path.abspath(args.unhardened)]], floor_name)] if args.unhardened else []),
        ("logger x 8", logger_commands(), floor_name),
        # A static program skips the dynamic loader: it is measured against
        # a floor linked the same way.
        *([(static_floor_name, [[os.path.abspath(args.portable_floor)]], static_floor_name),
           ("syslogtest, portable (static)", [[os.path.abspath(args.portable)]], static_floor_name)]
          if args.portable and args.portable_floor else []),
    ]
    results = {name: measure(commands, args.runs) for name, commands, _ in contenders}

    def cell(value, base, unit):
        return f"{value:{unit}} ({value / base:.2f}x)"

    print(f"Wall time: median of {args.runs} runs. Peak RSS: of the largest process, median of 20 runs.\n")
    print("| program | wall time (ms) | instructions | peak RSS (KiB) | system calls |")
    print("|---|---|---|---|---|")
    for name, _, base in contenders:
        r, floor = results[name], results[base]
        print(f"| {name} | {cell(r['wall'], floor['wall'], '.3f')} | {cell(r['instructions'], floor['instructions'], ',')}"
              f" | {cell(r['memory'], floor['memory'], ',')} | {cell(r['syscalls'], floor['syscalls'], ',')} |")

if __name__ == "__main__":
    main()
