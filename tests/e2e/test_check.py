#!/usr/bin/env python3
"""syslogtest-check on files made here: what it reports for each kind of
input, and its exit status.

    python3 test_check.py --program PATH --check PATH [--emulator ...|--wine]

The collectors' own files are read in test_collector.py. See harness.py
for how the tests run."""

import bz2
import gzip
import json
import lzma
import os
import pty
import random
import re
import shutil
import subprocess
import tempfile
import threading
import time
import zlib
import unittest

import harness as h

SEVERITIES = ["emerg", "alert", "crit", "err", "warning", "notice", "info", "debug"]
SEPARATOR = "\\" if h.WINE else "/"  # what the tool puts between a folder and a file below it


def run_lines(sender="pc-alpha", severities=range(8), date="13/12/26", time_of_day="04:05:06", millisecond=0,
              front="Dec 13 04:05:06 SYSLOG test "):
    """A run as a collector files it, one line each, rsyslog's way by default."""
    return b"".join(
        (f"{front}message {sender} at {date} {time_of_day}.{millisecond + s:03d} severity={s}, Facility=0\n").encode()
        for s in severities)


def report(sender, began, arrived, places):
    """The report of a run: places maps each severity that arrived to where."""
    lines = [f"{sender} at {began}: {arrived} of 8 arrived"]
    for severity, name in enumerate(SEVERITIES):
        where = places.get(severity)
        lines.append(f"  {severity} {name:<8} " + (f"{'arrived':<16} {where}" if where else "missing"))
    return "\n".join(lines) + "\n"


# Where a large file's chunks begin: 1 MiB less 64 KiB apart.
CHUNK = (1 << 20) - (64 << 10)


def large_log(places):
    """A log of about 5 MiB whose run of eight stands where the file is cut
    into chunks: a line end right before a cut, one on it, a message across
    it, a line longer than a chunk reaches, and after it the rest. Returns
    the log and each severity's line."""
    lines = []
    size = 0

    def add(line):
        nonlocal size
        lines.append(line)
        size += len(line)

    def fill_to(at):
        while size + 200 < at:
            add(b"Dec 13 04:05:06 host an ordinary line of the log " + b"x" * (len(lines) % 90) + b"\n")
        add(b"y" * (at - size - 1) + b"\n")

    message = run_lines(severities=range(8)).splitlines(keepends=True)
    lines_of = {}

    def add_message(severity):
        add(message[severity])
        lines_of[severity] = len(lines)

    fill_to(CHUNK - 1)  # a line end right before the first cut
    add_message(0)
    fill_to(2 * CHUNK)  # one on the second
    add_message(1)
    fill_to(3 * CHUNK - 40)  # a message across the third
    add_message(2)
    add_message(3)
    fill_to(4 * CHUNK - 100)
    add(b"w" * (200 << 10) + message[4])  # a line that no chunk ends in
    lines_of[4] = len(lines)
    fill_to(5 * CHUNK)
    for severity in places:
        add_message(severity)
    return b"".join(lines), lines_of


class CheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="syslogtest-check-")
        self.addCleanup(shutil.rmtree, self.folder)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def write(self, name, data):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def assertChecked(self, result, status, stdout, stderr=b""):
        self.assertEqual((result.returncode, result.stdout.decode(errors="replace"), result.stderr),
                         (status, stdout, stderr))

    def test_reports_a_complete_run_and_a_run_missing_a_severity(self):
        complete = self.write("complete", b"an ordinary line\n" + run_lines())
        self.assertChecked(h.check(complete), 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                        {s: f"{complete}:{s + 2}" for s in range(8)}))
        # Severity 0 missing: the run begins with severity 1's stamp.
        missing = self.write("missing", run_lines(severities=range(1, 8)))
        self.assertChecked(h.check(missing), 1, report("pc-alpha", "2026-12-13 04:05:06.001", 7,
                                                       {s: f"{missing}:{s}" for s in range(1, 8)}))

    def test_reads_the_stamp_by_its_digits_whatever_the_separators(self):
        for date, time_of_day in [("13.12.26", "04.05.06"), ("13-12-26", "04:05:06"), ("131226", "040506")]:
            with self.subTest(date=date, time=time_of_day):
                log = self.write("log", run_lines(date=date, time_of_day=time_of_day))
                result = h.check(log)
                self.assertEqual(result.returncode, 0, result)
                self.assertTrue(result.stdout.startswith(b"pc-alpha at 2026-12-13 04:05:06.000: 8 of 8 arrived\n"))

    def test_tells_runs_apart_and_reports_the_newest_of_each_sender(self):
        # Two runs in the same second, one right after the other, and a
        # second sender between them.
        log = self.write("log", run_lines(millisecond=0) + run_lines("pc-bravo", severities=[0, 1, 2, 3])
                         + run_lines(millisecond=100))
        # Two machines: the complete one in one line, the other's rows, the sum.
        self.assertChecked(h.check(log), 1,
                           "pc-alpha at 2026-12-13 04:05:06.100: 8 of 8 arrived\n"
                           + report("pc-bravo", "2026-12-13 04:05:06.000", 4, {s: f"{log}:{9 + s}" for s in range(4)})
                           + "2 machines: 1 complete, 1 incomplete, 0 silent\n")
        self.assertChecked(h.check("--from", "pc-alpha", log), 0,
                           report("pc-alpha", "2026-12-13 04:05:06.100", 8, {s: f"{log}:{13 + s}" for s in range(8)})
                           + "  and 8 lines of older runs, not shown: --all shows every run\n")
        every = h.check("--all", log)
        self.assertEqual(every.returncode, 1)
        self.assertEqual(re.findall(rb"^\S+ at .*$", every.stdout, re.M),
                         [b"pc-alpha at 2026-12-13 04:05:06.000: 8 of 8 arrived",
                          b"pc-alpha at 2026-12-13 04:05:06.100: 8 of 8 arrived",
                          b"pc-bravo at 2026-12-13 04:05:06.000: 4 of 8 arrived"])
        # One sender, named in any case.
        only = h.check("--from", "PC-ALPHA", log)
        self.assertEqual(only.returncode, 0)
        self.assertNotIn(b"pc-bravo", only.stdout)

    def test_a_forged_run_stamped_ahead_never_hides_a_real_one(self):
        """A complete run forged under a real machine's name, stamped in
        2099 (31/12/99), is set apart and told; the real run, 7 of 8, is
        the one reported, and so is its exit status. Older runs left out
        of the report are counted, and --all shows them."""
        log = self.write("log", run_lines(time_of_day="03:55:00") + run_lines(severities=[0, 1, 2, 3, 4, 6, 7])
                         + run_lines(date="31/12/99"))
        self.assertChecked(h.check(log), 1,
                           report("pc-alpha", "2026-12-13 04:05:06.000", 7,
                                  {s: f"{log}:{9 + s - (s > 5)}" for s in range(8) if s != 5})
                           + "  and 8 lines of older runs, not shown: --all shows every run\n"
                           + "pc-alpha: 8 messages stamped more than 26 hours ahead of this machine's clock, the "
                             "newest 2099-12-31 04:05:06.007, set apart: a clock that is wrong, or messages forged\n")
        every = h.check("--all", log)
        self.assertEqual(re.findall(rb"^\S+ at .*$", every.stdout, re.M),
                         [b"pc-alpha at 2026-12-13 03:55:00.000: 8 of 8 arrived",
                          b"pc-alpha at 2026-12-13 04:05:06.000: 7 of 8 arrived"])

    def test_reads_compressed_files_and_names_a_damaged_one(self):
        whole = gzip.compress(b"ordinary\n" * 1000 + run_lines())
        # Two members, as concatenated rotations make.
        two = self.write("two.gz", gzip.compress(run_lines(severities=range(4))) + gzip.compress(run_lines(severities=range(4, 8))))
        self.assertChecked(h.check(two), 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                   {s: f"{two}:{s + 1}" for s in range(8)}))
        # Cut short, as a file still being written is: what came before the
        # cut is reported, with a note, and nothing is wrong. (Between the
        # two parts, bytes that do not compress, so that the cut falls after
        # the first part's.)
        noise = random.Random(514).randbytes(100000).replace(b"\n", b" ")
        cut = self.write("cut.gz", gzip.compress(run_lines(severities=range(6)) + noise + b"\n"
                                                 + run_lines(severities=range(6, 8)))[:-2000])
        result = h.check(cut, self.write("other", run_lines("pc-bravo")))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"pc-alpha at 2026-12-13 04:05:06.000: 6 of 8 arrived\n", result.stdout)
        self.assertIn(b"pc-bravo at 2026-12-13 04:05:06.000: 8 of 8 arrived\n", result.stdout)
        self.assertRegex(result.stderr, rb"\Asyslogtest-check: note: '" + re.escape(cut.encode())
                         + rb"' ends inside its compressed data, as a file still being written does: "
                           rb"read as far as it goes\r?\n\Z")
        # Where its writer flushed it: all eight, status 0, the note.
        flushed = zlib.compressobj(wbits=31)
        flushing = self.write("flushed.gz", flushed.compress(run_lines()) + flushed.flush(zlib.Z_SYNC_FLUSH))
        result = h.check(flushing)
        self.assertEqual((result.returncode, result.stdout.count(b" arrived ")), (0, 8), result)
        self.assertIn(b"note: ", result.stderr)
        with open(flushing, "rb") as f:
            result = h.check("-", input=f.read())
        self.assertEqual((result.returncode, result.stdout.count(b" arrived ")), (0, 8), result)
        self.assertRegex(result.stderr, rb"\Asyslogtest-check: note: '\(standard input\)' ends inside")
        corrupt = bytearray(whole)
        corrupt[len(corrupt) // 2] ^= 0xFF
        result = h.check(self.write("corrupt.gz", bytes(corrupt)))
        self.assertEqual(result.returncode, 2)
        self.assertRegex(result.stderr, rb"\Asyslogtest-check: '.*corrupt\.gz' is damaged: .+; what came before was read\r?\n\Z")

    def test_reads_xz_bzip2_and_zstd_as_gzip_is_known_by_their_first_bytes(self):
        """Two streams one after the other, as rotations concatenate them;
        cut short, read as far as it goes with a note; corrupt, named as
        damaged. The Windows program reads gzip only: it names each other
        file as not read, status 2, never passing over it."""
        compressors = {"xz": lzma.compress, "bzip2": bz2.compress,
                       "zstd": lambda data: subprocess.run(["zstd", "-q", "-c"], input=data, capture_output=True,
                                                           check=True).stdout}
        for name, compress in compressors.items():
            with self.subTest(format=name):
                two = self.write(f"rotated-{name}", compress(run_lines(severities=range(4)))
                                 + compress(run_lines(severities=range(4, 8))))
                whole = compress(b"ordinary\n" * 1000 + run_lines("pc-bravo"))
                cut = self.write(f"cut-{name}", whole[:len(whole) // 2])
                corrupt = bytearray(whole)
                corrupt[len(corrupt) * 2 // 3] ^= 0xFF
                corrupt = self.write(f"corrupt-{name}", bytes(corrupt))
                if h.WINE:
                    for path in (two, cut, corrupt):
                        result = h.check(path)
                        self.assertEqual(result.returncode, 2)
                        self.assertEqual(result.stderr.decode(),
                                         f"syslogtest-check: cannot read '{path}': it is compressed with {name}, "
                                         "which this build of syslogtest-check does not read\n")
                    continue
                self.assertChecked(h.check(two), 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                           {s: f"{two}:{s + 1}" for s in range(8)}))
                result = h.check(cut)
                self.assertEqual((result.returncode, result.stderr.decode()),
                                 (1, f"syslogtest-check: note: '{cut}' ends inside its compressed data, as a file "
                                     "still being written does: read as far as it goes\n"))
                result = h.check(corrupt)
                self.assertEqual(result.returncode, 2)
                self.assertRegex(result.stderr.decode(), f"\\Asyslogtest-check: '{re.escape(corrupt)}' is damaged: "
                                                         ".+; what came before was read\n\\Z")

    @unittest.skipIf(h.threads_fail_under_emulator(), "the emulator cannot start the second thread a large file is read on")
    def test_names_the_lines_of_a_large_file_as_those_of_a_small_one(self):
        """A large file is read in chunks, two at a time: a message at each
        kind of cut is found on its line, once."""
        data, lines_of = large_log(range(5, 8))
        log = self.write("large", data)
        self.assertChecked(h.check(log), 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                   {s: f"{log}:{lines_of[s]}" for s in range(8)}))
        # Two runs, the second a second later: every line is read once, and counted.
        twice = self.write("twice", data + data.replace(b"04:05:06.0", b"04:05:07.0"))
        lines = data.count(b"\n")
        result = h.check("--all", twice)
        self.assertEqual(result.returncode, 0)
        rows = result.stdout.decode().splitlines()
        self.assertEqual([row.split()[-1] for row in rows if "arrived " in row],
                         [f"{twice}:{lines_of[s] + run * lines}" for run in (0, 1) for s in range(8)])

    def test_reads_any_bytes_and_any_line_length(self):
        # A binary file: nothing found, nothing wrong.
        binary = self.write("binary", bytes(range(256)) * 4096 + b"Facility=0\0" * 100)
        self.assertChecked(h.check(binary), 1,
                           f"No message of syslogtest was found in 1 file, 1.0 MB: {binary}\n")
        # A line of 10 MB ending in the first message, and the rest after it.
        long_line = self.write("long", b"x" * 10_000_000 + run_lines(severities=[0]) + run_lines(severities=range(1, 8)))
        self.assertChecked(h.check(long_line), 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                         {s: f"{long_line}:{s + 1}" for s in range(8)}))

    @unittest.skipIf(h.threads_fail_under_emulator(), "the emulator cannot start the second thread a large file is read on")
    def test_reads_long_lines_of_near_messages_in_time_linear_in_their_size(self):
        """Lines of 1 MiB, each a run of pieces that end as a message does
        but lack what comes before its name, its header or its
        classification, so that a search back from each would reach the
        line's start: four such lines take no longer than ten times four
        MiB of a run's own lines, with room for a slow machine. A search
        that is not bounded takes seconds for each line."""
        pieces = [b"x at 13/12/26 04:05:06.000 severity=0, Facility=0 ",
                  b"SYSLOG test message x at 13/12/26 04:05:06.000 severity=0, Facility=0 ",
                  b"kern.emerg SYSLOG test message pc-alpha at 13/12/26 04:05:06.000 severity=0, Facility=0 "]
        ordinary = self.write("ordinary", run_lines() * (4 * 1024 * 1024 // len(run_lines())))

        def seconds(path):
            started = time.monotonic()
            h.check(path, timeout=120)
            return time.monotonic() - started
        floor = seconds(ordinary)
        for piece in pieces:
            with self.subTest(piece=piece[:24]):
                line = piece * (1024 * 1024 // len(piece)) + b"\n"
                self.assertLess(seconds(self.write("long", line * 4)), 10 * floor + 1.0)

    def test_shows_hostile_names_and_file_names_escaped(self):
        """A sender's name and a file's name are written by others: each
        class of what a terminal may act on is shown escaped, in the
        report and in the tool's own lines; printable UTF-8 as it is."""
        hostile = [(b"evil\x1b[2Jx", "evil?[2Jx"), (b"c1\x9b" b"31m", "c1\\x9b31m"), (b"u\xc2\x9b" b"31m", "u\\u009b31m"),
                   (b"\xe2\x80\xaeab", "\\u202eab"), (b"zw\xe2\x80\x8bj", "zw\\u200bj"),
                   (b"m\xc3\xbcller", "m\u00fcller")]
        for name, shown in hostile:
            with self.subTest(name=name):
                log = self.write("log", run_lines(sender="X").replace(b" X ", b" " + name + b" "))
                result = h.check(log)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.decode().splitlines()[0], f"{shown} at 2026-12-13 04:05:06.000: 8 of 8 arrived")
                self.assertEqual(result.stderr, b"")
        if h.WINE:
            return  # Windows names no file with control characters
        for name, shown in hostile:
            with self.subTest(file=name):
                folder = self.path("files")
                os.makedirs(folder, exist_ok=True)
                path = os.path.join(os.fsencode(folder), b"syslog" + name)
                with open(path, "wb") as f:
                    f.write(run_lines())
                result = h.check(folder)
                rows = result.stdout.decode().splitlines()[1:]
                self.assertEqual(rows[0], f"  0 emerg    {'arrived':<16} {folder}/syslog{shown}:1")
                os.unlink(path)
                # And in the tool's own line about a file it could not read whole.
                with open(path + b".gz", "wb") as f:
                    f.write(b"\x1f\x8b\x08\x00" + b"\xff" * 64)
                result = h.check(path + b".gz")
                self.assertRegex(result.stderr.decode(), f"\\Asyslogtest-check: '{re.escape(folder)}/syslog"
                                 f"{re.escape(shown)}\\.gz' is damaged: ")
                os.unlink(path + b".gz")

    def test_keeps_its_memory_bounded_whatever_floods_it(self):
        """Floods that anyone who can send a datagram can file: 300,000
        machines' names, one message each, and one machine's 500,000
        stamps within nine minutes. The check tells 100,000 machines apart
        and says that the rest were not kept (status 2), and keeps of each
        machine its newest run and the message before it: its peak memory
        stays under 64 MiB. So does the most it keeps, 100,000 machines'
        runs with the message before each, also with an expect list naming
        them all."""
        if h.WINE or h.EMULATOR or h.sanitized():
            self.skipTest("an emulator's, Wine's or a sanitizer's own memory is not the check's")
        names = self.path("names")
        with open(names, "wb") as f:
            for i in range(300_000):
                f.write(b"SYSLOG test message m%06d at 13/12/26 04:05:06.000 severity=0, Facility=0\n" % i)
        stamps = self.path("stamps")
        with open(stamps, "wb") as f:
            for i in range(500_000):
                f.write(b"SYSLOG test message flood at 13/12/26 04:%02d:%02d.%03d severity=%d, Facility=0\n"
                        % (i // 60_000, i // 1000 % 60, i % 1000, i % 8))
        runs = self.path("runs")
        expected = self.path("expected")
        with open(expected, "wb") as f:
            f.write(b"".join(b"M%06d\r\n" % i for i in range(100_000)))  # lines across its read blocks
        with open(runs, "wb") as f:
            for i in range(100_000):
                f.write(b"SYSLOG test message m%06d at 13/12/26 04:04:59.999 severity=7, Facility=0\n" % i)
                for severity in range(8):
                    f.write(b"SYSLOG test message m%06d at 13/12/26 04:05:06.%03d severity=%d, Facility=0\n"
                            % (i, severity, severity))
        for args, status, stderr in [
            ([names], 2, "syslogtest-check: messages came from more than 100000 machines: the 200000 lines of "
                         "those met after the first 100000 were not kept, and are not reported\n"),
            ([stamps], 0, ""),
            ([runs], 0, ""),
            (["--expect", expected, runs], 0, "")]:
            with self.subTest(flood=" ".join(os.path.basename(arg) for arg in args)):
                started = time.monotonic()
                result = subprocess.run(["/usr/bin/time", "-f", "%M", *h.check_command(*args)], capture_output=True,
                                        timeout=120, env={"PATH": os.environ["PATH"]})
                self.assertEqual(result.returncode, status, result.stderr[-300:])
                *told, peak = result.stderr.decode().splitlines()
                self.assertEqual("".join(line + "\n" for line in told if "exited with" not in line), stderr)
                self.assertLess(int(peak), 64 * 1024, f"peak RSS {peak} KiB")
                self.assertLess(time.monotonic() - started, 60)

    def test_pins_what_users_rely_on(self):
        """Behaviours each a user relies on, each broken once to see this
        fail: (sent as ...) where only the severity differs; --all keeps a
        run long before the newest; a message across the boundary of two
        pieces of a line longer than the read buffer; a gzip file larger
        than the inflater's buffer, and zero bytes after its last member;
        a folder's files read in the order of their names; a link named as
        an argument leads to its folder."""
        level = SEVERITIES
        alert = self.write("alert", b"".join(
            b"Dec 13 04:05:06 host kern.alert: " + line for line in run_lines(front="").splitlines(True)))
        result = h.check(alert)
        rows = result.stdout.decode().splitlines()[1:]
        for s in range(8):
            shown = f"{alert}:{s + 1} kern.alert" + ("" if s == 1 else f" (sent as kern.{level[s]})")
            self.assertEqual(rows[s], f"  {s} {level[s]:<8} {'arrived':<16} {shown}")

        apart = self.write("apart", run_lines(time_of_day="03:05:06") + run_lines(time_of_day="04:05:06"))
        self.assertEqual(re.findall(rb"^\S+ at .*$", h.check("--all", apart).stdout, re.M),
                         [b"pc-alpha at 2026-12-13 03:05:06.000: 8 of 8 arrived",
                          b"pc-alpha at 2026-12-13 04:05:06.000: 8 of 8 arrived"])

        # The first message of a line of 3 MiB straddles the end of the
        # first 1 MiB piece; the rest of the run follows on lines of their own.
        first = run_lines(severities=[0]).rstrip(b"\n")
        straddling = b"x" * ((1 << 20) - len(first) // 2) + first + b" " + b"y" * (2 << 20) + b"\n"
        long_line = self.write("long-line", straddling + run_lines(severities=range(1, 8)))
        self.assertChecked(h.check(long_line), 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                         {s: f"{long_line}:{s + 1}" for s in range(8)}))

        noise = bytes(random.Random(7).getrandbits(8) for _ in range(1 << 20)).replace(b"\n", b" ")
        big = self.write("big.gz", gzip.compress(noise * 3 + b"\n" + run_lines()) + b"\0" * 4096)
        self.assertChecked(h.check(big), 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                   {s: f"{big}:{s + 2}" for s in range(8)}))

        ordered = self.path("ordered")
        for name in ("c.log", "a.log", "d.log", "b.log"):  # made out of order
            self.write(f"ordered/{name}", run_lines(severities=[0]))
        self.write("ordered/rest", run_lines(severities=range(1, 8)))
        os.symlink(ordered, self.path("link-to-ordered"))
        for named in (ordered, self.path("link-to-ordered")):
            with self.subTest(named=named):
                rows = h.check(named).stdout.decode().splitlines()
                where = "; ".join(f"{SEPARATOR.join([named, n])}:1" for n in ("a.log", "b.log", "c.log", "d.log"))
                self.assertEqual(rows[1], f"  0 emerg    {'arrived':<16} {where}")

    @unittest.skipIf(h.WINE, "Windows names no devices so, and sets no descriptor limit of this kind")
    def test_reads_many_files_with_few_descriptors_and_refuses_a_device(self):
        """Without --wait each file is closed once read, so a folder of more
        files than the descriptors allowed is read whole; a device named is
        refused at once."""
        import resource
        for i in range(100):
            self.write(f"many/file-{i:03}", b"an ordinary line\n")
        log = self.write("many/syslog", run_lines())
        result = subprocess.run(h.check_command(self.path("many")), capture_output=True, timeout=30,
                                env={"PATH": os.environ["PATH"]},
                                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (24, 24)))
        self.assertChecked(result, 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                             {s: f"{log}:{s + 1}" for s in range(8)}))
        for device in ("/dev/zero", "/dev/null"):
            with self.subTest(device=device):
                result = h.check(device, timeout=10)
                self.assertEqual((result.returncode, result.stderr),
                                 (2, b"syslogtest-check: cannot read '%s': it is not a regular file\n" % device.encode()))

    @unittest.skipIf(h.WINE, "Wine runs as the user who owns its prefix")
    def test_names_a_folder_it_cannot_list(self):
        secret = self.path("logs", "secret")
        os.makedirs(secret)
        os.chmod(secret, 0o700)
        log = self.write("logs/syslog", run_lines())
        result = self.as_nobody(self.path("logs"))
        self.assertChecked(result, 2, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                             {s: f"{log}:{s + 1}" for s in range(8)}),
                           f"syslogtest-check: cannot read '{secret}': Permission denied\n".encode())

    def test_reads_standard_input(self):
        result = h.check("-", input=b"noise\n" + run_lines())
        self.assertChecked(result, 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                             {s: f"(standard input):{s + 2}" for s in range(8)}))

    def test_reads_every_regular_file_below_a_folder_and_follows_no_link(self):
        logs = self.path("logs")
        self.write("logs/remote/a.log", run_lines(severities=range(4)))
        self.write("logs/remote/b.log", run_lines(severities=range(4, 8)))
        self.write("elsewhere/c.log", run_lines("pc-bravo"))
        os.symlink(logs, self.path("logs", "loop"))
        if not h.WINE:  # Wine shows a link as what it leads to, as no Windows link is made so
            os.symlink(self.path("elsewhere"), self.path("logs", "link-to-a-folder"))
            os.symlink(self.path("elsewhere", "c.log"), self.path("logs", "link-to-a-file"))
        a, b = (SEPARATOR.join([logs, "remote", name]) for name in ("a.log", "b.log"))
        self.assertChecked(h.check(logs), 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                    {s: f"{a}:{s + 1}" if s < 4 else f"{b}:{s - 3}" for s in range(8)}))

    @unittest.skipIf(h.WINE, "Windows has no such file systems")
    def test_refuses_what_shows_the_systems_state_and_does_not_enter_it(self):
        """proc, sysfs and the like may never end or wait for the kernel:
        named, they are refused with the reason; below a folder named, they
        are not entered, and the rest is read."""
        view = "it shows the system's state, not stored files (proc, sysfs and the like)"
        for named in ("/proc/self", "/proc/self/status", "/sys/kernel"):
            with self.subTest(named=named):
                result = h.check(named, timeout=10)
                self.assertEqual((result.returncode, result.stderr.decode()),
                                 (2, f"syslogtest-check: cannot read '{named}': {view}\n"))
        log = self.write("logs/syslog", run_lines())
        os.makedirs(self.path("logs", "proc"))
        result = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount -t proc proc "$0/proc" && exec "$@"', self.path("logs"),
             *h.check_command(self.path("logs"))],
            capture_output=True, timeout=30, env={"PATH": os.environ["PATH"]})
        self.assertChecked(result, 0, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                             {s: f"{log}:{s + 1}" for s in range(8)}))

    @unittest.skipIf(h.WINE or h.EMULATOR or not shutil.which("strace"),
                     "strace holds the tool's own calls only where it runs natively")
    def test_reads_nothing_put_in_the_place_of_what_it_listed(self):
        """strace holds the opening of a listed entry for three seconds,
        while another user of the folder swaps it: a file for a fifo whose
        writer never writes, a subfolder for a link to a folder only root
        may enter. The check neither waits for good nor reads what the
        link leads to: it names the entry, and reads the rest."""
        secret = self.write("secret/x.log", run_lines("secret-host"))
        os.chmod(os.path.dirname(secret), 0o700)
        log = self.write("logs/syslog", run_lines())
        for swapped in ("logs/a.log", "logs/sub"):
            with self.subTest(swapped=swapped):
                if swapped == "logs/a.log":
                    self.write(swapped, run_lines("pc-bravo"))
                else:
                    self.write("logs/sub/x.log", run_lines("pc-bravo"))
                target = self.path(swapped)
                check = subprocess.Popen(
                    ["strace", "-qq", "-o", os.devnull, "-P", target, "-e", "trace=openat",
                     "-e", "inject=openat:delay_enter=3000000:when=1", *h.check_command(self.path("logs"))],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                    env={"PATH": os.environ["PATH"], "ASAN_OPTIONS": "detect_leaks=0"})  # LeakSanitizer: not under strace
                time.sleep(1.0)
                os.rename(target, target + ".old")
                writer = None
                if swapped == "logs/a.log":
                    os.mkfifo(target)
                    writer = os.open(target, os.O_RDWR)  # holds the fifo open, writing nothing
                else:
                    os.symlink(os.path.dirname(secret), target)
                try:
                    stdout, stderr = check.communicate(timeout=30)
                finally:
                    if writer is not None:
                        os.close(writer)
                reason = "it is not a regular file" if swapped == "logs/a.log" else "Not a directory"
                self.assertEqual((check.returncode, stderr.decode()),
                                 (2, f"syslogtest-check: cannot read '{target}': {reason}\n"))
                self.assertNotIn(b"secret-host", stdout)
                self.assertNotIn(b"pc-bravo", stdout)
                self.assertIn(f"{log}:1".encode(), stdout)
                os.unlink(target)
                shutil.rmtree(target + ".old") if os.path.isdir(target + ".old") else os.unlink(target + ".old")

    def as_nobody(self, *args, timeout=h.RUN_TIMEOUT):
        """The check run as nobody, from a copy of it in the test's own
        folder: the build folder may lie below one that only root enters,
        such as root's home."""
        tool = shutil.copy2(h.CHECK, self.path("syslogtest-check"))
        os.chmod(self.folder, 0o755)
        command = [*h.EMULATOR, tool, *args]
        return subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command],
                              capture_output=True, timeout=timeout, env={"PATH": os.environ["PATH"]})

    @unittest.skipIf(h.WINE, "Wine runs as the user who owns its prefix")
    def test_names_an_unreadable_file_once_however_long_it_waits(self):
        """While waiting, a file that cannot be read is told once, not at
        every look, and counted once."""
        unreadable = [self.write(f"logs/secret-{i}", b"x\n") for i in range(5)]
        for path in unreadable:
            os.chmod(path, 0o600)
        os.chmod(self.path("logs"), 0o755)
        result = self.as_nobody("--wait", "2", self.path("logs"), timeout=30)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(sorted(result.stderr.decode().splitlines()),
                         [f"syslogtest-check: cannot read '{path}': Permission denied" for path in unreadable])
        self.assertEqual(result.stdout.decode(), "No message of syslogtest was filed in the 2 seconds waited, "
                                                 f"in 5 files, 0 bytes: {self.path('logs')}\n")

    def test_closes_each_damaged_file_at_once(self):
        """Damaged gzip files, more than the descriptors the check may
        hold, come before the real log: each is named, the log is read."""
        import resource
        for i in range(40):
            self.write(f"logs/rotated-{i:02}.gz", b"\x1f\x8b\x08\x00" + b"\xff" * 32)
        self.write("logs/syslog", run_lines())
        log = SEPARATOR.join([self.path("logs"), "syslog"])
        for args in ([], ["--wait", "1"]):
            with self.subTest(args=args):
                result = subprocess.run(h.check_command(*args, self.path("logs")), capture_output=True,
                                        timeout=30, env={"PATH": os.environ["PATH"], **h.wine_environment()},
                                        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (24, 24)))
                stderr = h.lines_of(result.stderr).decode().splitlines()
                self.assertEqual(len(stderr), 40, stderr)
                self.assertTrue(all(" is damaged: " in line for line in stderr), stderr)
                # While waiting only what is filed meanwhile counts, so none here.
                expected = (report("pc-alpha", "2026-12-13 04:05:06.000", 8, {s: f"{log}:{s + 1}" for s in range(8)})
                            if not args else "No message of syslogtest was filed in the 1 seconds waited, in 41 files")
                self.assertEqual(result.returncode, 2)
                self.assertTrue(h.lines_of(result.stdout).decode().startswith(expected), result.stdout)

    @unittest.skipIf(h.WINE, "Wine runs as the user who owns its prefix")
    def test_names_what_it_cannot_read_and_reports_the_rest(self):
        os.chmod(self.folder, 0o755)
        secret = self.write("secret", run_lines("pc-bravo"))
        os.chmod(secret, 0o600)
        readable = self.write("readable", run_lines())
        missing = self.path("missing")
        result = self.as_nobody(secret, readable, missing)
        self.assertChecked(result, 2, report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                             {s: f"{readable}:{s + 1}" for s in range(8)}),
                           f"syslogtest-check: cannot read '{secret}': Permission denied\n"
                           f"syslogtest-check: cannot read '{missing}': No such file or directory\n".encode())

    @unittest.skipIf(h.WINE or h.EMULATOR or not shutil.which("strace"),
                     "strace fails the tool's own calls only where it runs natively")
    def test_reports_each_failure_of_the_system_and_what_was_read_before_it(self):
        """A read of a file, its opening, or the writing of the report
        failing: status 2 and one line naming the reason, never a signal,
        and what was read before the failure still reported."""
        log = self.write("log", run_lines() + b"x" * 3_000_000 + b"\n")
        complete = report("pc-alpha", "2026-12-13 04:05:06.000", 8, {s: f"{log}:{s + 1}" for s in range(8)})
        for name, injection, stdout, problem in [
            ("the first read", ["-P", log, "-e", "inject=read:error=EIO:when=1"],
             f"No message of syslogtest was found in 1 file, 0 bytes: {log}\n",
             f"cannot read '{log}': Input/output error"),
            ("a later read", ["-P", log, "-e", "inject=read:error=EIO:when=3"], complete,
             f"cannot read '{log}': Input/output error"),
            ("the open", ["-P", log, "-e", "inject=openat:error=EACCES"],
             f"No message of syslogtest was found in 1 file, 0 bytes: {log}\n",
             f"cannot read '{log}': Permission denied"),
            # The report's own write, to the file that is standard output: the
            # sanitizers' runtime makes writes of its own.
            ("the report", ["-P", self.path("report"), "-e", "inject=write:error=ENOSPC:when=1"], "",
             "cannot write the report: No space left on device"),
        ]:
            with self.subTest(failing=name), open(self.path("report"), "w+b") as out:
                # LeakSanitizer cannot work under strace.
                result = subprocess.run(["strace", "-qq", "-o", os.devnull, "-e", "trace=all", *injection, "--",
                                         *h.check_command(log)], stdout=out, stderr=subprocess.PIPE,
                                        timeout=h.RUN_TIMEOUT, env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
                out.seek(0)
                result.stdout = out.read()
                self.assertChecked(result, 2, stdout, f"syslogtest-check: {problem}\n".encode())
        # A reader that went away: a failed write, not the end of the process.
        reader, writer = os.pipe()
        os.close(reader)
        result = subprocess.run(h.check_command(log), stdout=writer, stderr=subprocess.PIPE, timeout=h.RUN_TIMEOUT)
        os.close(writer)
        self.assertEqual((result.returncode, result.stderr), (2, b"syslogtest-check: cannot write the report: Broken pipe\n"))

    @unittest.skipIf(h.WINE or h.EMULATOR or not shutil.which("strace"),
                     "strace fails the tool's own calls only where it runs natively")
    def test_reads_a_large_file_whole_without_a_second_thread_and_names_a_failed_chunk(self):
        """No thread to be had: the chunks are read one after the other, all
        the same. A chunk's read failing: status 2, the reason named."""
        data, lines_of = large_log(range(5, 8))
        log = self.write("large", data)
        complete = report("pc-alpha", "2026-12-13 04:05:06.000", 8, {s: f"{log}:{lines_of[s]}" for s in range(8)})
        for name, injection, status, stdout, stderr in [
            ("no thread", ["-e", "inject=clone3,clone:error=EAGAIN"], 0, complete, b""),
            ("every read of a chunk", ["-P", log, "-e", "inject=pread64:error=EIO:when=2+"], 2,
             f"No message of syslogtest was found in 1 file, 0 bytes: {log}\n",
             f"syslogtest-check: cannot read '{log}': Input/output error\n".encode()),
        ]:
            with self.subTest(failing=name):
                result = subprocess.run(["strace", "-f", "-qq", "-o", os.devnull, "-e", "trace=all", *injection,
                                         "--", *h.check_command(log)], capture_output=True, timeout=h.RUN_TIMEOUT,
                                        env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
                self.assertChecked(result, status, stdout, stderr)

    @unittest.skipIf(h.WINE, "Wine's console stands between a Windows program and a terminal")
    def test_shows_how_the_reading_goes_on_a_terminal_only(self):
        """A line on standard error once reading takes more than a moment,
        taken away before the report; none where standard error is not a
        terminal (every other test)."""
        terminal, tool_side = pty.openpty()
        reader, writer = os.pipe()
        process = subprocess.Popen(h.check_command("-"), stdin=reader, stdout=subprocess.PIPE, stderr=tool_side,
                                   env={"PATH": os.environ["PATH"], "LC_ALL": "C"})
        os.close(reader)
        os.close(tool_side)
        os.write(writer, run_lines())
        time.sleep(1.5)  # more than a moment's reading
        os.write(writer, b"the last line\n")
        os.close(writer)
        stdout, _ = process.communicate(timeout=h.RUN_TIMEOUT)
        shown = b""
        try:
            while chunk := os.read(terminal, 4096):
                shown += chunk
        except OSError:  # the tool's side is closed
            pass
        os.close(terminal)
        self.assertEqual(process.returncode, 0)
        self.assertTrue(stdout.startswith(b"pc-alpha at "), stdout)
        self.assertRegex(shown, rb"\A\rreading: 0 of 1 files, \d+ bytes\r +\r\Z")

    def test_says_how_it_is_used(self):
        log = self.write("log", run_lines())
        for args, problem in [((), "name the files or folders to read, or - for standard input"),
                              (("--wait", "0", log), "--wait needs a number of seconds from 1 to 86400"),
                              (("--wait", "soon", log), "--wait needs a number of seconds from 1 to 86400"),
                              (("--from",), "--from needs the name of a machine"),
                              (("--tail", log), "unknown option '--tail'")]:
            with self.subTest(args=args):
                result = h.check(*args)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertRegex(result.stderr, rb"\Asyslogtest-check: " + re.escape(problem.encode())
                                 + rb"\r?\nusage: syslogtest-check \[--all\] \[--from NAME\] \[--wait SECONDS\] "
                                 rb"\[--expect FILE\] \[--json\]\r?\n +FILE\|FOLDER\|-\.\.\.\r?\n\Z")
        helped = h.check("--help")
        self.assertEqual((helped.returncode, helped.stderr), (0, b""))
        self.assertIn(b"Exit status: 0 when every run reported (every machine expected) has all eight", helped.stdout)


SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
HEADER = re.compile(r"^(?P<sender>\S+) at (?P<date>\d{4})-(?P<month>\d\d)-(?P<day>\d\d) (?P<time>\d\d:\d\d:\d\d)\."
                    r"(?P<ms>\d{3}): (?P<arrived>\d) of 8 arrived$")
ROW = re.compile(r"^  (?P<severity>\d) \w+ +(?:missing|arrived(?: \d+ times)? +(?P<places>.*))$")
PLACE = re.compile(r"^(?P<path>.+?):(?P<lines>[\d,]+)(?: (?P<shown>\S+)(?: \(sent as \S+\))?)?$")


def document_examples(name):
    """The reports a document shows, each as its lines, and the folder it
    was read from where the document gives the command."""
    with open(os.path.join(SOURCE_ROOT, name), encoding="utf-8") as f:
        lines = [line.replace("\\-", "-").rstrip() for line in f]
    examples = []
    for at, line in enumerate(lines):
        indent = len(line) - len(line.lstrip())
        if HEADER.match(line.strip()):
            command = lines[at - 1].strip() if at > 0 else ""
            folder = command.split()[-1] if "syslogtest-check" in command else None
            examples.append(([line[indent:]] + [row[indent:] for row in lines[at + 1:at + 9]], folder))
    return examples


def json_schema_keys():
    """The keys of the --json objects at each level, as the manual page's
    schema gives them: the machine's, a severity's, a filing's."""
    with open(os.path.join(SOURCE_ROOT, "docs", "syslogtest-check.1.in")) as f:
        page = f.read().replace("\\-", "-")
    block = page[page.index(".SH JSON OUTPUT"):]
    block = block[:block.index(".SH", 1)]
    levels = re.findall(r"^Keys of (?:a machine|a severity|a filing): (.*)\.$", block, re.M)
    return [set(level.split(", ")) for level in levels]


class FleetTest(unittest.TestCase):
    """--expect and --json: the machines that should report, each complete,
    incomplete, silent or not expected, in a report of many and as JSON."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="syslogtest-fleet-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.log = os.path.join(self.folder, "log")
        with open(self.log, "wb") as f:
            f.write(run_lines("pc-1") + run_lines("PC-2", severities=[0, 1, 2, 3, 4, 6, 7]) + run_lines("stray")
                    + run_lines("pc-4", time_of_day="03:00:00") + run_lines("pc-4", severities=range(7)))

    def expect(self, text):
        path = os.path.join(self.folder, f"expect-{len(os.listdir(self.folder))}")
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def test_reports_each_expected_machine_and_sums_them_up(self):
        """Comments, blank lines, blanks and a carriage return around a
        name, letter case, a name twice (one found, one silent): five
        machines, one summary."""
        expect = self.expect("# the inventory\npc-1\n\n  pc-2\r\npc-3\nPC-1\npc-4\nPc-3\n")
        result = h.check("--expect", expect, self.log)
        self.assertEqual((result.returncode, result.stderr), (1, b""))
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[0], "PC-2 at 2026-12-13 04:05:06.000: 7 of 8 arrived")
        self.assertEqual(lines[6], "  5 notice   missing")
        self.assertEqual(lines[9:], [
            "pc-1 at 2026-12-13 04:05:06.000: 8 of 8 arrived",
            "pc-4 at 2026-12-13 04:05:06.000: 7 of 8 arrived",
            *[f"  {s} {SEVERITIES[s]:<8} " + (f"{'arrived':<16} {self.log}:{32 + s}" if s < 7 else "missing")
              for s in range(8)],
            "  and 8 lines of older runs, not shown: --all shows every run",
            "stray at 2026-12-13 04:05:06.000: 8 of 8 arrived, not expected",
            "pc-3: silent, no run of it was found",
            "5 machines: 1 complete, 2 incomplete, 1 silent, 1 not expected"])

    @unittest.skipIf(h.threads_fail_under_emulator(), "the emulator cannot start the second thread a report of many is made on")
    def test_a_report_of_thousands_of_machines_keeps_each_once_in_order(self):
        """Past the blocks a report of many is made in, and the length of a
        list whose machines are looked up on two threads: every machine in
        the order of its name, once, its rows after it, the sum last; the
        same as JSON."""
        names = [f"m{i:05d}" for i in range(5000)]
        fleet = os.path.join(self.folder, "fleet")
        with open(fleet, "wb") as f:
            f.write(b"".join(run_lines(name, severities=[s for s in range(8) if s != 3 or i % 7])
                             for i, name in enumerate(names)))
        expect = self.expect("".join(name + "\n" for name in names) + "silent-1\nsilent-2\n")
        result = h.check("--expect", expect, fleet)
        self.assertEqual((result.returncode, result.stderr), (1, b""))
        lines = result.stdout.decode().splitlines()
        self.assertEqual([line for line in lines if not line.startswith("  ")], [
            *[f"{name} at 2026-12-13 04:05:06.000: {7 if i % 7 == 0 else 8} of 8 arrived"
              for i, name in enumerate(names)],
            "silent-1: silent, no run of it was found", "silent-2: silent, no run of it was found",
            "5002 machines: 4285 complete, 715 incomplete, 2 silent"])
        self.assertEqual(lines.count(f"  3 {SEVERITIES[3]:<8} missing"), 715)
        self.assertEqual(len(lines), 5003 + 8 * 715)
        result = h.check("--json", "--expect", expect, fleet)
        self.assertEqual((result.returncode, result.stderr), (1, b""))
        self.assertEqual([(r["name"], r["status"]) for r in map(json.loads, result.stdout.decode().splitlines())],
                         [(name, "incomplete" if i % 7 == 0 else "complete") for i, name in enumerate(names)]
                         + [("silent-1", "silent"), ("silent-2", "silent")])

    def test_exit_status_and_the_forms_of_one_machine(self):
        cases = [
            # every expected machine complete, one not expected: 0
            (["--expect", self.expect("pc-1\n")], 0, "4 machines: 1 complete, 0 incomplete, 0 silent, 3 not expected"),
            # no list: every machine found counts
            ([], 1, "4 machines: 2 complete, 2 incomplete, 0 silent"),
            # each run reported, each machine counted once, as its newest run has it
            (["--all"], 1, "4 machines: 2 complete, 2 incomplete, 0 silent"),
            (["--all", "--expect", self.expect("pc-1\n")], 0,
             "4 machines: 1 complete, 0 incomplete, 0 silent, 3 not expected"),
            # one machine: the report of today
            (["--expect", self.expect("pc-1\n"), "--from", "pc-1"], 0, "  7 debug    arrived          %s:8" % self.log),
            (["--expect", self.expect("pc-1\npc-3\n"), "--from", "PC-3"], 1,
             f"No message of syslogtest from pc-3 was found in 1 file, 3.4 kB: {self.log}"),
            # an empty list expects nothing: none found complete
            (["--expect", self.expect("# nobody\n")], 1, "4 machines: 0 complete, 0 incomplete, 0 silent, 4 not expected"),
        ]
        for args, status, last in cases:
            with self.subTest(args=args):
                result = h.check(*args, self.log)
                self.assertEqual((result.returncode, result.stderr), (status, b""), result.stdout)
                self.assertEqual(result.stdout.decode().splitlines()[-1], last)
        missing = os.path.join(self.folder, "no-such-list")
        result = h.check("--expect", missing, self.log)
        self.assertEqual((result.returncode, result.stdout), (2, b""))
        self.assertRegex(result.stderr.decode(), f"\\Asyslogtest-check: cannot read the expect list "
                                                 f"'{re.escape(missing)}': .+\n\\Z")

    def test_waits_for_every_machine_expected(self):
        """While waiting, one machine's complete run does not end the wait:
        every machine listed must send one."""
        expect = self.expect("pc-5\npc-6\n")
        process = subprocess.Popen(h.check_command("--wait", "30", "--expect", expect, self.log),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                   env={"PATH": os.environ["PATH"], **h.wine_environment()})
        self.addCleanup(lambda: process.poll() is None and process.kill())

        def append(sender):
            with open(self.log, "ab") as f:
                f.write(run_lines(sender, millisecond=500))
        for delay, sender in ((0.5, "pc-5"), (2.0, "pc-6")):
            timer = threading.Timer(delay, append, (sender,))
            timer.start()
            self.addCleanup(timer.cancel)
        started = time.monotonic()
        stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
        self.assertGreater(time.monotonic() - started, 1.5)
        self.assertEqual((process.returncode, stderr), (0, b""), stdout)
        self.assertEqual(stdout.decode().splitlines()[-1], "2 machines: 2 complete, 0 incomplete, 0 silent")

    def test_json_gives_one_object_a_machine_as_the_manual_page_says(self):
        machine_keys, severity_keys, filing_keys = json_schema_keys()
        expect = self.expect("pc-1\npc-2\npc-3\npc-4\n")
        for every_run in ([], ["--all"]):
            with self.subTest(every_run=every_run):
                result = h.check("--json", *every_run, "--expect", expect, self.log)
                self.assertEqual((result.returncode, result.stderr), (1, b""))
                records = [json.loads(line) for line in result.stdout.decode().splitlines()]
                statuses = [(r["name"], r["status"]) for r in records]
                pc4 = [("pc-4", "complete")] if every_run else []
                self.assertEqual(statuses, [("PC-2", "incomplete"), ("pc-1", "complete"), *pc4,
                                            ("pc-4", "incomplete"), ("stray", "unexpected"), ("pc-3", "silent")])
                for record in records:
                    self.assertEqual(set(record), machine_keys)
                    self.assertEqual([s["severity"] for s in record["severities"]], list(range(8)))
                    for severity in record["severities"]:
                        self.assertEqual(set(severity), severity_keys)
                        self.assertEqual(severity["arrived"], bool(severity["filings"]))
                        for filing in severity["filings"]:
                            self.assertEqual(set(filing), filing_keys)
                            self.assertEqual(filing["file"], self.log)
                silent = records[-1]
                self.assertEqual((silent["began"], any(s["arrived"] for s in silent["severities"])), (None, False))
                pc2 = records[0]
                self.assertEqual(pc2["began"], "2026-12-13 04:05:06.000")
                self.assertEqual([s["severity"] for s in pc2["severities"] if not s["arrived"]], [5])
                self.assertEqual(pc2["severities"][0]["filings"], [{"file": self.log, "lines": [9], "times": 1,
                                                                   "classification": None, "as_sent": None}])


class DocumentExamplesTest(unittest.TestCase):
    """Every report a document shows is what the tool prints for such
    files: the files are written here, line for line, as the report says
    the collector filed them, and read as the document says."""

    def assertExample(self, report, folder, root, read_as=None):
        """Writes below root the files the report names, as it says the
        collector filed the eight, runs the tool on folder (read_as, where
        the tool must name it otherwise), and compares."""
        header = HEADER.match(report[0])
        stamp = "%s/%s/%s %s" % (header["day"], header["month"], header["date"][2:], header["time"])
        files, arrived = {}, []
        for row in report[1:]:
            match = ROW.match(row)
            self.assertIsNotNone(match, row)
            if not match["places"]:
                continue
            severity = int(match["severity"])
            arrived.append(severity)
            millisecond = int(header["ms"]) + severity - arrived[0]
            for place in match["places"].split("; "):
                where = PLACE.match(place)
                self.assertIsNotNone(where, place)
                shown = where["shown"] or ""
                front = f"{shown}Dec 13 2026 04:05:06: " if shown.startswith("<") else f"{shown} "
                text = (f"{front}SYSLOG test message {header['sender']} at {stamp}.{millisecond:03d} "
                        f"severity={severity}, Facility=0")
                for line in where["lines"].split(","):
                    files.setdefault(where["path"], {})[int(line)] = text
        for path, lines in files.items():
            local = os.path.join(root, re.sub(r"^[A-Z]:", "", path).replace("\\", "/").lstrip("/"))
            os.makedirs(os.path.dirname(local), exist_ok=True)
            with open(local, "w") as f:
                f.write("".join(lines.get(n, "an ordinary line") + "\n" for n in range(1, max(lines) + 1)))
        result = h.check(read_as or folder)
        self.assertEqual((result.returncode, result.stderr), (0 if len(arrived) == 8 else 1, b""))
        output = result.stdout.decode()
        if read_as:
            output = output.replace(read_as, folder)
        self.assertEqual(output.splitlines(), report)

    def test_the_reports_the_documents_show(self):
        if h.WINE:
            self.skipTest("the Linux documents show Linux paths")
        for document in ("README.md", "docs/user-guide.md", "docs/syslogtest-check.1.in"):
            examples = document_examples(document)
            self.assertTrue(examples, document)
            for number, (report, folder) in enumerate(examples):
                with self.subTest(document=document, example=number):
                    self.assertIsNotNone(folder, "no command shown before the report")
                    root = tempfile.mkdtemp(prefix="syslogtest-example-")
                    self.addCleanup(shutil.rmtree, root)
                    self.assertExample(report, folder, root, read_as=root + folder)

    @unittest.skipUnless(h.WINE, "the Windows README shows Windows paths")
    def test_the_report_the_windows_readme_shows(self):
        [(report, folder)] = document_examples("docs/windows/README.txt")
        drive = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        self.addCleanup(shutil.rmtree, os.path.join(drive, folder[3:]), True)
        self.assertExample(report, folder, drive)


# logrotate's ways of rotating: its directives, and the name under which
# what the file held before the rotation then stands.
ROTATIONS = {
    "rename and create": ("create", "syslog.1"),
    "gzip": ("compress", "syslog.1.gz"),
    "xz": ("compress\ncompresscmd /usr/bin/xz\nuncompresscmd /usr/bin/unxz\ncompressext .xz", "syslog.1.xz"),
    "bzip2": ("compress\ncompresscmd /usr/bin/bzip2\nuncompresscmd /usr/bin/bunzip2\ncompressext .bz2",
              "syslog.1.bz2"),
    "zstd": ("compress\ncompresscmd /usr/bin/zstd\ncompressoptions -q --rm\nuncompresscmd /usr/bin/unzstd\n"
             "compressext .zst", "syslog.1.zst"),
    "delaycompress": ("compress\ndelaycompress", "syslog.1"),
    "copytruncate": ("copytruncate", "syslog.1"),
    "copytruncate and compress": ("copytruncate\ncompress", "syslog.1.gz"),
}


@unittest.skipUnless(shutil.which("logrotate"), "logrotate is not installed")
class RotationTest(unittest.TestCase):
    """--wait across a rotation by Debian's logrotate: half a run filed
    before it, half right after, each message named where it now is,
    each once."""

    def rotate_during_a_run(self, directives, watch_folder):
        folder = tempfile.mkdtemp(prefix="syslogtest-rotation-")
        self.addCleanup(shutil.rmtree, folder)
        logs = os.path.join(folder, "log")
        os.mkdir(logs)
        log = os.path.join(logs, "syslog")
        with open(log, "wb") as f:
            f.write(b"an ordinary line\n" + run_lines(millisecond=0))  # an old run, complete
        config = os.path.join(folder, "logrotate.conf")
        with open(config, "w") as f:
            f.write(f"{log} {{\n  rotate 4\n  {directives}\n}}\n")
        process = subprocess.Popen(h.check_command("--wait", "30", logs if watch_folder else log),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                   env={"PATH": os.environ["PATH"], **h.wine_environment()})
        self.addCleanup(lambda: process.poll() is None and process.kill())

        def append(data):
            with open(log, "ab") as f:
                f.write(data)
        time.sleep(1.0)
        append(run_lines(millisecond=500, severities=range(4)))
        time.sleep(1.0)
        subprocess.run(["logrotate", "-f", "-s", os.path.join(folder, "state"), config], check=True)
        append(run_lines(millisecond=500, severities=range(4, 8)))
        stdout, stderr = map(h.lines_of, process.communicate(timeout=60))
        return process.returncode, stdout.decode(), stderr.decode(), logs

    def test_each_message_is_named_once_where_it_now_is(self):
        for rotation, (directives, rotated) in ROTATIONS.items():
            for watch_folder in (True, False):
                with self.subTest(rotation=rotation, watching="the folder" if watch_folder else "the file"):
                    if h.WINE and rotated.endswith((".xz", ".bz2", ".zst")):
                        self.skipTest("the Windows program reads gzip only")
                    status, stdout, stderr, logs = self.rotate_during_a_run(directives, watch_folder)
                    where = {s: f"{logs}{SEPARATOR}{rotated}:{s + 10}" for s in range(4)}
                    where.update({s: f"{logs}{SEPARATOR}syslog:{s - 3}" for s in range(4, 8)})
                    if not watch_folder:
                        # The file named, its rotated self found beside it.
                        where = {s: place.replace(f"{logs}{SEPARATOR}syslog:", f"{logs}/syslog:")
                                 for s, place in where.items()}
                    self.assertEqual((status, stderr), (0, ""), stdout)
                    self.assertEqual(stdout.splitlines()[:9],
                                     report("pc-alpha", "2026-12-13 04:05:06.500", 8, where).splitlines())

    @unittest.skipIf(h.WINE or h.EMULATOR or not shutil.which("strace"),
                     "strace holds the tool's own calls only where it runs natively")
    def test_a_file_moved_between_a_look_and_its_opening_is_followed_where_it_went(self):
        """strace holds one opening of a file for three seconds while a
        rotation moves it: the file the log was renamed to, as it is taken
        over (its second opening) or read on (its third), compressed and
        removed, or renamed on by a second rotation; a file new in the
        folder, as it is first read, removed or replaced. Each line is
        named where it went, and nothing is told of a file that is no
        longer there."""
        rotated = {s: "syslog.1.gz:{}".format(s + 2) for s in range(4)}
        rotated.update({s: "syslog:{}".format(s - 3) for s in range(4, 8)})
        read_on = {s: "syslog:{}".format(s + 2) for s in range(8)}
        cases = (
            ("syslog.1", 2, "compressed", rotated),
            ("syslog.1", 3, "compressed", rotated),
            ("syslog.1", 2, "rotated again",
             {**{s: "syslog.2:{}".format(s + 2) for s in range(4)},
              **{s: "syslog.1:{}".format(s - 3) for s in range(4, 7)}, 7: "syslog:1"}),
            ("other.log", 1, "removed", read_on),
            ("other.log", 1, "replaced", {**read_on, 7: "other.log:2"}),
        )
        self.maxDiff = None
        for held, when, move, where in cases:
            with self.subTest(held=held, opening=when, move=move):
                folder = tempfile.mkdtemp(prefix="syslogtest-rotation-")
                self.addCleanup(shutil.rmtree, folder)
                logs = os.path.join(folder, "log")
                os.mkdir(logs)

                def path(name):
                    return os.path.join(logs, name)

                def append(name, data):
                    with open(path(name), "ab") as f:
                        f.write(data)
                append("syslog", b"an ordinary line\n" + run_lines(millisecond=500, severities=range(4)))
                process = subprocess.Popen(
                    ["strace", "-qq", "-o", os.devnull, "-P", path(held), "-e", "trace=openat",
                     "-e", f"inject=openat:delay_enter=3000000:when={when}", *h.check_command("--wait", "30", logs)],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                    env={"PATH": os.environ["PATH"], "ASAN_OPTIONS": "detect_leaks=0"})  # LeakSanitizer: not under strace
                self.addCleanup(lambda: process.poll() is None and process.kill())
                time.sleep(1.0)
                if held == "syslog.1":
                    os.rename(path("syslog"), path("syslog.1"))
                else:
                    append(held, b"an ordinary line\n")
                append("syslog", run_lines(millisecond=500, severities=range(4, 7)))
                time.sleep(1.5)  # within the held opening
                last = run_lines(millisecond=500, severities=[7])
                if move == "compressed":
                    with open(path(held), "rb") as plain, gzip.open(path(held) + ".gz", "wb") as packed:
                        packed.write(plain.read())
                    os.unlink(path(held))
                elif move == "rotated again":
                    os.rename(path("syslog.1"), path("syslog.2"))
                    os.rename(path("syslog"), path("syslog.1"))
                elif move == "removed":
                    os.unlink(path(held))
                else:
                    append(held + ".new", b"an ordinary line\n" + last)
                    os.rename(path(held + ".new"), path(held))
                    last = b""
                append("syslog", last)
                stdout, stderr = map(h.lines_of, process.communicate(timeout=60))
                self.assertEqual((process.returncode, stderr.decode()), (0, ""), stdout)
                self.assertEqual(stdout.decode(), report("pc-alpha", "2026-12-13 04:05:06.500", 8,
                                                         {s: path(place) for s, place in where.items()}))


class WaitTest(unittest.TestCase):
    """--wait: the check is started first, the run is filed a moment later."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="syslogtest-check-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.log = os.path.join(self.folder, "log")
        with open(self.log, "wb") as f:
            f.write(b"an ordinary line\n" + run_lines(millisecond=0))  # an old run, complete

    def start(self, *args):
        process = subprocess.Popen(h.check_command(*args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, env={"PATH": os.environ["PATH"], **h.wine_environment()})
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def file_later(self, write, delay=1.0):
        timer = threading.Timer(delay, write)
        timer.start()
        self.addCleanup(timer.cancel)

    def append(self, data, path=None):
        with open(path or self.log, "ab") as f:
            f.write(data)

    def test_ends_as_soon_as_the_run_filed_meanwhile_is_complete(self):
        started = time.monotonic()
        process = self.start("--wait", "30", self.log)
        self.file_later(lambda: self.append(run_lines(millisecond=500, severities=range(4))), 1.0)
        self.file_later(lambda: self.append(b"partial line without its end, then " + run_lines(millisecond=500, severities=range(4, 8))), 2.0)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
        self.assertLess(time.monotonic() - started, 15)
        self.assertEqual((process.returncode, stderr), (0, b""))
        self.assertEqual(stdout.decode(), report("pc-alpha", "2026-12-13 04:05:06.500", 8,
                                                 {s: f"{self.log}:{s + 10}" for s in range(8)}))

    @unittest.skipIf(h.threads_fail_under_emulator(), "the emulator cannot start the second thread a large file is read on")
    def test_reads_on_where_a_large_file_read_in_chunks_ended(self):
        data, lines_of = large_log(range(5, 8))
        with open(self.log, "wb") as f:
            f.write(data)
        lines = data.count(b"\n")
        process = self.start("--wait", "30", self.log)
        self.file_later(lambda: self.append(run_lines(millisecond=500)), 1.0)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
        self.assertEqual((process.returncode, stderr), (0, b""))
        self.assertEqual(stdout.decode(), report("pc-alpha", "2026-12-13 04:05:06.500", 8,
                                                 {s: f"{self.log}:{lines + s + 1}" for s in range(8)}))

    def test_a_line_stamped_ahead_before_the_wait_drops_no_run_filed_during_it(self):
        """One forged line already in the file, stamped an hour after the
        run that is then filed: the run is found, whole."""
        self.append(run_lines(time_of_day="05:05:06", severities=[7]))
        process = self.start("--wait", "30", self.log)
        self.file_later(lambda: self.append(run_lines(millisecond=500)), 1.0)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
        self.assertEqual((process.returncode, stderr), (0, b""))
        self.assertEqual(stdout.decode(), report("pc-alpha", "2026-12-13 04:05:06.500", 8,
                                                 {s: f"{self.log}:{s + 11}" for s in range(8)}))

    def test_keeps_its_time_however_large_a_file(self):
        """A sparse file of a terabyte, no disk used: reading it whole would
        take many minutes; the wait's end holds between any two blocks."""
        huge = os.path.join(self.folder, "huge")
        with open(huge, "wb") as f:
            f.truncate(1 << 40)
        started = time.monotonic()
        process = self.start("--wait", "2", self.folder)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=60))
        self.assertLess(time.monotonic() - started, 15)
        self.assertEqual((process.returncode, stderr),
                         (2, b"syslogtest-check: the time waited was up before every file was read to its end\n"))
        self.assertTrue(stdout.startswith(b"No message of syslogtest was filed in the 2 seconds waited"), stdout)

    @unittest.skipIf(h.WINE, "Windows sets no such limit, and Wine needs descriptors of its own")
    def test_follows_more_files_than_it_may_hold_open(self):
        """Three hundred files under a limit of 64 descriptors: those it
        cannot keep open it opens at each look, and a run filed in the last
        of them while it waits is found."""
        import resource
        logs = [os.path.join(self.folder, f"host-{i:03}.log") for i in range(300)]
        for path in logs:
            with open(path, "wb") as f:
                f.write(b"an ordinary line\n")
        process = subprocess.Popen(h.check_command("--wait", "30", self.folder), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                   env={"PATH": os.environ["PATH"], **h.wine_environment()},
                                   preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64)))
        self.addCleanup(lambda: process.poll() is None and process.kill())
        self.file_later(lambda: self.append(run_lines(millisecond=500), logs[-1]), 1.5)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=60))
        self.assertEqual((process.returncode, stderr), (0, b""))
        self.assertEqual(stdout.decode(), report("pc-alpha", "2026-12-13 04:05:06.500", 8,
                                                 {s: f"{logs[-1]}:{s + 2}" for s in range(8)}))

    def test_follows_a_log_that_is_rotated_and_a_file_new_in_a_folder(self):
        process = self.start("--wait", "30", self.folder)
        rotated = os.path.join(self.folder, "log.1")

        def rotate():
            self.append(run_lines(millisecond=500, severities=range(3)))
            time.sleep(0.5)
            os.rename(self.log, rotated)
            self.append(run_lines(millisecond=500, severities=range(3, 6)), rotated)  # before the collector reopens
            self.append(run_lines(millisecond=500, severities=[6]))
            self.append(run_lines(millisecond=500, severities=[7]), os.path.join(self.folder, "debug.log"))

        self.file_later(rotate, 1.0)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
        self.assertEqual((process.returncode, stderr), (0, b""), stdout)
        self.assertTrue(stdout.startswith(b"pc-alpha at 2026-12-13 04:05:06.500: 8 of 8 arrived\n"), stdout)
        # The new log's lines are counted from 1, and the rotated one, found
        # again in the folder under its new name, is not read as new.
        rows = stdout.decode().splitlines()
        self.assertEqual(rows[7], f"  6 info     {'arrived':<16} {SEPARATOR.join([self.folder, 'log'])}:1")
        self.assertNotIn(b"times", stdout)

    def test_counts_all_that_came_down_a_pipe_and_takes_a_day_to_wait(self):
        """A pipe has no past: a run already in it when the check starts
        counts as filed meanwhile. --wait takes up to 86400 seconds."""
        result = h.check("--wait", "86400", "-", input=run_lines(), timeout=30)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode(), report("pc-alpha", "2026-12-13 04:05:06.000", 8,
                                                        {s: f"(standard input):{s + 1}" for s in range(8)}))

    def test_follows_a_log_cut_back_where_it_stands(self):
        """logrotate's copytruncate: the file is emptied in place, and
        written from its start again."""
        process = self.start("--wait", "30", self.log)

        def cut_back():
            with open(self.log, "r+b") as f:
                f.truncate(0)
            self.append(run_lines(millisecond=500))

        self.file_later(cut_back, 1.0)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
        self.assertEqual((process.returncode, stderr), (0, b""), stdout)
        self.assertEqual(stdout.decode(), report("pc-alpha", "2026-12-13 04:05:06.500", 8,
                                                 {s: f"{self.log}:{s + 1}" for s in range(8)}))

    def test_notices_a_cut_back_even_where_the_file_grew_past_its_old_length(self):
        """Cut back and written again at once, longer than before, between
        two looks: the bytes before where the reading stood are no longer
        those read, so it is read again from its start. With the old run's
        last half gone, no run is made of two halves."""
        process = self.start("--wait", "30", self.log)
        self.file_later(lambda: self.append(run_lines(millisecond=500, severities=range(4))), 0.5)

        def cut_back():
            with open(self.log, "r+b") as f:
                f.truncate(0)
                f.write(b"x" * 2000 + b"\n" + run_lines(millisecond=900))

        self.file_later(cut_back, 1.5)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
        self.assertEqual((process.returncode, stderr), (0, b""), stdout)
        self.assertEqual(stdout.decode().splitlines()[:9],
                         report("pc-alpha", "2026-12-13 04:05:06.900", 8,
                                {s: f"{self.log}:{s + 2}" for s in range(8)}).splitlines())

    def test_reads_a_file_named_twice_or_found_in_a_folder_named_too_once(self):
        """Each location is listed once, before the wait and while waiting."""
        for i, args in enumerate(([self.log, self.log], [self.folder, self.log], [self.log, self.folder])):
            with self.subTest(args=args):
                result = h.check(*args)
                self.assertEqual(result.returncode, 0, result)
                self.assertNotIn(b";", result.stdout)
                process = self.start("--wait", "30", *args)
                self.file_later(lambda: self.append(run_lines(millisecond=100 * (i + 1))), 0.5)
                stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
                self.assertEqual((process.returncode, stderr), (0, b""), stdout)
                self.assertNotIn(b";", stdout)

    @unittest.skipIf(h.WINE, "Wine's pipes from Linux cannot be looked into, so a read of one waits")
    def test_follows_standard_input_as_it_comes(self):
        """As journalctl -f -n 0 feeds it: a pipe has no past, so what comes
        down it counts as filed meanwhile, and a complete run ends the wait
        while the pipe is still open."""
        reader, writer = os.pipe()
        process = subprocess.Popen(h.check_command("--wait", "30", "-"), stdin=reader, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env={"PATH": os.environ["PATH"]})
        os.close(reader)
        self.addCleanup(os.close, writer)
        os.write(writer, run_lines(millisecond=500, severities=range(4)))
        time.sleep(1)
        self.assertIsNone(process.poll(), "ended before the run was complete")
        os.write(writer, run_lines(millisecond=500, severities=range(4, 8)))
        stdout, stderr = process.communicate(timeout=30)
        self.assertEqual((process.returncode, stderr), (0, b""), stdout)
        self.assertTrue(stdout.startswith(b"pc-alpha at 2026-12-13 04:05:06.500: 8 of 8 arrived\n"), stdout)

    def test_waits_for_a_file_named_that_is_not_there_yet(self):
        """A collector makes its file when the first message comes: a file
        named that is not there is waited for, and named where it never
        came."""
        coming = os.path.join(self.folder, "coming.log")
        process = self.start("--wait", "30", coming)
        self.file_later(lambda: self.append(run_lines(millisecond=500), coming), 1.0)
        stdout, stderr = map(h.lines_of, process.communicate(timeout=30))
        self.assertEqual((process.returncode, stderr), (0, b""), stdout)
        self.assertTrue(stdout.startswith(b"pc-alpha at 2026-12-13 04:05:06.500: 8 of 8 arrived\n"), stdout)
        never = os.path.join(self.folder, "never.log")
        result = h.check("--wait", "1", never)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr, f"syslogtest-check: cannot read '{never}': it never appeared\n".encode())

    def test_ends_when_the_time_is_up_and_counts_no_run_filed_before(self):
        started = time.monotonic()
        result = h.check("--wait", "2", self.log)
        self.assertGreaterEqual(time.monotonic() - started, 2)
        self.assertEqual((result.returncode, result.stderr), (1, b""))
        self.assertRegex(result.stdout.decode(), r"\ANo message of syslogtest was filed in the 2 seconds waited, "
                         r"in 1 file, \d+ bytes: " + re.escape(self.log) + r"\n\Z")


if __name__ == "__main__":
    h.main()
