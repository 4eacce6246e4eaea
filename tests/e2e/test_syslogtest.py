#!/usr/bin/env python3
"""End-to-end tests of the built program: what it sends and prints, and how
it fails. See harness.py for how they run."""

import errno
import os
import pty
import re
import shutil
import socket
import subprocess
import tempfile
import time
import tty
import unittest
from datetime import datetime, timedelta, timezone

import harness as h
from harness import WINE, REPORT, run_program, raising_function


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.receiver = h.Receiver()
        self.addCleanup(self.receiver.close)

    def assertEightMessages(self, before, after, locale="C", tz=timezone.utc, receiver=None):
        """The eight datagrams, in order, with stamps read between before and after."""
        months, date_sep, time_sep = h.locales()[locale]
        datagrams = (receiver or self.receiver).all()
        self.assertEqual(len(datagrams), 8, datagrams)
        previous = before
        for severity, datagram in enumerate(datagrams):
            match = h.payload_pattern(severity, months, date_sep, time_sep).match(datagram)
            self.assertIsNotNone(match, datagram)
            g = {k: int(v) for k, v in match.groupdict().items() if k != "mon"}
            stamp = datetime(2000 + g["y"], g["m"], g["d"], g["h"], g["n"], g["s"], g["z"] * 1000, tz)
            header = datetime(g["hy"], [h.encode(m) for m in months].index(match["mon"]) + 1, g["hd"],
                              g["hh"], g["hn"], g["hs"], 0, tz)
            # Milliseconds are cut, not rounded, when the clock is read.
            self.assertLessEqual(previous.replace(microsecond=previous.microsecond // 1000 * 1000), stamp)
            self.assertLessEqual(stamp.replace(microsecond=0), header, "the header time is read later")
            self.assertLessEqual(header, after)
            previous = stamp
        return datagrams

    def assertRaisedIn(self, offset, function):
        """The report's location lies in function (in any function, where
        the program has no symbols to tell)."""
        self.assertNotEqual(offset, b"00000000")
        if not h.STRIPPED:
            self.assertIn(function, raising_function(offset))

    def test_sends_eight_messages_in_order_and_says_done(self):
        for tz_name, tz in [("UTC", timezone.utc), ("UTC-14", timezone(timedelta(hours=14))),
                            ("UTC+12", timezone(timedelta(hours=-12)))]:
            with self.subTest(tz=tz_name):
                before = datetime.now(tz)
                result = run_program(env={"TZ": tz_name})
                after = datetime.now(tz)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
                self.assertEightMessages(before, after, tz=tz)

    def assertSendsOnlyTo(self, program, address, port):
        """All eight go to address and port, byte for byte, and nothing to
        the collector the program was first built for. The ports' two
        bytes differ, so that one read or sent in the wrong byte order
        sends nothing there."""
        self.assertNotEqual(port >> 8, port & 0xFF)
        collector = h.Receiver(address, port)
        self.addCleanup(collector.close)
        before = datetime.now(timezone.utc)
        result = run_program(program=program)
        after = datetime.now(timezone.utc)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        self.assertEightMessages(before, after, receiver=collector)
        self.assertEqual(self.receiver.all(), [])

    @unittest.skipUnless(h.STAMP, "no syslogtest-stamp given")
    def test_a_stamped_program_sends_to_its_new_collector_only(self):
        with tempfile.TemporaryDirectory() as folder:
            program = os.path.join(folder, h.program_name())
            result = h.stamp(h.PROGRAM, "127.3.2.1:40961", program)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            self.assertSendsOnlyTo(program, "127.3.2.1", 40961)

    @unittest.skipUnless(h.OTHER_COLLECTOR_PROGRAM, "no program built for another collector given")
    def test_a_program_built_for_another_collector_sends_there_only(self):
        self.assertSendsOnlyTo(h.OTHER_COLLECTOR_PROGRAM, *h.OTHER_COLLECTOR)

    @unittest.skipUnless(WINE, "a user's own date and time formats, in the Windows registry")
    def test_user_formats_without_separators_give_none(self):
        """A user who set the short date and time formats without
        separators in the Control Panel, which then sets the separators
        to nothing too (and Wine derives them from the formats as well):
        the text's date and time, and the header's time, have none."""
        key = "HKCU\\Control Panel\\International"
        settings = {"sShortDate": "ddMMyyyy", "sDate": "", "sTimeFormat": "HHmmss", "sTime": ""}
        for name, value in settings.items():
            old = subprocess.run(["wine", "reg", "query", key, "/v", name], capture_output=True, text=True).stdout
            found = re.search(r"^\s*%s\s+REG_SZ\s*(.*?)\s*$" % name, old, re.M)
            self.addCleanup(subprocess.run, ["wine", "reg", "add", key, "/v", name, "/t", "REG_SZ", "/d",
                                             found.group(1) if found else "", "/f"], capture_output=True, check=True)
            subprocess.run(["wine", "reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", value, "/f"],
                           capture_output=True, check=True)
        result = run_program()
        self.assertEqual((result.returncode, result.stdout), (0, b"Done\r\n"))
        months = h.locales()["C"][0]
        datagrams = self.receiver.all()
        self.assertEqual(len(datagrams), 8, datagrams)
        for severity, datagram in enumerate(datagrams):
            self.assertRegex(datagram, h.payload_pattern(severity, months, "", ""))

    def test_ignores_arguments(self):
        before = datetime.now(timezone.utc)
        result = run_program("--help", "-v", "collector.example", "")
        after = datetime.now(timezone.utc)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        self.assertEightMessages(before, after)

    def test_follows_the_locale(self):
        for locale in h.locales():
            with self.subTest(locale=locale):
                before = datetime.now(timezone.utc)
                result = run_program(env={"LC_ALL": locale})
                after = datetime.now(timezone.utc)
                self.assertEqual((result.returncode, result.stdout), (0, b"Done\r\n"))
                self.assertEightMessages(before, after, locale)

    def test_reports_an_unreachable_network_and_sends_nothing(self):
        h.set_loopback(up=False)
        try:
            result = run_program()
        finally:
            h.set_loopback(up=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual(report.group(1), b"EIdSocketError")
        self.assertEqual(report.group(2), h.program_name().encode())
        self.assertEqual(report.group(4), b"Socket Error # 10051\r\nNetwork is unreachable.")
        self.assertRaisedIn(report.group(3), "net::TIdUDPClient::Send")
        # The receiver still works, and the first thing it gets is ours.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as marker:
            marker.sendto(b"marker", ("127.0.0.1", 514))
        self.assertEqual(self.receiver.all(), [b"marker"])

    def test_reports_no_route_to_the_collector(self):
        # The local route to 127.0.0.1 gives way to one that refuses it.
        subprocess.run(["ip", "route", "del", "local", "127.0.0.1", "table", "local"], check=True)
        subprocess.run(["ip", "route", "add", "unreachable", "127.0.0.1/32", "table", "local"], check=True)
        try:
            result = run_program()
        finally:
            subprocess.run(["ip", "route", "del", "unreachable", "127.0.0.1/32", "table", "local"], check=True)
            subprocess.run(["ip", "route", "add", "local", "127.0.0.1", "dev", "lo", "table", "local",
                            "proto", "kernel", "scope", "host", "src", "127.0.0.1"], check=True)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual(report.group(1), b"EIdSocketError")
        self.assertEqual(report.group(4), b"Socket Error # 10065\r\nNo route to host.")
        self.assertEqual(self.receiver.all(), [])

    def test_refuses_a_collector_address_that_is_a_broadcast_address(self):
        """Broadcasting is off on the socket, so the system refuses to send
        to a broadcast address; here the collector's own address is made
        one. With broadcasting on, all eight would reach the receiver."""
        route = ["dev", "lo", "table", "local", "proto", "kernel", "src", "127.0.0.1"]
        subprocess.run(["ip", "route", "del", "local", "127.0.0.1", "table", "local"], check=True)
        subprocess.run(["ip", "route", "add", "broadcast", "127.0.0.1", *route, "scope", "link"], check=True)
        try:
            result = run_program()
        finally:
            subprocess.run(["ip", "route", "del", "broadcast", "127.0.0.1", "table", "local"], check=True)
            subprocess.run(["ip", "route", "add", "local", "127.0.0.1", *route, "scope", "host"], check=True)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual((report.group(1), report.group(4)), (b"EIdSocketError", b"Socket Error # 10013\r\nAccess denied."))
        self.assertEqual(self.receiver.all(), [])

    def test_a_failure_in_a_later_pass_keeps_what_was_sent(self):
        # The packet filter lets three datagrams to port 514 out and refuses
        # the rest, which the sender sees as an error of its fourth send.
        nft = ["nft", "add", "rule", "inet", "e2e", "out", "udp", "dport", "514",
               "limit", "rate", "over", "1/day", "burst", "3", "packets", "drop"]
        subprocess.run(["nft", "add", "table", "inet", "e2e"], check=True)
        self.addCleanup(subprocess.run, ["nft", "delete", "table", "inet", "e2e"], check=True)
        subprocess.run(["nft", "add", "chain", "inet", "e2e", "out",
                        "{ type filter hook output priority 0; }"], check=True)
        subprocess.run(nft, check=True)
        result = run_program()
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual(report.group(1), b"EIdSocketError")
        self.assertEqual(report.group(4), b"Socket Error # 10013\r\nAccess denied.")
        self.assertEqual([d[:3] for d in self.receiver.all()], [b"<0>", b"<1>", b"<2>"])

    @unittest.skipIf(WINE, "Wine reads the computer name once, as its server starts")
    def test_names_the_machine_by_the_longest_name_allowed(self):
        saved = h.HOST_NAME
        h.set_host_name("n" * 62 + "-z")  # 64, the kernel's limit
        self.addCleanup(h.set_host_name, saved)
        before = datetime.now(timezone.utc)
        result = run_program()
        after = datetime.now(timezone.utc)
        self.assertEqual((result.returncode, result.stdout), (0, b"Done\r\n"))
        self.assertEightMessages(before, after)

    def test_fails_quietly_without_standard_error(self):
        h.set_loopback(up=False)
        try:
            result = run_program(stderr=None, preexec_fn=lambda: os.close(2))
        finally:
            h.set_loopback(up=True)
        self.assertEqual((result.returncode, result.stdout), (1, b""))

    @unittest.skipIf(WINE, "Windows names the module itself; there is no /proc to miss")
    def test_names_the_program_it_was_started_as_without_proc(self):
        """In a chroot or a small container /proc may be missing: the report
        then names the file the program was started as, without its folder."""
        if h.sanitized():
            self.skipTest("AddressSanitizer cannot start without /proc")
        with tempfile.TemporaryDirectory() as folder:
            program = shutil.copy(h.PROGRAM, os.path.join(folder, "started-as"))
            h.set_loopback(up=False)
            try:
                result = subprocess.run(
                    ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                     'mount -t tmpfs no-proc /proc && exec "$@"', "sh", *h.program_command(program=program)],
                    env={"PATH": os.environ["PATH"], "LC_ALL": "C", "TZ": "UTC"}, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, timeout=h.RUN_TIMEOUT)
            finally:
                h.set_loopback(up=True)
        self.assertEqual((result.returncode, result.stdout), (1, b""), result.stderr)
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual((report.group(1), report.group(2)), (b"EIdSocketError", b"started-as"))

    @unittest.skipUnless(WINE, "only Windows converts the report to the console's code page")
    def test_converts_the_report_to_the_oem_code_page(self):
        """A module name outside ASCII, on a German Windows: its letter é is
        0xE9 in the ANSI code page (1252) and 0x82 in the OEM one (850)."""
        with tempfile.TemporaryDirectory() as folder:
            program = shutil.copy(h.PROGRAM, os.path.join(folder, "syslogt\u00e9st.exe"))
            h.set_loopback(up=False)
            try:
                result = run_program(env={"LC_ALL": "de_DE.UTF-8"}, program=program)
            finally:
                h.set_loopback(up=True)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual(report.group(2), b"syslogt\x82st.exe")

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
        self.assertRaisedIn(report.group(3), "RaiseLoadError")
        self.assertEqual(self.receiver.all(), [])

    @unittest.skipUnless(WINE, "only Windows loads its socket library at run time")
    def test_loads_the_socket_library_only_from_the_system_folder(self):
        """A ws2_32.dll beside the program, in the current folder and on PATH,
        whose stack would never start, and native DLLs preferred."""
        with tempfile.TemporaryDirectory() as folder:
            program = shutil.copy(h.PROGRAM, folder)
            shutil.copy(os.environ["SYSLOGTEST_PLANTED_DLL"], os.path.join(folder, "ws2_32.dll"))
            load_by_name = shutil.copy(os.environ["SYSLOGTEST_LOAD_BY_NAME"], folder)
            overrides = os.environ.get("WINEDLLOVERRIDES", "")
            env = {"WINEDLLOVERRIDES": overrides + ";ws2_32=n,b", "PATH": folder + ":" + os.environ["PATH"]}
            control = run_program(env=env, program=load_by_name, cwd=folder)
            self.assertEqual(control.returncode, 3, "a load by bare name finds the planted DLL")
            before = datetime.now(timezone.utc)
            result = run_program(env=env, program=program, cwd=folder)
            after = datetime.now(timezone.utc)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        self.assertEightMessages(before, after)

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

    def test_a_terminal_gets_done_at_once(self):
        """Under Wine a terminal is a console too, which Wine's console
        process draws with the cursor hidden while it writes."""
        master, slave = pty.openpty()
        tty.setraw(slave)  # no line-end translation: the bytes as written
        try:
            process = subprocess.Popen(h.program_command(), stdout=slave, stderr=subprocess.PIPE,
                                       env=h.program_environment())
            os.close(slave)
            self.assertEqual(process.wait(h.RUN_TIMEOUT), 0)
            drawn = b"\x1b[?25lDone\r\n\x1b[?25h" if WINE else b"Done\r\n"
            self.assertEqual(read_available(master), drawn)
            self.assertEqual(process.stderr.read(), b"")
            process.stderr.close()
        finally:
            os.close(master)
        self.assertEqual(len(self.receiver.all()), 8)

    @unittest.skipIf(WINE, "a Linux terminal is not a Windows console")
    def test_each_failed_write_to_a_terminal_is_reported_with_its_code(self):
        """The terminal refusing "Done" in each way it can, made by strace."""
        cases = [
            ("error=EIO", b"I/O error 31."),
            ("error=ENOSPC", b"I/O error 112."),
            ("error=EACCES", b"File access denied."),
            ("error=ENOENT", b"File not found."),
            ("error=EMFILE", b"Too many open files."),
            ("error=EBADF", b"I/O error 6."),
            ("error=EAGAIN", b"I/O error 1237."),
            ("error=ENXIO", b"I/O error %d." % errno.ENXIO),  # no Windows code: the number as it is
            ("retval=0", b"I/O error 112."),  # nothing written at all: as good as full
            ("error=EINTR", None),  # tried again: no failure
        ]
        # Which write is "Done": a runtime or an emulator may write before it.
        with tempfile.NamedTemporaryFile() as trace:
            self.on_terminal(["strace", "-qq", "-o", trace.name, "-e", "trace=write"])
            with open(trace.name) as lines:
                writes = [line for line in lines if line.startswith("write(")]
        done = 1 + next(i for i, line in enumerate(writes) if line.startswith('write(1, "Done\\r\\n"'))
        self.receiver.all()
        for inject, message in cases:
            with self.subTest(inject=inject):
                result, written = self.on_terminal(
                    ["strace", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e", f"inject=write:{inject}:when={done}"])
                self.assertEqual(len(self.receiver.all()), 8, "all eight were sent before")
                if message is None:
                    self.assertEqual((result.returncode, written, result.stderr), (0, b"Done\r\n", b""))
                    continue
                self.assertEqual((result.returncode, written), (1, b""))
                report = REPORT.match(result.stderr)
                self.assertIsNotNone(report, result.stderr)
                self.assertEqual((report.group(1), report.group(4)), (b"EInOutError", message))

    def on_terminal(self, prefix):
        """Runs the program after prefix with a raw terminal as its standard
        output: the result, and what the terminal received."""
        master, slave = pty.openpty()
        tty.setraw(slave)
        try:
            # A leak check cannot run under strace, which is a tracer.
            result = subprocess.run([*prefix, *h.program_command()], stdout=slave, stderr=subprocess.PIPE,
                                    env={"PATH": os.environ["PATH"], "LC_ALL": "C", "TZ": "UTC",
                                         "ASAN_OPTIONS": "detect_leaks=0"},
                                    timeout=h.RUN_TIMEOUT)
            os.close(slave)
            slave = None
            return result, read_available(master)
        finally:
            if slave is not None:
                os.close(slave)
            os.close(master)

    @unittest.skipUnless(WINE, "only a Windows console has an input buffer to be handed as output")
    def test_a_console_that_refuses_done_is_reported(self):
        """The console's input buffer as standard output: a console to
        GetConsoleMode, but not one that can be written to. Wine's code for
        the refusal is ERROR_INVALID_HANDLE, 6."""
        master, slave = pty.openpty()
        tty.setraw(slave)
        try:
            launcher = os.environ["SYSLOGTEST_CONSOLE_INPUT_AS_OUTPUT"]
            result = subprocess.run(["wine", launcher, "Z:" + h.PROGRAM.replace("/", "\\")], stdin=slave,
                                    stdout=slave, stderr=subprocess.PIPE, env=h.program_environment(),
                                    timeout=h.RUN_TIMEOUT)
        finally:
            os.close(slave)
            os.close(master)
        self.assertConsoleRefusedDone(result, b"I/O error 6.")

    @unittest.skipUnless(WINE, "Wine's console process stands between the program and the terminal")
    def test_wine_takes_done_after_the_terminal_hung_up(self):
        """Wine's console keeps a screen buffer of its own and accepts the
        line whatever became of the terminal, so the run succeeds where the
        Linux program reports the hang-up (I/O error 31). On Windows no
        console hangs up so: closing a console ends the programs attached
        to it."""
        master, slave = pty.openpty()
        os.close(master)
        try:
            result = run_program(stdout=slave)
        finally:
            os.close(slave)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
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
        self.assertConsoleRefusedDone(result, b"I/O error 1237.")

    def assertConsoleRefusedDone(self, result, message):
        """Exit 1 with the console's refusal reported where Done is
        written, after all eight were sent."""
        self.assertEqual(result.returncode, 1)
        report = REPORT.match(result.stderr)
        self.assertIsNotNone(report, result.stderr)
        self.assertEqual((report.group(1), report.group(4)), (b"EInOutError", message))
        self.assertRaisedIn(report.group(3), "runtime::WriteConsoleLine")
        self.assertEqual(len(self.receiver.all()), 8, "all eight were sent before the failure")


class HangUpTest(unittest.TestCase):
    """A terminal that goes away while the program waits to write "Done"."""

    def setUp(self):
        self.receiver = h.Receiver()
        self.addCleanup(self.receiver.close)

    @unittest.skipIf(WINE, "a Linux terminal is not a Windows console")
    def test_reports_the_hang_up_and_names_the_program_whose_file_went(self):
        for what_happens in ("deleted", "replaced"):
            with self.subTest(program_file=what_happens), tempfile.TemporaryDirectory() as folder:
                program = os.path.join(folder, h.program_name())
                shutil.copy2(h.PROGRAM, program)
                master, slave = pty.openpty()
                os.set_blocking(slave, False)
                fill_until_full(slave)
                os.set_blocking(slave, True)
                process = subprocess.Popen(h.program_command(program=program), stdout=slave, stderr=subprocess.PIPE,
                                           env={"LC_ALL": "C", "TZ": "UTC"})
                os.close(slave)
                try:
                    h.wait_for(lambda: blocked_in_write(process.pid), "the program to wait on the terminal")
                    if what_happens == "deleted":
                        os.unlink(program)
                    else:
                        shutil.copy2(h.PROGRAM, program + ".new")
                        os.replace(program + ".new", program)
                finally:
                    os.close(master)  # the hang-up
                status = process.wait(h.RUN_TIMEOUT)
                stderr = process.stderr.read()
                process.stderr.close()
                self.assertEqual(status, 1)
                report = REPORT.match(stderr)
                self.assertIsNotNone(report, stderr)
                self.assertEqual(report.group(1), b"EInOutError")
                self.assertEqual(report.group(2), h.program_name().encode())
                self.assertEqual(report.group(4), b"I/O error 31.")
                self.assertEqual(len(self.receiver.all()), 8, "all eight were sent before the failure")


def blocked_in_write(pid):
    """Whether the process sleeps in write(2)."""
    try:
        with open(f"/proc/{pid}/syscall") as syscall:
            return syscall.read().split()[0] == str(h.write_system_call())
    except (OSError, IndexError):
        return False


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
    deadline = time.monotonic() + h.RUN_TIMEOUT
    while time.monotonic() < deadline:
        try:
            chunk = os.read(fd, 1024)
        except OSError:  # EIO: the other side has closed
            break
        if not chunk:
            break
        data += chunk
    return data


if __name__ == "__main__":
    h.main()
