#!/usr/bin/env python3
"""A program stamped with a host name: it looks the name up at every send,
sends to the first IPv4 address found, and reports each way a lookup fails
before its own socket exists. The names live in a world of the tests' own
(name_world.py): a real DNS server and the three files a resolver reads.

    python3 test_names.py --program PATH --stamp PATH [--emulator ...|--wine]
        [--debian11-root DIR]

A statically linked program also runs in roots of its own: an empty one
that holds only those files, one whose switch file names modules that are
not there, and, with --debian11-root, a Debian 11 root. See harness.py for
how the tests run."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import harness as h
import name_world as n

PORT = 40961  # two bytes that differ: 0xA001
DEBIAN11_ROOT = {}
WORLD = None


def setUpModule():
    global WORLD
    WORLD = n.NameWorld()


def tearDownModule():
    WORLD.close()


def resolver_code(name):
    """What the system's resolver says of name, as Windows numbers it."""
    codes = {socket.EAI_NONAME: 11001, socket.EAI_AGAIN: 11002, socket.EAI_FAIL: 11003, socket.EAI_NODATA: 11004}
    try:
        socket.getaddrinfo(name, None, socket.AF_INET, socket.SOCK_DGRAM)
    except socket.gaierror as error:
        return codes.get(error.errno, error.errno)
    return 0


class NamesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="syslogtest-names-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.default = h.Receiver()
        self.addCleanup(self.default.close)
        WORLD.use_server(n.DNSMASQ)

    def stamped(self, host):
        program = os.path.join(self.folder, h.program_name())
        result = h.stamp(h.PROGRAM, f"{host}:{PORT}", program)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        return program

    def receivers(self, *addresses):
        receivers = [h.Receiver(address, PORT) for address in addresses]
        for receiver in receivers:
            self.addCleanup(receiver.close)
        return receivers

    def assertEightAt(self, receiver, result):
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        datagrams = receiver.all()
        self.assertEqual(len(datagrams), 8, datagrams)
        for severity, datagram in enumerate(datagrams):
            self.assertRegex(datagram, h.payload_pattern(severity, *h.locales()["C"]))

    def test_sends_to_the_names_address_looking_it_up_at_every_send(self):
        program = self.stamped(n.ONE)
        before = WORLD.queries(n.ONE)
        (collector,) = self.receivers(n.ADDRESSES[n.ONE][0])
        self.assertEightAt(collector, h.run_program(program=program))
        self.assertEqual(WORLD.queries(n.ONE) - before, 8, "one lookup for each send")
        self.assertEqual(self.default.all(), [])

    def test_sends_each_datagram_to_the_first_address_of_its_lookup(self):
        """dnsmasq turns a name's two addresses round at every answer, so a
        program that looks the name up at every send and takes the first
        address sends to each in turn, as each answer had it first."""
        before = WORLD.queries(n.TWO)
        receivers = dict(zip(n.ADDRESSES[n.TWO], self.receivers(*n.ADDRESSES[n.TWO])))
        result = h.run_program(program=self.stamped(n.TWO))
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        firsts = WORLD.first_answers(n.TWO, skip=before)
        self.assertEqual(len(firsts), 8, firsts)
        self.assertEqual(len(set(firsts)), 2, "both addresses came first once at least")
        for address, receiver in receivers.items():
            severities = [int(d[1:d.index(b">")]) for d in receiver.all()]
            self.assertEqual(severities, [s for s, first in enumerate(firsts) if first == address], address)

    def test_sends_to_a_name_the_hosts_file_alone_holds(self):
        before = WORLD.queries(n.HOSTS_ONLY)
        (collector,) = self.receivers(n.ADDRESSES[n.HOSTS_ONLY][0])
        self.assertEightAt(collector, h.run_program(program=self.stamped(n.HOSTS_ONLY)))
        self.assertEqual(WORLD.queries(n.HOSTS_ONLY), before, "the hosts file comes first")

    def test_reports_each_failed_lookup_before_its_socket_exists(self):
        """Each as the Windows socket library numbers what the system's
        resolver says (here as Python's getaddrinfo, in the same world,
        hears it), with the one text the table holds (11001) or an empty
        line; nothing sent, no Done, within the resolver's own time-out.
        Where strace follows the program, it shows that the program's own
        socket, whose broadcasting is switched off as it is made, never
        was."""
        traced = not (h.WINE or h.EMULATOR or h.sanitized()) and shutil.which("strace")
        (collector,) = self.receivers(n.ADDRESSES[n.ONE][0])
        for name, server, code in [
            (n.UNKNOWN, n.DNSMASQ, 11001),
            (n.ONE, n.SILENT, 11002),
            ("collector.elsewhere.example", n.DNSMASQ, 11002),  # refused: no server of its own
            (n.IPV6_ONLY, n.DNSMASQ, 11004),
            # A format error: the C library counts the name as not found; a
            # resolver that says it cannot be answered gives 11003.
            (n.ONE, n.FORMAT_ERROR, None),
        ]:
            with self.subTest(name=name, server=server):
                program = self.stamped(name)
                WORLD.use_server(server)
                heard = resolver_code(name)
                self.assertEqual(heard, code or heard, "the system's resolver hears it so")
                trace = os.path.join(self.folder, "trace")
                command = h.program_command(program=program)
                if traced:
                    command = ["strace", "-f", "-qq", "-o", trace, "-e", "trace=setsockopt", *command]
                started = time.monotonic()
                result = subprocess.run(command, env=h.program_environment(), capture_output=True,
                                        timeout=h.RUN_TIMEOUT)
                took = time.monotonic() - started
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                report = h.REPORT.match(result.stderr)
                self.assertIsNotNone(report, result.stderr)
                text = b"Host not found." if heard == 11001 else b"."
                self.assertEqual((report.group(1), report.group(4)),
                                 (b"EIdSocketError", b"Socket Error # %d\r\n%s" % (heard, text)))
                self.assertEqual(collector.all() + self.default.all(), [])
                self.assertLess(took, 8)
                if traced:
                    with open(trace) as f:
                        self.assertNotIn("SO_BROADCAST", f.read())

    def test_a_static_program_resolves_in_any_root(self):
        """In an empty root that holds only the resolver's files, in one
        whose switch file names modules that are not there, and in a
        Debian 11 root, names come from the hosts file and from DNS, as the
        two services built into the program's own C library give them: it
        loads no module, which could only be another C library's."""
        if h.WINE or not h.statically_linked():
            self.skipTest("roots of their own are for the statically linked program")
        roots = [("empty", None, "hosts: files dns\n"), ("modules named", None, n.NSSWITCH)]
        if DEBIAN11_ROOT.get("path"):
            roots.append(("Debian 11", DEBIAN11_ROOT["path"], n.NSSWITCH))
        names = (n.HOSTS_ONLY, n.ONE)
        receivers = dict(zip(names, self.receivers(*(n.ADDRESSES[name][0] for name in names))))
        for kind, root, nsswitch in roots:
            for name in names:
                with self.subTest(root=kind, name=name):
                    self.run_in_root(root, nsswitch, name, receivers[name])

    def run_in_root(self, root, nsswitch, name, collector):
        made = root is None
        if made:
            root = tempfile.mkdtemp(prefix="syslogtest-root-")
            self.addCleanup(shutil.rmtree, root)
        with open(WORLD.files["nsswitch.conf"], "w") as f:
            f.write(nsswitch)
        self.addCleanup(self.restore_switch_file)
        place = os.path.join(root, "syslogtest-run")
        os.makedirs(place, exist_ok=True)
        shutil.copy2(self.stamped(name), os.path.join(place, "syslogtest"))
        command = ["/syslogtest-run/syslogtest"]
        if h.EMULATOR:
            shutil.copy2(shutil.which(h.EMULATOR[0]), os.path.join(place, "emulator"))
            command = ["/syslogtest-run/emulator", *command]
        WORLD.bind_into(root)
        try:
            command = ["/usr/sbin/chroot", root, *command]
            trace = os.path.join(self.folder, "trace")
            if not h.EMULATOR:
                command = ["strace", "-f", "-qq", "-o", trace, "-e", "trace=openat,open", *command]
            result = subprocess.run(command, env={"PATH": "/usr/bin:/bin"}, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=60)
            self.assertEightAt(collector, result)
            if not h.EMULATOR:
                with open(trace) as f:
                    opened = f.read()
                self.assertIn('"/etc/hosts"', opened)
                self.assertNotRegex(opened, r"libnss_\w+\.so")
        finally:
            WORLD.unbind_from(root)
            shutil.rmtree(place)

    def restore_switch_file(self):
        with open(WORLD.files["nsswitch.conf"], "w") as f:
            f.write(n.NSSWITCH)


if __name__ == "__main__":
    if "--debian11-root" in sys.argv:
        at = sys.argv.index("--debian11-root")
        DEBIAN11_ROOT["path"] = os.path.abspath(sys.argv[at + 1])
        del sys.argv[at:at + 2]
    h.main()
