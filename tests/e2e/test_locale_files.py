#!/usr/bin/env python3
"""The Linux program and the locale files of other C library versions.

    python3 test_locale_files.py --program PATH [--emulator ...]

A C library refuses LC_TIME data that another version of it wrote with
another number of items (glibc before 2.27 wrote 111, 2.36 writes 159), and
a statically linked program carries its own: on the older distributions
the portable program is for, it would silently fall back to English names
and "/". The fixtures here are made from de_DE.UTF-8 as this machine's
localedef compiles it, in the program's byte order, then rewritten, and
each is the only locale data the program can see: a static program runs in
an empty root holding nothing but it and the fixture; a dynamic one, which
needs the machine's C library, runs where /usr/lib/locale holds the
fixture alone. See harness.py for the namespaces.
"""

import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

import harness as h

NAME = "de_DE.UTF-8"  # as the user names it; the folder and archive say de_DE.utf8
FOLDER = "de_DE.utf8"
DATE_FORMAT = 41  # D_FMT's place among the LC_TIME items


def byte_order():
    return ">" if h.program_elf()["big_endian"] else "<"


class TimeData:
    """LC_TIME data as localedef writes it: a mark, the number of items,
    each item's offset from the start, then the items."""

    def __init__(self, data):
        order = byte_order()
        self.magic, count = struct.unpack_from(order + "II", data, 0)
        offsets = struct.unpack_from(order + "%dI" % count, data, 8)
        ends = list(offsets[1:]) + [len(data)]
        self.items = [data[start:end] for start, end in zip(offsets, ends)]

    def with_items(self, count):
        """The first count items, or all of them and empty ones after."""
        self.items = self.items[:count] + [b"\0\0\0\0"] * max(0, count - len(self.items))
        return self

    def bytes(self):
        """Laid out again, each item on a four-byte boundary, as the C
        library wants its word-sized items."""
        order = byte_order()
        table_end = 8 + 4 * len(self.items)
        body, offsets = b"", []
        for item in self.items:
            offsets.append(table_end + len(body))
            body += item + b"\0" * (-len(item) % 4)
        return struct.pack(order + "II", self.magic, len(self.items)) + struct.pack(
            order + "%dI" % len(offsets), *offsets) + body


class LocaleFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="syslogtest-locale-")
        cls.compiled = os.path.join(cls.work, "compiled", FOLDER)
        os.makedirs(os.path.dirname(cls.compiled))
        endian = "--big-endian" if byte_order() == ">" else "--little-endian"
        subprocess.run(["localedef", endian, "-i", "de_DE", "-f", "UTF-8", "--no-archive", cls.compiled],
                       check=True, capture_output=True)
        with open(os.path.join(cls.compiled, "LC_TIME"), "rb") as f:
            cls.time_data = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def locale_folder(self, time_data):
        """A folder of locales holding de_DE.utf8 with time_data as its LC_TIME."""
        root = tempfile.mkdtemp(dir=self.work)
        folder = os.path.join(root, FOLDER)
        shutil.copytree(self.compiled, folder)
        with open(os.path.join(folder, "LC_TIME"), "wb") as f:
            f.write(time_data)
        return root

    def locale_archive(self, time_data):
        """A folder of locales holding a locale archive, made by localedef
        from de_DE.utf8 with time_data as its LC_TIME."""
        source = os.path.join(self.locale_folder(time_data), FOLDER)
        prefix = tempfile.mkdtemp(dir=self.work)
        os.makedirs(os.path.join(prefix, "usr/lib/locale"))
        endian = "--big-endian" if byte_order() == ">" else "--little-endian"
        subprocess.run(["localedef", endian, "--prefix", prefix, "--add-to-archive", source],
                       check=True, capture_output=True)
        return os.path.join(prefix, "usr/lib/locale")

    def run_with_locales(self, locales, name=NAME, alias_file=None):
        """Runs the program under LC_ALL=name (de_DE.UTF-8) where the folder
        locales is all the locale data there is, and alias_file, where
        given, the locale.alias; its result, its datagrams, and how long it
        took."""
        environment = {"PATH": "/usr/bin:/bin", "LC_ALL": name, "TZ": "UTC"}
        if h.statically_linked():
            root = tempfile.mkdtemp(dir=self.work)
            shutil.copytree(locales, os.path.join(root, "usr/lib/locale"))
            if alias_file:
                os.makedirs(os.path.join(root, "usr/share/locale"))
                shutil.copy2(alias_file, os.path.join(root, "usr/share/locale/locale.alias"))
            shutil.copy2(h.PROGRAM, os.path.join(root, "syslogtest"))
            command = ["/syslogtest"]
            if h.EMULATOR:
                shutil.copy2(shutil.which(h.EMULATOR[0]), os.path.join(root, "emulator"))
                command = ["/emulator", *command]
            command = ["/usr/sbin/chroot", root, *command]
        else:
            aliases = f'mount --bind "{alias_file}" /usr/share/locale/locale.alias && ' if alias_file else ""
            command = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                       'mount --bind "$0" /usr/lib/locale && ' + aliases + 'exec "$@"', locales, *h.program_command()]
        receiver = h.Receiver()
        try:
            started = time.monotonic()
            result = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=h.RUN_TIMEOUT)
            elapsed = time.monotonic() - started
            return result, receiver.all(), elapsed
        finally:
            receiver.close()

    def assertSent(self, result, datagrams, months, date_separator):
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        self.assertEqual(len(datagrams), 8)
        for severity, datagram in enumerate(datagrams):
            self.assertRegex(datagram, h.payload_pattern(severity, months, date_separator, ":"))

    def test_reads_time_data_of_every_c_library_version(self):
        """111 items, as glibc before 2.27 wrote them (RHEL 7, SLES 12,
        Ubuntu 16.04), and 200, as a later one might: the German names and
        dd.mm.yy, from a locale's folder and from a locale archive."""
        german = h.LOCALES[NAME][0]
        for count in (111, 200):
            data = TimeData(self.time_data).with_items(count).bytes()
            for place, locales in (("folder", self.locale_folder(data)), ("archive", self.locale_archive(data))):
                with self.subTest(items=count, place=place):
                    result, datagrams, _ = self.run_with_locales(locales)
                    self.assertSent(result, datagrams, german, ".")

    def test_damaged_time_data_gives_the_c_locale(self):
        """Data cut short, or whose offsets point past its end: nothing of
        it is read, the program runs in the C locale."""
        whole = TimeData(self.time_data).bytes()
        lying = TimeData(self.time_data)
        lying_bytes = bytearray(lying.bytes())
        struct.pack_into(byte_order() + "I", lying_bytes, 8 + 4 * 14, len(lying_bytes) + 100)  # ABMON_1
        for name, data in [("cut in the offsets", whole[:100]), ("cut in the texts", whole[:len(whole) // 2]),
                           ("an offset past the end", bytes(lying_bytes)), ("empty", b"")]:
            for place, locales in (("folder", self.locale_folder(data)), ("archive", self.locale_archive(data))):
                with self.subTest(data=name, place=place):
                    result, datagrams, _ = self.run_with_locales(locales)
                    self.assertSent(result, datagrams, h.LOCALES["C"][0], "/")

    def test_a_crafted_date_format_costs_no_time(self):
        """A D_FMT of sixty %x, each of which stands for D_FMT again: the
        separator is known from the first two fields, in well under a
        second. Two fields with nothing between them: no separator."""
        crafted = TimeData(self.time_data)
        crafted.items[DATE_FORMAT] = b"%x" * 60 + b"\0"
        result, datagrams, elapsed = self.run_with_locales(self.locale_folder(crafted.bytes()))
        self.assertSent(result, datagrams, h.LOCALES[NAME][0], "")
        self.assertLess(elapsed, 2.0 if h.EMULATOR else 0.5)


    def test_looks_an_alias_up_in_the_locale_archive_too(self):
        """A name from locale.alias, where only a locale archive holds the
        locale, and its data is of another C library version, which the
        program reads itself: the German names and dd.mm.yy."""
        alias_file = os.path.join(self.work, "locale.alias")
        with open(alias_file, "w") as f:
            f.write("# a comment\ndeutsch\tde_DE.UTF-8\n")
        data = TimeData(self.time_data).with_items(111).bytes()
        result, datagrams, _ = self.run_with_locales(self.locale_archive(data), "deutsch", alias_file)
        self.assertSent(result, datagrams, h.LOCALES[NAME][0], ".")

    def test_the_walk_for_the_separator_is_bounded_in_steps(self):
        """A D_FMT of 20,000 letters and then %x, which stands for D_FMT
        again, and only after that "-%d": each level of the walk for the
        separator reads the letters anew, and the walk gives up on its
        bound of steps before it meets a field, so the default "/" holds
        (an unbounded walk would find "-")."""
        crafted = TimeData(self.time_data)
        crafted.items[DATE_FORMAT] = b"a" * 20000 + b"%x-%d\0"
        result, datagrams, _ = self.run_with_locales(self.locale_folder(crafted.with_items(111).bytes()))
        self.assertSent(result, datagrams, h.LOCALES[NAME][0], "/")


if __name__ == "__main__":
    h.main()
