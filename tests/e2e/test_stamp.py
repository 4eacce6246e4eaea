#!/usr/bin/env python3
"""syslogtest-stamp: what it refuses, and what it writes.

    python3 test_stamp.py --program PATH --stamp PATH [--emulator ...|--wine]
        [--other-program PATH --other-stamp PATH]

Every refusal is one line on standard error and a non-zero status, with no
OUTPUT and PROGRAM unchanged; a stamp changes the record's bytes and
nothing else, the same way every time. With --other-program and
--other-stamp (the other platform's program and tool) each tool must stamp
the other's program too, to the same bytes. That the stamped program sends
where it says is tested with the program (test_syslogtest.py). See
harness.py for how the tests run."""

import collections
import errno
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import harness as h

OTHER = {}  # "program" and "stamp" of the other platform, where given
MARK = b"SYSLOGTEST/DEST\x02"
RECORD_SIZE = 534
HOST_ROOM = 254
TEMPORARY_PREFIX = ".syslogtest-"  # the new file that is renamed into place
# A port whose two bytes differ, so that one read or written in the wrong
# byte order shows: 40961 is 0xA001.
PORT = 40961


def record_bytes(host, port, room_fill=b"\0"):
    """The record's bytes for a host text and a port: the mark, the text's
    length, the text padded to its room, the port high byte first, the
    complement of those values, the closing mark. A fill other than zero
    bytes gives a record no stamp writes, whose check bytes agree."""
    values = bytes([len(host)]) + host.ljust(HOST_ROOM, room_fill) + port.to_bytes(2, "big")
    return MARK + values + bytes(~b & 0xFF for b in values) + b"/END"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def state(path):
    """What is at path itself: a regular file's bytes, the kind and place
    of anything else (a link, not what it leads to), or None."""
    try:
        status = os.lstat(path)
    except FileNotFoundError:
        return None
    if stat.S_ISREG(status.st_mode):
        return read(path)
    return (stat.S_IFMT(status.st_mode), status.st_ino, status.st_rdev)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class StampTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="syslogtest-stamp-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.program = shutil.copy2(h.PROGRAM, self.folder)
        self.original = read(self.program)
        self.output = os.path.join(self.folder, "stamped" + os.path.splitext(self.program)[1])

    def path(self, name):
        return os.path.join(self.folder, name)

    def assertRefused(self, program, destination, output, message, tool=None):
        """One line with the message, a failing status, no output left
        behind, not even a partial one, and the program untouched."""
        program_before, output_before = state(program), state(output)
        result = h.stamp(program, destination, output, tool=tool)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"")
        self.assertRegex(result.stderr, rb"\Asyslogtest-stamp: " + message.encode() + rb"\r?\n\Z")
        self.assertEqual(state(program), program_before, "the program was changed")
        self.assertEqual(state(output), output_before, "an output was left")
        self.assertNoPartLeft(os.path.dirname(output))

    def assertNoPartLeft(self, folder):
        if os.path.isdir(folder):
            self.assertEqual([n for n in os.listdir(folder) if n.startswith(TEMPORARY_PREFIX)], [],
                             "a part was left")

    def test_refuses_bad_destinations(self):
        not_a_quad = "is not an IPv4 address in dotted-quad form such as 192.0.2.10"
        ipv6 = "is an IPv6 address: the program sends over IPv4 only"
        for destination, message in [
            ("256.1.1.1", f"'256.1.1.1' {not_a_quad}"),
            ("1.2.3", f"'1.2.3' {not_a_quad}"),
            (f"4294967423.0.0.1:{PORT}", f"'4294967423.0.0.1' {not_a_quad}"),
            ("a" * 64 + ".test", "'" + "a" * 64 + ".test' is not a host name: a label is longer than 63 characters"),
            ("a..b", "'a..b' is not a host name: it has an empty label"),
            ("-a.b", "'-a.b' is not a host name: a label begins or ends with a hyphen"),
            ("a-.b:514", "'a-.b' is not a host name: a label begins or ends with a hyphen"),
            ("a\x1bb.test", "'a\\x1bb.test' is not a host name: it holds '\\x1b', which is no letter, digit, hyphen or full stop"),
            ("::1", f"'::1' {ipv6}"),
            ("[::1]:514", f"'[::1]:514' {ipv6}"),
            ("", "no collector given: name an IPv4 address such as 192.0.2.10 or a host name"),
            ("127.0.0.1:0", "the port '0' is not a number from 1 to 65535"),
            ("collector.test:65536", "the port '65536' is not a number from 1 to 65535"),
            ("127.0.0.1:", "the port '' is not a number from 1 to 65535"),
            ("127.0.0.1:syslog", "the port 'syslog' is not a number from 1 to 65535"),
        ]:
            with self.subTest(destination=destination):
                self.assertRefused(self.program, destination, self.output, re.escape(message))

    def test_refuses_what_is_not_a_whole_program_of_ours(self):
        record = self.original.index(MARK)
        broken_check = bytearray(self.original)
        broken_check[record + 22] ^= 0x01
        broken_end = bytearray(self.original)
        broken_end[record + RECORD_SIZE - 1] ^= 0x01
        # Check bytes that agree with values no stamp writes: a text that is
        # no host name, and one that runs past its length.
        no_host = bytearray(self.original)
        no_host[record:record + RECORD_SIZE] = record_bytes(b"a b", 514)
        past_length = bytearray(self.original)
        past_length[record:record + RECORD_SIZE] = record_bytes(b"a", 514, room_fill=b"x")
        write(self.path("tool-copy"), read(h.STAMP))
        write(self.path("text"), b"not a program\n")
        write(self.path("empty"), b"")
        write(self.path("twice"), self.original + self.original)
        write(self.path("check-byte"), bytes(broken_check))
        write(self.path("closing-mark"), bytes(broken_end))
        write(self.path("no-host"), bytes(no_host))
        write(self.path("past-length"), bytes(past_length))
        write(self.path("cut-at-end"), self.original[:-1000])
        write(self.path("cut-before-record"), self.original[:record - 1])
        write(self.path("cut-to-64"), self.original[:64])
        write(self.path("elf-magic"), b"\x7fELF")
        write(self.path("pe-magic"), b"MZ\x90\x00")
        os.mkdir(self.path("folder"))
        not_ours = "is not a program of ours: "
        for name, message in [
            ("missing", "cannot read '{}': " + ("File not found" if h.WINE else "No such file or directory")),
            ("folder", "cannot read '{}': it is a folder"),
            ("tool-copy", "'{}' " + not_ours + "it holds no collector record"),
            ("text", "'{}' " + not_ours + "neither a Linux nor a Windows program"),
            ("empty", "'{}' " + not_ours + "neither a Linux nor a Windows program"),
            ("twice", "'{}' is damaged: it holds more than one collector record"),
            ("check-byte", "'{}' is damaged: its collector record is malformed"),
            ("closing-mark", "'{}' is damaged: its collector record is malformed"),
            ("no-host", "'{}' is damaged: its collector record is malformed"),
            ("past-length", "'{}' is damaged: its collector record is malformed"),
            ("cut-at-end", "'{}' is damaged: the file is cut short"),
            ("cut-before-record", "'{}' is damaged: the file is cut short"),
            ("cut-to-64", "'{}' is damaged: the file is cut short"),
            ("elf-magic", "'{}' is damaged: the file is cut short"),
            ("pe-magic", "'{}' is damaged: the file is cut short"),
        ]:
            with self.subTest(program=name):
                self.assertRefused(self.path(name), f"127.3.2.1:{PORT}", self.output,
                                   re.escape(message.format(self.path(name))))

    def test_refuses_to_write_over_the_program_itself(self):
        os.link(self.program, self.path("hard-link"))
        spellings = [self.program, os.path.join(self.folder, ".", os.path.basename(self.program)),
                     self.path("hard-link")]
        for output in spellings:
            with self.subTest(output=output):
                self.assertRefused(self.program, "127.3.2.1", output,
                                   re.escape(f"'{output}' is the program itself: write the copy elsewhere"))

    def test_refuses_a_program_that_is_no_regular_file_or_too_large_at_once(self):
        """Nothing is read that could never end, or fill the memory."""
        large = self.path("large")
        with open(large, "wb") as f:
            f.truncate(64 * 1024 * 1024 + 1)  # sparse: no disk taken
        cases = [(large, f"'{large}' is not a program of ours: it is larger than 64 MiB")]
        if not h.WINE:  # Windows has no such files
            os.mkfifo(self.path("fifo"))
            cases += [("/dev/zero", "cannot read '/dev/zero': it is not a regular file"),
                      (self.path("fifo"), f"cannot read '{self.path('fifo')}': it is not a regular file")]
        for program, message in cases:
            with self.subTest(program=program):
                self.assertRefused(program, "127.3.2.1", self.output, re.escape(message))

    def test_leaves_nothing_where_the_output_cannot_be_written(self):
        os.mkdir(self.path("a-folder"))
        # The system's own words: Wine's, under Wine.
        missing = "Path not found" if h.WINE else "No such file or directory"
        for output, reason in [(self.path("missing/stamped.exe"), missing), (self.path("a-folder"), "Is a directory"),
                               (self.path("a-folder") + os.sep, "Is a directory")]:
            with self.subTest(output=output):
                self.assertRefused(self.program, "127.3.2.1", output, re.escape(f"cannot write '{output}': {reason}"))

    @unittest.skipIf(h.WINE, "Windows has no fifos, devices or links of this kind to name as the copy")
    def test_refuses_an_output_that_is_no_regular_file_and_leaves_it_as_it_was(self):
        secret = self.path("secret")
        write(secret, b"root's own")
        os.chmod(secret, 0o600)
        os.symlink(secret, self.path("link"))
        os.symlink(self.path("nowhere"), self.path("dangling"))
        os.mkfifo(self.path("fifo"))
        for name, reason in [("link", "it is a link, not a regular file"),
                             ("dangling", "it is a link, not a regular file"),
                             ("fifo", "it is not a regular file")]:
            with self.subTest(output=name):
                output = self.path(name)
                before = os.lstat(output)
                self.assertRefused(self.program, "127.3.2.1", output,
                                   re.escape(f"cannot write '{output}': {reason}"))
                after = os.lstat(output)
                self.assertEqual((after.st_mode, after.st_ino), (before.st_mode, before.st_ino))
        self.assertEqual((read(secret), stat.S_IMODE(os.stat(secret).st_mode)), (b"root's own", 0o600))
        self.assertEqual(os.readlink(self.path("link")), secret)
        # A device, in a /dev of this test's own, so that a tool that got it
        # wrong could not harm the machine's.
        command = h.stamp_command(self.program, "127.3.2.1", "/dev/null")
        result = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount -t tmpfs dev /dev && mknod -m 666 /dev/null c 1 3 && "$@"; status=$?; '
             'stat -c "%F %t:%T" /dev/null; ls -A /dev; exit $status', "sh", *command],
            env=dict(os.environ), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=h.RUN_TIMEOUT)
        self.assertEqual((result.returncode, result.stderr),
                         (1, b"syslogtest-stamp: cannot write '/dev/null': it is not a regular file\n"))
        self.assertEqual(result.stdout, b"character special file 1:3\nnull\n")

    @unittest.skipIf(h.WINE, "Windows files have no permission bits to carry over")
    def test_gives_the_copy_the_programs_permission_bits_under_the_umask_and_no_more(self):
        """As cp makes a copy: setuid, setgid and sticky bits dropped, the
        umask applied. A user's setuid program stamped by root must not
        become root's."""
        for mode, mask, expected in [(0o755, 0o022, 0o755), (0o750, 0o022, 0o750), (0o700, 0o000, 0o700),
                                     (0o6755, 0o022, 0o755), (0o6755, 0o077, 0o700), (0o7777, 0o022, 0o755),
                                     (0o777, 0o000, 0o777)]:
            with self.subTest(mode=oct(mode), umask=oct(mask)):
                os.chmod(self.program, mode)
                output = self.path(f"stamped-{mode:o}-{mask:o}")
                result = h.stamp(self.program, "127.3.2.1", output, preexec_fn=lambda mask=mask: os.umask(mask))
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(oct(stat.S_IMODE(os.stat(output).st_mode)), oct(expected))

    @unittest.skipIf(h.WINE, "a Windows path may be at most 260 characters long, folder included")
    def test_writes_an_output_with_the_longest_name_the_folder_allows(self):
        output = self.path("s" * 250)
        result = h.stamp(self.program, "127.3.2.1", output)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(len(read(output)), len(self.original))

    def test_says_where_a_program_sends(self):
        """With PROGRAM alone: its collector, as built or as stamped, and
        the same refusals as for a stamp of what is no program of ours."""
        stamped = self.path("stamped.exe")
        self.assertEqual(h.stamp(self.program, f"127.3.2.1:{PORT}", stamped).returncode, 0)
        cases = [(self.program, b"127.0.0.1:514"), (stamped, f"127.3.2.1:{PORT}".encode())]
        # A name comes back as given; a dotted quad without leading zeros.
        longest = ".".join(["a" * 63] * 3 + ["b" * 61]) + "."
        for given, told in [("Collector-1.Example.test:40961", "Collector-1.Example.test:40961"),
                            ("LOCALHOST", "LOCALHOST:514"), (longest, longest + ":514"),
                            ("010.001.0.1:1", "10.1.0.1:1")]:
            named = self.path(f"named-{len(cases)}.exe")
            self.assertEqual(h.stamp(self.program, given, named).returncode, 0)
            cases.append((named, told.encode()))
        if h.OTHER_COLLECTOR_PROGRAM:
            cases.append((h.OTHER_COLLECTOR_PROGRAM, b"%s:%d" % (h.OTHER_COLLECTOR[0].encode(), h.OTHER_COLLECTOR[1])))
        for program, destination in cases:
            with self.subTest(program=os.path.basename(program)):
                result = subprocess.run(h.stamp_command(program), capture_output=True, timeout=h.RUN_TIMEOUT,
                                        env={"PATH": os.environ.get("PATH", ""), **h.wine_environment()})
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertRegex(result.stdout, rb"\A" + re.escape(destination) + rb"\r?\n\Z")
        write(self.path("text"), b"not a program\n")
        result = subprocess.run(h.stamp_command(self.path("text")), capture_output=True, timeout=h.RUN_TIMEOUT,
                                env={"PATH": os.environ.get("PATH", ""), **h.wine_environment()})
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertRegex(result.stderr, rb"\Asyslogtest-stamp: '" + re.escape(self.path("text").encode())
                         + rb"' is not a program of ours: neither a Linux nor a Windows program\r?\n\Z")

    @unittest.skipIf(h.WINE, "the Linux tool's words for a full disk")
    def test_says_why_it_cannot_say_where_a_program_sends(self):
        """Standard output full: status 1 and the reason, not a silent 0."""
        with open("/dev/full", "wb") as full:
            result = subprocess.run(h.stamp_command(self.program), stdout=full, stderr=subprocess.PIPE,
                                    timeout=h.RUN_TIMEOUT, env={"PATH": os.environ.get("PATH", "")})
        self.assertEqual((result.returncode, result.stderr),
                         (1, b"syslogtest-stamp: cannot write to standard output: No space left on device\n"))

    def test_names_a_copy_of_a_windows_program_as_windows_runs_it(self):
        """Windows runs a program only under a name that ends in .exe:
        each tool refuses another name for a copy of the Windows program."""
        if not h.WINE:
            self.skipTest("the Windows program is built and given in the Windows tests")
        for tool in (h.STAMP, OTHER.get("stamp")):
            if tool is None or not os.path.exists(tool):
                continue
            for name, accepted in [("copy", False), ("copy.EXE.txt", False), ("copy.EXE", True), ("copy.exe", True)]:
                with self.subTest(tool=os.path.basename(tool), output=name):
                    output = self.path(name)
                    if accepted:
                        result = h.stamp(self.program, "127.3.2.1", output, tool=tool)
                        self.assertEqual((result.returncode, result.stderr), (0, b""))
                        os.unlink(output)
                    else:
                        self.assertRefused(self.program, "127.3.2.1", output, re.escape(
                            f"cannot write '{output}': Windows runs a program only under a name that ends in .exe"),
                            tool=tool)

    def test_says_how_it_is_used_when_the_arguments_are_neither_one_nor_three(self):
        for args in [(), (self.program, "127.3.2.1"), (self.program, "127.3.2.1", self.output, "more")]:
            with self.subTest(args=len(args)):
                result = subprocess.run(h.stamp_command(*args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env={"PATH": os.environ.get("PATH", ""), **h.wine_environment()},
                                        timeout=h.RUN_TIMEOUT)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertRegex(result.stderr, rb"\Ausage: syslogtest-stamp PROGRAM \[HOST\[:PORT\] OUTPUT\]\r?\n\Z")
                self.assertFalse(os.path.exists(self.output))

    def strace(self, *options, output=None, **kwargs):
        """Runs the tool on the program under strace with options, tracing
        into output (a path), writing the copy to self.output."""
        command = ["strace", "-qq", "-o", output or os.devnull, *options, "--",
                   *h.stamp_command(self.program, "127.3.2.1", self.output)]
        # LeakSanitizer cannot work under strace.
        environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment, **kwargs)

    @unittest.skipIf(h.WINE or h.EMULATOR or not shutil.which("strace"),
                     "strace follows the tool's own calls only where it runs natively")
    def test_creates_the_new_file_exclusively_and_never_through_a_link(self):
        """Someone who can write to the folder plants a link at the name the
        tool is about to give its new file, between its choice and its
        creating the name (an exclusive open, or the link that names an
        unnamed file): the tool must neither follow it nor change what it
        leads to, and gives up after a few names, all taken so."""
        victim = self.path("victim")
        write(victim, b"root's own")
        os.chmod(victim, 0o600)
        name = re.compile(rb'(?:openat\(AT_FDCWD|linkat\([^"]*"[^"]*", AT_FDCWD), "([^"]*/'
                          + re.escape(TEMPORARY_PREFIX.encode()) + rb'[a-z0-9]+)", ([^,)]*)')
        for plant_every_name in (False, True):
            with self.subTest(plant_every_name=plant_every_name):
                trace = self.path("trace")
                os.mkfifo(trace)
                # Each open waits long enough for the link to be planted.
                tool = self.strace("-e", "trace=openat,linkat", "-e", "inject=openat,linkat:delay_enter=100000",
                                   output=trace)
                planted, flags = [], []
                with open(trace, "rb", buffering=0) as seen:
                    text = b""
                    while chunk := seen.read(4096):
                        text += chunk
                        for match in name.finditer(text):
                            if plant_every_name or not planted:
                                os.symlink(victim, match.group(1))
                                planted.append(match.group(1))
                            flags.append(match.group(2))
                        text = text[text.rfind(b"\n") + 1:] if name.search(text) is None else b""
                stdout, stderr = tool.communicate(timeout=h.RUN_TIMEOUT)
                os.unlink(trace)
                self.assertTrue(planted)
                self.assertTrue(all(f.startswith(b"AT_") or (b"O_CREAT" in f and b"O_EXCL" in f and b"O_NOFOLLOW" in f)
                                    for f in flags), flags)
                if plant_every_name:
                    self.assertEqual(len(planted), 16)
                    self.assertEqual((tool.returncode, stderr),
                                     (1, b"syslogtest-stamp: cannot write '%s': File exists\n" % self.output.encode()))
                    self.assertFalse(os.path.exists(self.output))
                else:
                    self.assertEqual((tool.returncode, stderr), (0, b""))
                    self.assertEqual(len(read(self.output)), len(self.original))
                    os.unlink(self.output)
                self.assertEqual((read(victim), stat.S_IMODE(os.stat(victim).st_mode)), (b"root's own", 0o600))
                for link in planted:
                    self.assertEqual(os.readlink(link), os.fsencode(victim))
                    os.unlink(link)
                self.assertNoPartLeft(self.folder)

    @unittest.skipIf(h.WINE or h.EMULATOR or not shutil.which("strace"),
                     "strace fails the tool's own calls only where it runs natively")
    def test_reports_each_failure_to_write_the_copy_and_leaves_nothing(self):
        """Each call that writes, flushes, closes or renames the copy failing
        at each of its occurrences, as on a full disk, a quota or a network
        file system: either that call was not the copy's (a read-only file
        closed) and the copy is whole, or the run ends in the one line
        naming the system's reason, status 1 and no copy. The dynamic
        loader's own calls, before the tool runs, are left aside."""
        E = errno
        faults = {"write": [E.ENOSPC, E.EDQUOT, E.EIO, E.EFBIG], "fchmod": [E.EPERM, E.EIO],
                  "fsync": [E.EIO, E.ENOSPC, E.EDQUOT], "close": [E.EIO, E.EDQUOT, E.EINTR],
                  "rename": [E.EXDEV, E.EACCES, E.EIO]}
        counted = self.path("counted")
        self.assertEqual(self.strace("-f", "-e", "trace=" + ",".join(faults), output=counted).wait(), 0)
        with open(counted, "rb") as f:
            calls = collections.Counter(re.findall(rb"^(?:\d+ +)?(\w+)\(", f.read(), re.M))
        refused = collections.Counter()
        for call, errors in faults.items():
            self.assertGreater(calls[call.encode()], 0, call)
            for when in range(1, calls[call.encode()] + 1):
                for error in errors:
                    with self.subTest(call=call, when=when, error=errno.errorcode[error]):
                        if os.path.exists(self.output):
                            os.unlink(self.output)
                        tool = self.strace("-f", "-e", f"inject={call}:error={errno.errorcode[error]}:when={when}")
                        stdout, stderr = tool.communicate(timeout=h.RUN_TIMEOUT)
                        self.assertNoPartLeft(self.folder)
                        if tool.returncode == 127 and b"error while loading shared libraries" in stderr:
                            continue  # the dynamic loader's own call, before the tool ran
                        if tool.returncode == 0:
                            self.assertEqual((stdout, stderr), (b"", b""))
                            self.assertEqual(len(read(self.output)), len(self.original))
                            continue
                        refused[call] += 1
                        reason = os.strerror(error).encode()
                        self.assertEqual((tool.returncode, stdout, stderr),
                                         (1, b"", b"syslogtest-stamp: cannot write '%s': %s\n" % (self.output.encode(), reason)))
                        self.assertFalse(os.path.exists(self.output))
        # Every call but close is only ever the copy's; one close is.
        for call, errors in faults.items():
            expected = len(errors) if call == "close" else len(errors) * calls[call.encode()]
            self.assertEqual(refused[call], expected, call)

    @unittest.skipIf(h.WINE or h.EMULATOR or not shutil.which("strace"),
                     "strace holds the tool's own calls only where it runs natively")
    def test_leaves_nothing_when_killed_while_it_writes(self):
        """Killed while it flushes the copy to the disk: the new file has no
        name yet, so nothing is left, neither the copy nor a part of it."""
        try:
            os.close(os.open(self.folder, os.O_TMPFILE | os.O_WRONLY, 0o600))
        except OSError as error:
            self.skipTest(f"this file system has no unnamed files: {error}")
        tracer = subprocess.Popen(["strace", "-qq", "-o", os.devnull, "-e", "trace=fsync",
                                   "-e", "inject=fsync:delay_enter=3000000",
                                   *h.stamp_command(self.program, "127.3.2.1", self.output)],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))  # LeakSanitizer: not under strace
        time.sleep(1.0)
        with open(f"/proc/{tracer.pid}/task/{tracer.pid}/children") as children:
            tools = [int(pid) for pid in children.read().split()]
        self.assertEqual(len(tools), 1)
        os.kill(tools[0], signal.SIGKILL)
        tracer.communicate(timeout=h.RUN_TIMEOUT)
        time.sleep(0.2)
        self.assertEqual(sorted(os.listdir(self.folder)), [os.path.basename(self.program)])

    def test_removes_the_part_written_when_the_disk_fills(self):
        """A file system with room for less than the program: the write
        fails part-way, and the part is removed."""
        full = self.path("full")
        os.mkdir(full)
        output = os.path.join(full, "stamped")
        command = h.stamp_command(self.program, "127.3.2.1", output)
        result = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount -t tmpfs -o size=64k full "$0" && "$@"; status=$?; ls -A "$0"; exit $status', full, *command],
            env=dict(os.environ), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=h.RUN_TIMEOUT)
        self.assertNotEqual(result.returncode, 0)
        self.assertRegex(result.stderr, rb"\Asyslogtest-stamp: cannot write '" + re.escape(output.encode()) +
                         rb"': [^\r\n]+\r?\n\Z")
        self.assertEqual(result.stdout, b"", "left in the full file system")
        self.assertEqual(read(self.program), self.original)

    def test_changes_the_record_and_nothing_else_the_same_way_every_time(self):
        result = h.stamp(self.program, f"127.3.2.1:{PORT}", self.output)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        stamped = read(self.output)
        self.assertEqual(len(stamped), len(self.original))
        record = self.original.index(MARK)
        self.assertEqual(stamped[:record], self.original[:record])
        self.assertEqual(stamped[record + RECORD_SIZE:], self.original[record + RECORD_SIZE:])
        self.assertEqual(stamped[record:record + RECORD_SIZE], record_bytes(b"127.3.2.1", PORT))
        self.assertEqual(self.original[record:record + RECORD_SIZE], record_bytes(b"127.0.0.1", 514))
        # A name, and the port's bytes spelled out once: 40961 is A0 01.
        named = self.path("named.exe")
        self.assertEqual(h.stamp(self.program, f"collector.test:{PORT}", named).returncode, 0)
        self.assertEqual(read(named)[record:record + RECORD_SIZE],
                         MARK + b"\x0ecollector.test" + b"\0" * (HOST_ROOM - 14) + b"\xa0\x01"
                         + bytes(~b & 0xFF for b in b"\x0ecollector.test" + b"\0" * (HOST_ROOM - 14) + b"\xa0\x01")
                         + b"/END")
        self.assertEqual(read(named)[:record] + read(named)[record + RECORD_SIZE:],
                         self.original[:record] + self.original[record + RECORD_SIZE:])
        self.assertEqual(read(self.program), self.original)
        # The same values, the same bytes; and an existing output is replaced.
        again = self.path("again.exe")
        write(again, b"old")
        self.assertEqual(h.stamp(self.program, f"127.3.2.1:{PORT}", again).returncode, 0)
        self.assertEqual(read(again), stamped)
        # The build's own values give the build's own bytes back.
        for destination in ("127.0.0.1", "127.0.0.1:514"):
            with self.subTest(back_to=destination):
                back = self.path("back.exe")
                self.assertEqual(h.stamp(self.output, destination, back).returncode, 0)
                self.assertEqual(read(back), self.original)

    def test_each_tool_stamps_the_other_platforms_program_to_the_same_bytes(self):
        if not OTHER:
            self.skipTest("no program and tool of the other platform given")
        if not all(os.path.exists(path) for path in OTHER.values()):
            self.skipTest(f"the other platform's program and tool are not built: {sorted(OTHER.values())}")
        for program in (self.program, shutil.copy2(OTHER["program"], self.path("other-program"))):
            with self.subTest(program=os.path.basename(program)):
                ours, theirs = self.path("by-ours.exe"), self.path("by-theirs.exe")
                self.assertEqual(h.stamp(program, f"127.3.2.1:{PORT}", ours).returncode, 0)
                self.assertEqual(h.stamp(program, f"127.3.2.1:{PORT}", theirs, tool=OTHER["stamp"]).returncode, 0)
                self.assertEqual(read(ours), read(theirs))
                self.assertNotEqual(read(ours), read(program))


if __name__ == "__main__":
    for option in ("--other-program", "--other-stamp"):
        if option in sys.argv:
            at = sys.argv.index(option)
            OTHER[option[len("--other-"):]] = os.path.abspath(sys.argv[at + 1])
            del sys.argv[at:at + 2]
    h.main()
