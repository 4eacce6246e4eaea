#!/usr/bin/env python3
"""What syslogtest-check costs on a large collector log, next to GNU grep
and zgrep looking for the same text on the same files.

    python3 check_bench.py --check PATH --data FOLDER [--size-mib 1024] [--runs 5]

Makes, once per size, a collector log of ordinary lines with a few runs of
syslogtest among them, one missing a severity (collector_log.py), and its
gzip; then times, in turn, syslogtest-check and `grep -F -c 'Facility=0'`
on the plain file, and syslogtest-check and `zgrep -F -c 'Facility=0'` on
the compressed one, the page cache warm, and takes the median of the runs.
Peak memory is each process's largest resident set (GNU time), and for
syslogtest-check on a log a sixteenth the size too, to show that it does
not grow with the input. It reports; it never fails on a number.
"""

import argparse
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


def wall_seconds(command):
    # Into a pipe, not /dev/null: GNU grep stops at the first match when its
    # output goes nowhere.
    start = time.perf_counter()
    result = subprocess.run(command, env=ENVIRONMENT, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if result.returncode not in (0, 1):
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    check = os.path.abspath(args.check)

    plain, compressed = make_log(args.data, args.size_mib)
    small, _ = make_log(args.data, max(1, args.size_mib // 16))
    size = os.path.getsize(plain)
    rows = []
    for name, path, other in [("plain", plain, ["grep", "-F", "-c", "Facility=0", plain]),
                              ("gzip", compressed, ["zgrep", "-F", "-c", "Facility=0", compressed])]:
        ours, theirs = compare([check, path], other, args.runs)
        rows.append((name, os.path.getsize(path), ours, theirs, peak_kib([check, path]), peak_kib(other)))

    print(f"\nsyslogtest-check on a collector log of {size / 2**20:,.0f} MiB ({size:,} bytes) of content; "
          f"median of {args.runs} runs each, in turn, the page cache warm.\n")
    print("| input | file size (bytes) | syslogtest-check (s) | grep / zgrep (s) | throughput, ours (MiB/s) "
          "| throughput ratio, ours / theirs | peak RSS, ours (KiB) | peak RSS, theirs (KiB) |")
    print("|---|---|---|---|---|---|---|---|")
    for name, file_size, ours, theirs, our_peak, their_peak in rows:
        print(f"| {name} | {file_size:,} | {ours:.2f} | {theirs:.2f} | {size / 2**20 / ours:,.0f} "
              f"| {theirs / ours:.2f}x | {our_peak:,} | {their_peak:,} |")
    print(f"\nPeak RSS of syslogtest-check on a log of {os.path.getsize(small):,} bytes: {peak_kib([check, small]):,} KiB "
          f"(on {size:,} bytes: {rows[0][4]:,} KiB).")


if __name__ == "__main__":
    main()
