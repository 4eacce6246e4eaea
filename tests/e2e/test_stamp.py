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

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

import harness as h

OTHER = {}  # "program" and "stamp" of the other platform, where given
MARK = b"SYSLOGTEST/DEST\x01"
RECORD_SIZE = 32


def read(path):
    with open(path, "rb") as f:
        return f.read()


def state(path):
    """What is at path: a file's bytes, "folder", or None."""
    if os.path.isdir(path):
        return "folder"
    return read(path) if os.path.exists(path) else None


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

    def assertRefused(self, program, destination, output, message):
        """One line with the message, a failing status, no output left
        behind, not even a partial one, and the program untouched."""
        program_before, output_before = state(program), state(output)
        result = h.stamp(program, destination, output)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"")
        self.assertRegex(result.stderr, rb"\Asyslogtest-stamp: " + message.encode() + rb"\r?\n\Z")
        self.assertEqual(state(program), program_before, "the program was changed")
        self.assertEqual(state(output), output_before, "an output was left")
        folder = os.path.dirname(output)
        if os.path.isdir(folder):
            self.assertEqual([n for n in os.listdir(folder) if ".stamp-" in n], [], "a part was left")

    def test_refuses_bad_destinations(self):
        for destination, message in [
            ("256.1.1.1", "'256.1.1.1' is not an IPv4 address in dotted-quad form such as 192.0.2.10"),
            ("1.2.3", "'1.2.3' is not an IPv4 address in dotted-quad form such as 192.0.2.10"),
            ("4294967423.0.0.1:5140", "'4294967423.0.0.1' is not an IPv4 address in dotted-quad form such as 192.0.2.10"),
            ("localhost", "'localhost' is not an IPv4 address in dotted-quad form such as 192.0.2.10"),
            ("127.0.0.1:0", "the port '0' is not a number from 1 to 65535"),
            ("127.0.0.1:65536", "the port '65536' is not a number from 1 to 65535"),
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
        write(self.path("tool-copy"), read(h.STAMP))
        write(self.path("text"), b"not a program\n")
        write(self.path("empty"), b"")
        write(self.path("twice"), self.original + self.original)
        write(self.path("check-byte"), bytes(broken_check))
        write(self.path("closing-mark"), bytes(broken_end))
        write(self.path("cut-at-end"), self.original[:-1000])
        write(self.path("cut-before-record"), self.original[:record - 1])
        write(self.path("cut-to-64"), self.original[:64])
        os.mkdir(self.path("folder"))
        not_ours = "is not a program of ours: "
        for name, message in [
            ("missing", "cannot read '{}': No such file or directory"),
            ("folder", "cannot read '{}': it is a folder"),
            ("tool-copy", "'{}' " + not_ours + "it holds no collector record"),
            ("text", "'{}' " + not_ours + "neither a Linux nor a Windows program"),
            ("empty", "'{}' " + not_ours + "neither a Linux nor a Windows program"),
            ("twice", "'{}' is damaged: it holds more than one collector record"),
            ("check-byte", "'{}' is damaged: its collector record is malformed"),
            ("closing-mark", "'{}' is damaged: its collector record is malformed"),
            ("cut-at-end", "'{}' is damaged: the file is cut short"),
            ("cut-before-record", "'{}' is damaged: the file is cut short"),
            ("cut-to-64", "'{}' is damaged: the file is cut short"),
        ]:
            with self.subTest(program=name):
                self.assertRefused(self.path(name), "127.3.2.1:5140", self.output,
                                   re.escape(message.format(self.path(name))))

    def test_refuses_to_write_over_the_program_itself(self):
        os.link(self.program, self.path("hard-link"))
        spellings = [self.program, os.path.join(self.folder, ".", os.path.basename(self.program)),
                     self.path("hard-link")]
        for output in spellings:
            with self.subTest(output=output):
                self.assertRefused(self.program, "127.3.2.1", output,
                                   re.escape(f"'{output}' is the program itself: write the copy elsewhere"))

    def test_leaves_nothing_where_the_output_cannot_be_written(self):
        os.mkdir(self.path("a-folder"))
        for output, reason in [(self.path("missing/stamped"), ".+"), (self.path("a-folder"), ".+")]:
            with self.subTest(output=output):
                self.assertRefused(self.program, "127.3.2.1", output, re.escape(f"cannot write '{output}': ") + reason)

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
        result = h.stamp(self.program, "127.3.2.1:5140", self.output)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        stamped = read(self.output)
        self.assertEqual(len(stamped), len(self.original))
        record = self.original.index(MARK)
        self.assertEqual(stamped[:record], self.original[:record])
        self.assertEqual(stamped[record + RECORD_SIZE:], self.original[record + RECORD_SIZE:])
        self.assertEqual(stamped[record:record + RECORD_SIZE],
                         MARK + bytes([127, 3, 2, 1, 0x14, 0x14, 0x80, 0xFC, 0xFD, 0xFE, 0xEB, 0xEB]) + b"/END")
        self.assertEqual(read(self.program), self.original)
        # The same values, the same bytes; and an existing output is replaced.
        again = self.path("again")
        write(again, b"old")
        self.assertEqual(h.stamp(self.program, "127.3.2.1:5140", again).returncode, 0)
        self.assertEqual(read(again), stamped)
        # The build's own values give the build's own bytes back.
        for destination in ("127.0.0.1", "127.0.0.1:514"):
            with self.subTest(back_to=destination):
                back = self.path("back")
                self.assertEqual(h.stamp(self.output, destination, back).returncode, 0)
                self.assertEqual(read(back), self.original)

    @unittest.skipIf(h.WINE, "Windows files have no permission bits to carry over")
    def test_gives_the_output_the_programs_permission_bits(self):
        for mode in (0o750, 0o700, 0o755):
            with self.subTest(mode=oct(mode)):
                os.chmod(self.program, mode)
                output = self.path(f"stamped-{mode:o}")
                self.assertEqual(h.stamp(self.program, "127.3.2.1", output).returncode, 0)
                self.assertEqual(stat.S_IMODE(os.stat(output).st_mode), mode)

    def test_each_tool_stamps_the_other_platforms_program_to_the_same_bytes(self):
        if not OTHER:
            self.skipTest("no program and tool of the other platform given")
        if not all(os.path.exists(path) for path in OTHER.values()):
            self.skipTest(f"the other platform's program and tool are not built: {sorted(OTHER.values())}")
        for program in (self.program, shutil.copy2(OTHER["program"], self.path("other-program"))):
            with self.subTest(program=os.path.basename(program)):
                ours, theirs = self.path("by-ours"), self.path("by-theirs")
                self.assertEqual(h.stamp(program, "127.3.2.1:5140", ours).returncode, 0)
                self.assertEqual(h.stamp(program, "127.3.2.1:5140", theirs, tool=OTHER["stamp"]).returncode, 0)
                self.assertEqual(read(ours), read(theirs))
                self.assertNotEqual(read(ours), read(program))


if __name__ == "__main__":
    for option in ("--other-program", "--other-stamp"):
        if option in sys.argv:
            at = sys.argv.index(option)
            OTHER[option[len("--other-"):]] = os.path.abspath(sys.argv[at + 1])
            del sys.argv[at:at + 2]
    h.main()
