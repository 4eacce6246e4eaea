#!/usr/bin/env python3
"""Writes a collector's log file for the benchmark of syslogtest-check.

    python3 collector_log.py --size-mib 1024 OUTPUT

Ordinary lines in rsyslog's traditional file format (sshd, the kernel,
cron, systemd, postfix), and among them a few runs of syslogtest as
rsyslog files them, from three senders; the last run of "pc-bravo" lacks
severity 5. The same arguments give the same bytes.
"""

import argparse
import random

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
RUNS = [("pc-alpha", range(8)), ("pc-bravo", range(8)), ("pc-charlie", range(8)),
        ("pc-alpha", range(8)), ("pc-bravo", [0, 1, 2, 3, 4, 6, 7])]


def ordinary_line(rng, host):
    pid = rng.randrange(300, 65000)
    address = ".".join(str(rng.randrange(1, 255)) for _ in range(4))
    kind = rng.randrange(6)
    if kind == 0:
        text = (f"sshd[{pid}]: Accepted publickey for deploy from {address} port {rng.randrange(1024, 65535)} "
                f"ssh2: ED25519 SHA256:{rng.getrandbits(128):032x}")
    elif kind == 1:
        text = (f"kernel: [{rng.randrange(1, 900000)}.{rng.randrange(1000000):06d}] "
                f"IN=eth0 OUT= MAC={rng.getrandbits(48):012x} SRC={address} DST=10.0.0.2 LEN={rng.randrange(40, 1500)} "
                f"TOS=0x00 PREC=0x00 TTL=54 ID={rng.randrange(65535)} PROTO=TCP SPT={rng.randrange(65535)} DPT=22")
    elif kind == 2:
        text = f"CRON[{pid}]: (root) CMD (command -v debian-sa1 > /dev/null && debian-sa1 1 1)"
    elif kind == 3:
        text = f"systemd[1]: Started session-{rng.randrange(100000)}.scope - Session of User deploy."
    elif kind == 4:
        text = (f"postfix/smtpd[{pid}]: connect from unknown[{address}]; client={rng.getrandbits(40):010x}, "
                f"sasl_method=PLAIN, sasl_username=mailer{rng.randrange(100)}")
    else:
        text = f"dhclient[{pid}]: DHCPREQUEST for {address} on eth0 to 10.0.0.1 port 67 (xid=0x{rng.getrandbits(32):08x})"
    return f"{MONTHS[rng.randrange(12)]} {rng.randrange(1, 29):2d} {rng.randrange(24):02d}:{rng.randrange(60):02d}:" \
           f"{rng.randrange(60):02d} {host} {text}\n"


def run_lines(sender, severities, minute):
    """A run as rsyslog files it in its traditional format: host SYSLOG,
    program test, the text from "message" on."""
    return "".join(f"Dec 13 04:{minute:02d}:07 SYSLOG test message {sender} at 13/12/26 04:{minute:02d}:07.{10 * s:03d} "
                   f"severity={s}, Facility=0\n" for s in severities)


def fleet_log(size, machines, output):
    """A log of that size holding one run of each of so many machines,
    spread among ordinary lines."""
    rng = random.Random(515)
    hosts = [f"web{n:02d}" for n in range(12)]
    pool = [ordinary_line(rng, hosts[rng.randrange(len(hosts))]).encode() for _ in range(4000)]
    runs = len(run_lines("m000000", range(8), 5))  # bytes of one run
    ordinary = max(0, size - runs * machines)
    per_run = ordinary // max(1, machines)
    with open(output, "wb") as out:
        for i in range(machines):
            out.write(run_lines(f"m{i:06d}", range(8), 5).encode())
            written = 0
            while written < per_run:
                line = pool[(i + written) % len(pool)]
                out.write(line)
                written += len(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--machines", type=int, default=0, help="a fleet's log: one run of each of so many")
    parser.add_argument("output")
    args = parser.parse_args()
    if args.machines:
        fleet_log(args.size_mib << 20, args.machines, args.output)
        return
    rng = random.Random(514)
    hosts = [f"web{n:02d}" for n in range(12)]
    pool = "".join(ordinary_line(rng, hosts[rng.randrange(len(hosts))]) for _ in range(40000)).encode()
    size = args.size_mib << 20
    blocks = -(-size // len(pool))
    runs_at = {blocks * (i + 1) // (len(RUNS) + 1): i for i in range(len(RUNS))}
    with open(args.output, "wb") as out:
        for block in range(blocks):
            out.write(pool)
            if block in runs_at:
                sender, severities = RUNS[runs_at[block]]
                out.write(run_lines(sender, severities, runs_at[block]).encode())


if __name__ == "__main__":
    main()
