#!/usr/bin/env python3
"""End-to-end tests of the built program.

The whole test process moves into network, mount and host-name namespaces
of its own before any test runs, so that a receiver can take the real port
514 on 127.0.0.1 and the machine name is known. Needs root.

    python3 test_syslogtest.py --program build/test/src/syslogtest [unittest options]
    python3 test_syslogtest.py --program build/windows/src/syslogtest.exe --wine

With --wine the Windows program runs under Wine, in the prefix that
WINEPREFIX names, with one Wine server started inside the namespace for the
whole run (sockets are made by the server, so it must live there too).
"""

import argparse
import atexit
import ctypes
import os
import pty
import re
import socket
import subprocess
import sys
import time
import tty
import unittest
from datetime import datetime, timedelta, timezone

PROGRAM = None
WINE = "--wine" in sys.argv  # known before the test classes are made
HOST_NAME = "e2e-collector-check"
RUN_TIMEOUT = 20  # seconds; a run normally takes milliseconds

CLONE_NEWNS = 0x00020000
CLONE_NEWUTS = 0x04000000
CLONE_NEWNET = 0x40000000

ENGLISH_MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

# LC_ALL value: month names, date separator, time separator, as Linux
# gives them in UTF-8.
LOCALES = {
    "C": (ENGLISH_MONTHS, "/", ":"),
    "de_DE.UTF-8": (["Jan", "Feb", "M\u00e4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"],
                    ".", ":"),
    "fi_FI.UTF-8": (["tammi", "helmi", "maalis", "huhti", "touko", "kes\u00e4", "hein\u00e4", "elo", "syys",
                     "loka", "marras", "joulu"], ".", "."),
    "ja_JP.UTF-8": ([f"{m:2d}\u6708" for m in range(1, 13)], "/", ":"),
    "xx_YY.UTF-8": (ENGLISH_MONTHS, "/", ":"),  # unknown: the defaults
}

# The same under Wine: the system's ANSI code page, where the locale has one
# that Wine's own locale data agrees on.
WINE_LOCALES = {
    "C": (ENGLISH_MONTHS, "/", ":"),
    "de_DE.UTF-8": LOCALES["de_DE.UTF-8"],
    "xx_YY.UTF-8": (ENGLISH_MONTHS, "/", ":"),
}

REPORT = re.compile(rb"Exception (\w+) in module (\S+) at ([0-9A-F]{8})\.\r\n(.*)\r\n\r\n\Z", re.S)


def enter_private_namespaces():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET | CLONE_NEWNS | CLONE_NEWUTS) != 0:
        sys.exit(f"cannot make private namespaces (root needed): {os.strerror(ctypes.get_errno())}")
    subprocess.run(["mount", "--make-rprivate", "/"], check=True)
    socket.sethostname(HOST_NAME)
    set_loopback(up=True)
    if WINE:
        # A server left from before would make sockets outside the namespace.
        subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-p"], check=True)
        atexit.register(subprocess.run, ["wineserver", "-k"])
        # Wine's first run starts its own helper processes, which stay and
        # would hold on to the output pipes of whichever test ran first.
        subprocess.run(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=120)


def expected_machine_name():
    # Windows reports its NetBIOS name: upper case, at most 15 characters.
    return HOST_NAME.upper()[:15] if WINE else HOST_NAME


def locales():
    return WINE_LOCALES if WINE else LOCALES


def encode(text):
    return text.encode("cp1252" if WINE else "utf-8")


def program_name():
    return os.path.basename(PROGRAM)


def set_loopback(up):
    if up:
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    else:
        # A downed lo keeps its routes on Linux; without its address it has none.
        subprocess.run(["ip", "link", "set", "lo", "down"], check=True)
        subprocess.run(["ip", "addr", "flush", "dev", "lo"], check=True)


def run_program(*args, env=None, **kwargs):
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "TZ": "UTC"}
    if WINE:
        for name in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME"):
            if name in os.environ:
                environment[name] = os.environ[name]
    environment.update(env or {})
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    return subprocess.run(program_command(*args), env=environment, timeout=RUN_TIMEOUT, **kwargs)


def program_command(*args):
    return ["wine", PROGRAM, *args] if WINE else [PROGRAM, *args]


class Receiver:
    """A UDP socket on 127.0.0.1:514 that collects what arrives."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 514))

    def close(self):
        self.sock.close()

    def all(self, quiet=0.3):
        datagrams = []
        self.sock.settimeout(quiet)
        try:
            while True:
                datagrams.append(self.sock.recv(70000))
        except socket.timeout:
            return datagrams


def payload_pattern(severity, months, date_sep, time_sep):
    month = b"|".join(re.escape(encode(m)) for m in months)
    ds, ts = re.escape(encode(date_sep)), re.escape(encode(time_sep))
    return re.compile(
        b"<%d>(?P<mon>%s) (?P<hd>\\d\\d) (?P<hy>\\d{4}) (?P<hh>\\d\\d)%s(?P<hn>\\d\\d)%s(?P<hs>\\d\\d): "
        b"SYSLOG test message %s at "
        b"(?P<d>\\d\\d)%s(?P<m>\\d\\d)%s(?P<y>\\d\\d) (?P<h>\\d\\d)%s(?P<n>\\d\\d)%s(?P<s>\\d\\d)\\.(?P<z>\\d{3})"
        b" severity=%d, Facility=0\\Z"
        % (severity, month, ts, ts, expected_machine_name().encode(), ds, ds, ts, ts, severity))


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.receiver = Receiver()
        self.addCleanup(self.receiver.close)

    def assertEightMessages(self, before, after, locale="C", tz=timezone.utc):
        """The eight datagrams, in order, with stamps read between before and after."""
        months, date_sep, time_sep = locales()[locale]
        datagrams = self.receiver.all()
        self.assertEqual(len(datagrams), 8, datagrams)
        previous = before
        for severity, datagram in enumerate(datagrams):
            match = payload_pattern(severity, months, date_sep, time_sep).match(datagram)
            self.assertIsNotNone(match, datagram)
            g = {k: int(v) for k, v in match.groupdict().items() if k != "mon"}
            stamp = datetime(2000 + g["y"], g["m"], g["d"], g["h"], g["n"], g["s"], g["z"] * 1000, tz)
            header = datetime(g["hy"], [encode(m) for m in months].index(match["mon"]) + 1, g["hd"],
                              g["hh"], g["hn"], g["hs"], 0, tz)
            # Milliseconds are cut, not rounded, when the clock is read.
            self.assertLessEqual(previous.replace(microsecond=previous.microsecond // 1000 * 1000), stamp)
            self.assertLessEqual(stamp.replace(microsecond=0), header, "the header time is read later")
            self.assertLessEqual(header, after)
            previous = stamp
        return datagrams

    def test_sends_eight_messages_in_order_and_says_done(self):
        for tz_name, tz in [("UTC", timezone.utc), ("UTC-14", timezone(timedelta(hours=14))),
                            ("UTC+12", timezone(timedelta(hours=-12)))]:
            with self.subTest(tz=tz_name):
                before = datetime.now(tz)
                result = run_program(env={"TZ": tz_name})
                after = datetime.now(tz)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
                self.assertEightMessages(before, after, tz=tz)

    def test_ignores_arguments(self):
        before = datetime.now(timezone.utc)
        result = run_program("--help", "-v", "192.0.2.1", "")
        after = datetime.now(timezone.utc)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        self.assertEightMessages(before, after)

    def test_follows_the_locale(self):
        for locale in locales():
            with self.subTest(locale=locale):
                before = datetime.now(timezone.utc)
                result = run_program(env={"LC_ALL": locale})
                after = datetime.now(timezone.utc)
                self.assertEqual((result.returncode, result.stdout), (0, b"Done\r\n"))
                self.assertEightMessages(before, after, locale)

    def test_reports_an_unreachable_network_and_sends_nothing(self):
        set_loopback(up=False)
        try:
            result = run_program()
        finally:
            set_loopback(up=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual(report.group(1), b"EIdSocketError")
        self.assertEqual(report.group(2), program_name().encode())
        self.assertEqual(report.group(4), b"Socket Error # 10051\r\nNetwork is unreachable.")
        self.assertEqual(raising_function(report.group(3)), "net::TIdUDPClient::Send")
        # The receiver still works, and the first thing it gets is ours.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as marker:
            marker.sendto(b"marker", ("127.0.0.1", 514))
        self.assertEqual(self.receiver.all(), [b"marker"])

    @unittest.skipUnless(WINE, "only Windows loads its socket library at run time")
    def test_reports_a_socket_library_that_cannot_be_loaded(self):
        overrides = os.environ.get("WINEDLLOVERRIDES", "")
        result = run_program(env={"WINEDLLOVERRIDES": overrides + ";ws2_32=d"})
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual(report.group(1), b"EIdWS2StubError")
        # The system's text, without its own full stop and line end.
        self.assertRegex(report.group(4), rb"\AError on loading Winsock2 library \(WS2_32\.DLL\): "
                                          rb"[^\r\n]*[^.\s]\.\Z")
        self.assertIn("RaiseLoadError", raising_function(report.group(3)))
        self.assertEqual(self.receiver.all(), [])

    def test_a_lost_reader_is_not_a_failure(self):
        """A pipe without a reader, a full device and a closed descriptor."""
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            closed_pipe = run_program(stdout=write_end)
        finally:
            os.close(write_end)
        with open("/dev/full", "wb") as full:
            full_device = run_program(stdout=full)
        closed = run_program(stdout=None, preexec_fn=lambda: os.close(1))
        for name, result in [("closed pipe", closed_pipe), ("/dev/full", full_device), ("closed", closed)]:
            with self.subTest(stdout=name):
                self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(len(self.receiver.all()), 24)

    @unittest.skipIf(WINE, "a Linux terminal is not a Windows console")
    def test_a_terminal_gets_done_at_once(self):
        master, slave = pty.openpty()
        tty.setraw(slave)  # no line-end translation: the bytes as written
        try:
            process = subprocess.Popen([PROGRAM], stdout=slave, stderr=subprocess.PIPE,
                                       env={"LC_ALL": "C", "TZ": "UTC"})
            os.close(slave)
            self.assertEqual(process.wait(RUN_TIMEOUT), 0)
            self.assertEqual(read_available(master), b"Done\r\n")
            self.assertEqual(process.stderr.read(), b"")
            process.stderr.close()
        finally:
            os.close(master)
        self.assertEqual(len(self.receiver.all()), 8)

    @unittest.skipIf(WINE, "a Linux terminal is not a Windows console")
    def test_a_terminal_that_fails_is_reported(self):
        master, slave = pty.openpty()
        try:
            # A terminal that nobody reads, filled up and not willing to wait.
            os.set_blocking(slave, False)
            fill_until_full(slave)
            result = run_program(stdout=slave)
        finally:
            os.close(slave)
            os.close(master)
        self.assertEqual(result.returncode, 1)
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual(report.group(1), b"EInOutError")
        self.assertEqual(report.group(4), b"I/O error 1237.")
        self.assertEqual(raising_function(report.group(3)), "runtime::WriteConsoleLine")
        self.assertEqual(len(self.receiver.all()), 8, "all eight were sent before the failure")


def fill_until_full(fd):
    """Writes until nothing more fits, even after the kernel has moved what it
    holds on to the reading side, which it does a moment later."""
    for _ in range(100):
        written = 0
        for size in (4096, 1):
            try:
                while True:
                    written += os.write(fd, b"x" * size)
            except BlockingIOError:
                pass
        if written == 0:
            return
        time.sleep(0.05)
    raise AssertionError("the terminal never filled up")


def read_available(fd):
    data = b""
    deadline = time.monotonic() + RUN_TIMEOUT
    while time.monotonic() < deadline:
        try:
            chunk = os.read(fd, 1024)
        except OSError:  # EIO: the other side has closed
            break
        if not chunk:
            break
        data += chunk
    return data


def raising_function(offset):
    """The function at offset from the program's start, by its symbols."""
    address = int(offset, 16)
    addr2line = "addr2line"
    if WINE:
        # Offsets count from the image base, which the PE header gives.
        headers = subprocess.run(["i686-w64-mingw32-objdump", "-p", PROGRAM],
                                 capture_output=True, text=True, check=True).stdout
        address += int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", headers, re.M).group(1), 16)
        addr2line = "i686-w64-mingw32-addr2line"
    symbol = subprocess.run([addr2line, "-f", "-e", PROGRAM, hex(address)],
                            capture_output=True, text=True, check=True).stdout.splitlines()[0]
    name = subprocess.run(["c++filt", symbol], capture_output=True, text=True, check=True).stdout
    return name.split("(")[0]


def main():
    global PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", action="store_true")
    args, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(args.program)
    enter_private_namespaces()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
