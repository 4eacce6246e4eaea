#!/usr/bin/env python3
"""What syslogtest-check costs on a large collector log, next to GNU grep
and zgrep looking for the same text on the same files.

    python3 check_bench.py --check PATH --data FOLDER [--size-mib 1024] [--runs 5]

Makes, once per size, a collector log of ordinary lines with a few runs of
syslogtest among them, one missing a severity (collector_log.py), and its
gzip; then times, in turn, syslogtest-check and `grep -F -c 'Facility=0'`
on the plain file, and syslogtest-check and `zgrep -F -c 'Facility=0'` on
the compressed one, and on the same lines as JSON records of the same
size (rsyslog's jsonf template, "/" escaped), the page cache warm, and
takes the median of the runs.
Peak memory is each process's largest resident set (GNU time), and for
syslogtest-check on a log a sixteenth the size too, to show that it does
not grow with the input. Then the floods that anyone who can send a
datagram can file, 64 MiB each (lines of 1 MiB of near-messages and of
messages, distinct machine names, one machine's distinct stamps), next to
an ordinary log of the same size. It reports; it never fails on a number.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}


def make_log(folder, size_mib):
    """The plain log of that size and its gzip, made once."""
    os.makedirs(folder, exist_ok=True)
    plain = os.path.join(folder, f"collector-{size_mib}.log")
    compressed = plain + ".gz"
    if not os.path.exists(plain):
        subprocess.run([sys.executable, os.path.join(HERE, "collector_log.py"), "--size-mib", str(size_mib),
                        plain + ".partial"], check=True)
        os.rename(plain + ".partial", plain)
    if not os.path.exists(compressed):
        with open(compressed + ".partial", "wb") as out:
            subprocess.run(["gzip", "-6", "-n", "-c", plain], stdout=out, check=True)
        os.rename(compressed + ".partial", compressed)
    return plain, compressed


def make_json_log(folder, size_mib, plain):
    """The same lines as records of rsyslog's JSON template (jsonf), "/"
    escaped as it writes it, up to the same size, made once."""
    path = os.path.join(folder, f"collector-{size_mib}.jsonl")
    if os.path.exists(path):
        return path
    size = size_mib << 20
    written = 0
    with open(plain, "rb") as lines, open(path + ".partial", "wb") as out:
        for line in lines:
            text = line.rstrip(b"\n").decode("utf-8", "replace")
            severity = text.split("severity=")[1][0] if "severity=" in text else "6"
            record = json.dumps({"timereported": "2026-12-13T04:05:06+00:00", "hostname": "host",
                                 "facility": "kern", "severity": severity, "msg": text}).replace("/", "\\/")
            data = record.encode() + b"\n"
            if written + len(data) > size:
                break
            out.write(data)
            written += len(data)
    os.rename(path + ".partial", path)
    return path


def make_fleet_log(folder, size_mib, machines):
    path = os.path.join(folder, f"fleet-{machines}-{size_mib}.log")
    if not os.path.exists(path):
        subprocess.run([sys.executable, os.path.join(HERE, "collector_log.py"), "--size-mib", str(size_mib),
                        "--machines", str(machines), path + ".partial"], check=True)
        os.rename(path + ".partial", path)
    return path


def fleet(check, floor, folder, size_mib, plain, runs):
    """A fleet's log of the same size as the plain one: 100,000 machines'
    runs, next to that log's few runs, and the fleet's floor on both (where
    it is given); and the plain log's reading next to dd's reading it into
    memory."""
    machines = 100000
    log = make_fleet_log(folder, size_mib, machines)
    expect = os.path.join(folder, f"fleet-{machines}.txt")
    with open(expect, "w") as f:
        f.write("".join(f"m{i:06d}\n" for i in range(machines)))
    one = statistics.median(wall_seconds([check, plain]) for _ in range(runs))
    many = statistics.median(wall_seconds([check, "--expect", expect, log]) for _ in range(runs))
    if floor:
        # The floor does less, not something else: its last line is the check's.
        ours, theirs = last_line([check, "--expect", expect, log]), last_line([floor, expect, log])
        if ours != theirs:
            sys.exit(f"the fleet's floor sums up {theirs!r}, the check {ours!r}")
        floor_plain = statistics.median(wall_seconds([floor, expect, plain]) for _ in range(runs))
        floor_many = statistics.median(wall_seconds([floor, expect, log]) for _ in range(runs))
    dd = statistics.median(wall_seconds(["dd", f"if={plain}", "of=/dev/null", "bs=1M"]) for _ in range(runs))
    print(f"\nsyslogtest-check on a fleet's log of {os.path.getsize(log):,} bytes, {machines:,} machines' runs "
          f"(--expect listing them), next to the plain log of {os.path.getsize(plain):,} bytes with a few runs; "
          f"median of {runs} runs each.\n")
    print("| log | syslogtest-check (s) | ratio to the plain log | peak RSS (KiB) |")
    print("|---|---|---|---|")
    print(f"| plain, a few runs | {one:.3f} | 1.00x | {peak_kib([check, plain]):,} |")
    print(f"| a fleet of {machines:,} | {many:.3f} | {many / one:.2f}x | "
          f"{peak_kib([check, '--expect', expect, log]):,} |")
    if floor:
        print(f"\nThe fleet's floor (bench/fleet_floor.c: each message's name and severity, tallied, the list "
              f"looked up, a line a machine), next to the same plain log: median of {runs} runs each.\n")
        print("| log | fleet's floor (s) | ratio to the check on the plain log | ratio to the floor on the plain log |")
        print("|---|---|---|---|")
        print(f"| plain, a few runs | {floor_plain:.3f} | {floor_plain / one:.2f}x | 1.00x |")
        print(f"| a fleet of {machines:,} | {floor_many:.3f} | {floor_many / one:.2f}x | "
              f"{floor_many / floor_plain:.2f}x |")
    print(f"\nReading the plain log: syslogtest-check {one:.3f} s, dd bs=1M into memory {dd:.3f} s: "
          f"{one / dd:.2f}x dd's time.")


def last_line(command):
    result = subprocess.run(command, env=ENVIRONMENT, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return result.stdout.decode().splitlines()[-1]


def wall_seconds(command, statuses=(0, 1)):
    # Into a pipe, not /dev/null: GNU grep stops at the first match when its
    # output goes nowhere.
    start = time.perf_counter()
    result = subprocess.run(command, env=ENVIRONMENT, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if result.returncode not in statuses:
        sys.exit(f"{command[0]} failed: exit {result.returncode}")
    return time.perf_counter() - start


def peak_kib(command):
    """The largest resident set of any process of the command (GNU time
    reports its children's, zgrep's gzip and grep among them)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], env=ENVIRONMENT, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def compare(ours, theirs, runs):
    """Median wall times of two commands run in turn, after a warm-up."""
    wall_seconds(ours)
    wall_seconds(theirs)
    times = {"ours": [], "theirs": []}
    for _ in range(runs):
        times["ours"].append(wall_seconds(ours))
        times["theirs"].append(wall_seconds(theirs))
    return statistics.median(times["ours"]), statistics.median(times["theirs"])


# Floods that anyone who can send a datagram can file, each 64 MiB: what
# each piece of a line holds, and how many pieces make a line.
MESSAGE = b"SYSLOG test message %s at 13/12/26 04:%02d:%02d.%03d severity=%d, Facility=0"


def flood_pieces(kind, i):
    if kind == "long lines of near-messages":  # no name, header or classification before each
        return b"x at 13/12/26 04:05:06.000 severity=0, Facility=0 "
    if kind in ("long lines of messages", "the same messages on lines of their own"):
        return MESSAGE % (b"pc-alpha", 5, 6, i % 1000, i % 8) + (b" " if kind.startswith("long") else b"\n")
    if kind == "distinct machine names":
        return MESSAGE % (b"m%08d" % i, 5, 6, 0, 0) + b"\n"
    # one machine's distinct stamps, within minutes
    return MESSAGE % (b"flood", i // 60000 % 60, i // 1000 % 60, i % 1000, i % 8) + b"\n"


def make_flood(folder, kind, size=64 << 20):
    path = os.path.join(folder, "flood-" + kind.replace(" ", "-") + ".log")
    if not os.path.exists(path):
        with open(path + ".partial", "wb") as out:
            written, i, line = 0, 0, 0
            while written < size:
                piece = flood_pieces(kind, i)
                if kind.startswith("long lines") and line + len(piece) > (1 << 20):
                    piece, line = piece + b"\n", -len(piece)
                out.write(piece)
                written += len(piece)
                line += len(piece)
                i += 1
        os.rename(path + ".partial", path)
    return path


def floods(check, folder, runs):
    """Each flood next to the same messages on lines of ordinary length,
    and an ordinary collector log, all of 64 MiB."""
    ordinary, _ = make_log(folder, 64)
    same = make_flood(folder, "the same messages on lines of their own")
    timed = {name: statistics.median(wall_seconds([check, path], (0, 1, 2)) for _ in range(runs))
             for name, path in (("ordinary", ordinary), ("same", same))}
    print(f"\nsyslogtest-check on floods of 64 MiB, median of {runs} runs each, next to the same messages on "
          f"lines of their own ({timed['same']:.3f} s) and an ordinary collector log ({timed['ordinary']:.3f} s, "
          f"{peak_kib([check, ordinary]):,} KiB).\n")
    print("| flood | syslogtest-check (s) | ratio to messages on lines of their own | peak RSS (KiB) |")
    print("|---|---|---|---|")
    for kind in ("long lines of near-messages", "long lines of messages", "distinct machine names",
                 "distinct stamps of one machine"):
        path = make_flood(folder, kind)
        seconds = statistics.median(wall_seconds([check, path], (0, 1, 2)) for _ in range(runs))
        print(f"| {kind} | {seconds:.3f} | {seconds / timed['same']:.2f}x | {peak_kib([check, path]):,} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", required=True)
    parser.add_argument("--fleet-floor", help="bench_fleet_floor, to time next to the fleet's log")
    parser.add_argument("--data", required=True)
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    check = os.path.abspath(args.check)

    plain, compressed = make_log(args.data, args.size_mib)
    records = make_json_log(args.data, args.size_mib, plain)
    small, _ = make_log(args.data, max(1, args.size_mib // 16))
    size = os.path.getsize(plain)
    rows = []
    for name, path, other in [("plain", plain, ["grep", "-F", "-c", "Facility=0", plain]),
                              ("gzip", compressed, ["zgrep", "-F", "-c", "Facility=0", compressed]),
                              ("JSON lines", records, ["grep", "-F", "-c", "Facility=0", records])]:
        ours, theirs = compare([check, path], other, args.runs)
        rows.append((name, os.path.getsize(path), ours, theirs, peak_kib([check, path]), peak_kib(other)))

    print(f"\nsyslogtest-check on a collector log of {size / 2**20:,.0f} MiB ({size:,} bytes) of content; "
          f"median of {args.runs} runs each, in turn, the page cache warm.\n")
    print("| input | file size (bytes) | syslogtest-check (s) | grep / zgrep (s) | throughput, ours (MiB/s) "
          "| throughput ratio, ours / theirs | peak RSS, ours (KiB) | peak RSS, theirs (KiB) |")
    print("|---|---|---|---|---|---|---|---|")
    for name, file_size, ours, theirs, our_peak, their_peak in rows:
        content = os.path.getsize(records) if name == "JSON lines" else size
        print(f"| {name} | {file_size:,} | {ours:.2f} | {theirs:.2f} | {content / 2**20 / ours:,.0f} "
              f"| {theirs / ours:.2f}x | {our_peak:,} | {their_peak:,} |")
    print(f"\nPeak RSS of syslogtest-check on a log of {os.path.getsize(small):,} bytes: {peak_kib([check, small]):,} KiB "
          f"(on {size:,} bytes: {rows[0][4]:,} KiB).")
    fleet(check, args.fleet_floor and os.path.abspath(args.fleet_floor), args.data, args.size_mib, plain, args.runs)
    floods(check, args.data, args.runs)


if __name__ == "__main__":
    main()
