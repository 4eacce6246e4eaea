#!/usr/bin/env python3
"""Runs a portable Linux program in a root of its own and checks its run:
exit 0, "Done", and the eight datagrams due, byte for byte.

    python3 run_in_root.py --program PATH [--emulator QEMU] [--root DIR --locale NAME]

Without --root, the root is an empty folder holding nothing but the program
(and the emulator that runs it, where the machine cannot): no C library, no
locale or zone files, so the C locale and UTC hold. With --root (such as a
Debian 11 root with locales-all), the program runs there under LC_ALL=NAME,
and the header's month must be that locale's own abbreviation of the
current month, and the text's date use its separator, as the root's own
date(1) writes them.

Runs in network and host-name namespaces of its own (as root), with a
receiver on 127.0.0.1:514.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as h  # noqa: E402


def root_date(root, locale, fmt):
    return subprocess.run(["/usr/sbin/chroot", root, "/usr/bin/env", "-i", f"LC_ALL={locale}", "date", fmt],
                          check=True, capture_output=True).stdout.rstrip(b"\n")


def check(root, program, emulator, locale, installed=None):
    """Runs the program, or the one installed at that path in the root."""
    place = os.path.join(root, "syslogtest-run")
    os.makedirs(place, exist_ok=True)
    if installed:
        command = [installed]
    else:
        shutil.copy2(program, os.path.join(place, "syslogtest"))
        command = ["/syslogtest-run/syslogtest"]
    if emulator:
        shutil.copy2(shutil.which(emulator), os.path.join(place, "emulator"))
        command = ["/syslogtest-run/emulator", *command]
    # Nothing of this machine's: no TZ, no LANG; LC_ALL only where asked.
    environment = {"PATH": "/usr/bin:/bin", **({"LC_ALL": locale} if locale else {})}
    receiver = h.Receiver()
    result = subprocess.run(["/usr/sbin/chroot", root, *command], env=environment, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
    datagrams = receiver.all()
    problems = []
    if result.returncode != 0 or result.stdout != b"Done\r\n" or result.stderr:
        problems.append(f"exit {result.returncode}, output {result.stdout!r}, errors {result.stderr!r}")
    if len(datagrams) != 8:
        problems.append(f"{len(datagrams)} datagrams arrived, not 8")
    if locale:
        month, day = root_date(root, locale, "+%b"), root_date(root, locale, "+%d.%m.%y")
        for severity, datagram in enumerate(datagrams):
            if not datagram.startswith(b"<%d>%s " % (severity, month)) or b" at %s " % day not in datagram:
                problems.append(f"datagram {severity} {datagram!r}: not the month {month!r} and date {day!r}")
    else:
        settings = h.LOCALES["C"]
        for severity, datagram in enumerate(datagrams):
            if not h.payload_pattern(severity, *settings).match(datagram):
                problems.append(f"datagram {severity} is not the one due: {datagram!r}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator")
    parser.add_argument("--root")
    parser.add_argument("--locale")
    args = parser.parse_args()
    h.PROGRAM = os.path.abspath(args.program)
    h.enter_private_namespaces()
    if args.root:
        problems = check(args.root, h.PROGRAM, args.emulator, args.locale)
    else:
        with tempfile.TemporaryDirectory() as root:
            problems = check(root, h.PROGRAM, args.emulator, None)
            left = sorted(os.listdir(root))
            if left != ["syslogtest-run"]:
                problems.append(f"the root holds {left}")
    for problem in problems:
        print(problem)
    print("ran in the root: " + ("broke" if problems else "held"))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
