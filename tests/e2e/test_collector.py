#!/usr/bin/env python3
"""Real collectors and an independent look at the wire.

rsyslog, started here in the foreground with a configuration of our own,
listens on 127.0.0.1:514 while tcpdump and a packet socket of our own watch
the loopback interface; one run of the program must leave the same eight
messages in all three. Then rsyslog and syslog-ng each take a run of the
program whose clock is fixed in another year, and must file eight records
classified as sent, with that time, and with the host, program and message
fields and the default file line that the README shows. syslog-ng comes
from its unpacked Debian package (--syslog-ng ROOT), as it cannot be
installed beside rsyslog. See harness.py for how the tests run."""

import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import unittest

import harness as h
from harness import run_program, wait_for

# The moment the program's clock is fixed at, and what the collectors must
# take from the header it gives.
FIXED_CLOCK = "2031-02-14 09:08:07"
SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

RSYSLOG_CONFIG = """\
global(workDirectory="{work}")
module(load="imudp")
input(type="imudp" address="127.0.0.1" port="514")
template(name="record" type="list") {{
  property(name="pri") constant(value="|")
  property(name="syslogseverity") constant(value="|")
  property(name="syslogfacility") constant(value="|")
  property(name="syslogfacility-text") constant(value="|")
  property(name="timereported" dateFormat="rfc3339") constant(value="|")
  property(name="hostname") constant(value="|")
  property(name="programname") constant(value="|")
  property(name="msg") constant(value="|")
  property(name="rawmsg") constant(value="\\n")
}}
action(type="omfile" file="{work}/messages" template="record")
action(type="omfile" file="{work}/default")
"""

# Its default settings but for where it keeps its state, and a hosts file
# of its own for the sender's name, so that no lookup leaves the test.
SYSLOG_NG_CONFIG = """\
@version: 3.38
options {{ use-dns(persist_only); dns-cache-hosts("{work}/hosts"); }};
source s_network {{ network(ip("127.0.0.1") port(514) transport("udp") flags(store-raw-message)); }};
destination d_record {{ file("{work}/messages" template(
  "${{PRI}}|${{LEVEL_NUM}}|${{FACILITY_NUM}}|${{FACILITY}}|${{YEAR}}-${{MONTH}}-${{DAY}}T${{HOUR}}:${{MIN}}:${{SEC}}${{TZOFFSET}}|${{HOST}}|${{PROGRAM}}|${{MSG}}|${{RAWMSG}}\\n")); }};
destination d_default {{ file("{work}/default"); }};
log {{ source(s_network); destination(d_record); destination(d_default); }};
"""

# What each collector makes of the severity 3 message sent at FIXED_CLOCK
# from the machine the tests name: the line it files under its default
# file format, and the host, program and message it records. The README and
# the manual page show the same lines.
EXPECTED = {
    "rsyslog": {
        "default_line": b"2031-02-14T09:08:07+00:00 SYSLOG test message e2e-collector-check at 14/02/31 "
                        b"09:08:07.000 severity=3, Facility=0",
        "time": b"2031-02-14T09:08:07+00:00", "host": b"SYSLOG", "program": b"test",
        "message": b" message e2e-collector-check at 14/02/31 09:08:07.000 severity=%d, Facility=0",
    },
    "syslog-ng": {
        "default_line": b"Feb 14 09:08:07 localhost test message e2e-collector-check at 14/02/31 "
                        b"09:08:07.000 severity=3, Facility=0",
        "time": b"2031-02-14T09:08:07+00:00", "host": b"localhost", "program": b"test",
        "message": b"message e2e-collector-check at 14/02/31 09:08:07.000 severity=%d, Facility=0",
    },
}

SYSLOG_NG_ROOT = None  # the unpacked package, from --syslog-ng

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4


def read_bytes(path):
    """What the file holds, or nothing while it does not exist."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def udp_port_bound(port):
    """Whether something in this namespace listens on 127.0.0.1:port."""
    local = "0100007F:%04X" % port
    with open("/proc/net/udp") as table:
        return any(line.split()[1] == local for line in list(table)[1:])


def udp_payload(ip_packet):
    """(source address, destination port, payload) of an IPv4 UDP packet, or None."""
    if len(ip_packet) < 20 or ip_packet[0] >> 4 != 4 or ip_packet[9] != socket.IPPROTO_UDP:
        return None
    header = (ip_packet[0] & 0x0F) * 4
    total = struct.unpack("!H", ip_packet[2:4])[0]
    _, port, length = struct.unpack("!HHH", ip_packet[header:header + 6])
    return socket.inet_ntoa(ip_packet[12:16]), port, ip_packet[header + 8:min(total, header + length)]


def read_pcap(path):
    """The packets of a classic pcap file of Ethernet frames."""
    with open(path, "rb") as capture:
        data = capture.read()
    if len(data) < 24:
        return []
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic in (0xA1B2C3D4, 0xA1B23C4D) else ">"
    link_type = struct.unpack(order + "I", data[20:24])[0]
    assert link_type == 1, f"not Ethernet frames: link type {link_type}"
    packets, offset = [], 24
    while offset + 16 <= len(data):
        captured = struct.unpack(order + "I", data[offset + 8:offset + 12])[0]
        packets.append(data[offset + 16 + 14:offset + 16 + captured])
        offset += 16 + captured
    return packets


class CollectorTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="syslogtest-collector-")
        self.addCleanup(shutil.rmtree, self.work)

    def start_rsyslog(self):
        config = os.path.join(self.work, "rsyslog.conf")
        with open(config, "w") as f:
            f.write(RSYSLOG_CONFIG.format(work=self.work))
        return self.start_collector(["rsyslogd", "-n", "-f", config, "-i", os.path.join(self.work, "pid")])

    def start_syslog_ng(self):
        config = os.path.join(self.work, "syslog-ng.conf")
        with open(config, "w") as f:
            f.write(SYSLOG_NG_CONFIG.format(work=self.work))
        with open(os.path.join(self.work, "hosts"), "w") as f:
            f.write("127.0.0.1 localhost\n")
        library = os.path.join(SYSLOG_NG_ROOT, "usr", "lib", "syslog-ng")
        return self.start_collector(
            [os.path.join(SYSLOG_NG_ROOT, "usr", "sbin", "syslog-ng"), "--foreground", "--no-caps",
             "--cfgfile", config, "--module-path", os.path.join(library, "3.38"),
             "--persist-file", os.path.join(self.work, "persist"), "--pidfile", os.path.join(self.work, "pid"),
             "--control", os.path.join(self.work, "control")],
            env=dict(os.environ, LD_LIBRARY_PATH=library))

    def start_collector(self, command, env=None):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        self.addCleanup(self.stop, process)
        wait_for(lambda: udp_port_bound(514) or process.poll() is not None, f"{command[0]} to listen")
        self.assertIsNone(process.poll(), process.stderr.read() if process.poll() is not None else "")
        return process

    def filed(self, name):
        """The lines of the collector's file name, once all eight are there."""
        path = os.path.join(self.work, name)
        wait_for(lambda: read_bytes(path).count(b"\n") >= 8, f"eight lines in {name}")
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")
        self.assertEqual(lines[-1], b"")
        self.assertEqual(len(lines[:-1]), 8, lines)
        return lines[:-1]

    def assertFiledAsSent(self, collector_name, collector):
        """Eight records, kern and emerg to debug in order, with the header's
        time, and the fields and default line that the README shows."""
        if h.libfaketime() is None:
            self.skipTest("no libfaketime that reaches this program's clock")
        # A sanitized build must let the clock library load first.
        result = run_program(env={"LD_PRELOAD": h.libfaketime(), "FAKETIME": FIXED_CLOCK,
                                  "ASAN_OPTIONS": "verify_asan_link_order=0"})
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        expected = EXPECTED[collector_name]
        records = self.filed("messages")
        default_lines = self.filed("default")
        self.stop(collector)
        for severity, record in enumerate(records):
            pri, sev, facility, facility_text, time, host, program, message, raw = record.split(b"|", 8)
            self.assertEqual((pri, sev, facility, facility_text), (b"%d" % severity, b"%d" % severity, b"0", b"kern"))
            self.assertEqual((time, host, program), (expected["time"], expected["host"], expected["program"]))
            self.assertEqual(message, expected["message"] % severity)
            self.assertTrue(raw.startswith(b"<%d>Feb 14 2031 09:08:07: SYSLOG test message " % severity), raw)
        self.assertEqual(default_lines[3], expected["default_line"])
        # What the README and the manual page tell administrators.
        for document in ("README.md", os.path.join("docs", "syslogtest.1.in")):
            with open(os.path.join(SOURCE_ROOT, document), "rb") as f:
                self.assertIn(expected["default_line"], f.read().replace(b"\\-", b"-"), document)

    def start_tcpdump(self):
        capture = os.path.join(self.work, "capture.pcap")
        process = subprocess.Popen(["tcpdump", "-i", "lo", "-n", "-U", "--immediate-mode", "-Z", "root", "-w", capture,
                                    "udp and port 514"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(self.stop, process)
        # It says so on standard error once the capture has begun.
        line = process.stderr.readline()
        self.assertIn(b"listening on lo", line)
        return process, capture

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if process.stderr:
            process.stderr.close()

    def test_a_real_collector_files_the_eight_messages(self):
        sniffer = socket.socket(socket.AF_PACKET, socket.SOCK_DGRAM, socket.htons(ETH_P_ALL))
        self.addCleanup(sniffer.close)
        sniffer.bind(("lo", 0))
        rsyslog = self.start_rsyslog()
        tcpdump, capture = self.start_tcpdump()

        result = run_program()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))

        # What our own packet socket saw, each datagram once.
        sniffer.settimeout(0.5)
        seen = []
        try:
            while True:
                packet, address = sniffer.recvfrom(70000)
                parsed = udp_payload(packet)
                if address[2] != PACKET_OUTGOING and parsed and parsed[1] == 514:
                    seen.append(parsed)
        except socket.timeout:
            pass
        self.assertEqual(len(seen), 8, seen)
        self.assertEqual({(source, port) for source, port, _ in seen}, {("127.0.0.1", 514)})
        payloads = [payload for _, _, payload in seen]
        for severity, payload in enumerate(payloads):
            self.assertTrue(payload.startswith(b"<%d>" % severity), payload)
            self.assertFalse(payload.endswith((b"\0", b"\n", b"\r")), payload)

        # tcpdump's independent record of the wire.
        wait_for(lambda: len(read_pcap(capture)) >= 8, "tcpdump to record eight packets")
        self.stop(tcpdump)
        self.assertEqual([udp_payload(p) for p in read_pcap(capture)], seen)

        # The collector's: exactly eight records, classified as sent.
        messages = os.path.join(self.work, "messages")
        wait_for(lambda: read_bytes(messages).count(b"\n") >= 8, "rsyslog to file eight messages")
        self.stop(rsyslog)
        with open(messages, "rb") as f:
            records = f.read().split(b"\n")
        self.assertEqual(records[-1], b"")
        self.assertEqual(len(records[:-1]), 8, records)
        for severity, (record, payload) in enumerate(zip(records, payloads)):
            pri, sev, facility, facility_text, *_, raw = record.split(b"|")
            self.assertEqual((pri, sev, facility, facility_text), (b"%d" % severity, b"%d" % severity, b"0", b"kern"))
            self.assertEqual(raw, payload)

    @unittest.skipIf(h.WINE, "Wine's clock comes from its server, which the fixed clock does not reach")
    def test_rsyslog_files_what_was_sent_under_the_time_of_the_header(self):
        self.assertFiledAsSent("rsyslog", self.start_rsyslog())

    @unittest.skipIf(h.WINE, "Wine's clock comes from its server, which the fixed clock does not reach")
    def test_syslog_ng_files_what_was_sent_under_the_time_of_the_header(self):
        self.assertIsNotNone(SYSLOG_NG_ROOT, "no --syslog-ng ROOT given")
        self.assertFiledAsSent("syslog-ng", self.start_syslog_ng())


if __name__ == "__main__":
    import sys
    if "--syslog-ng" in sys.argv:
        at = sys.argv.index("--syslog-ng")
        SYSLOG_NG_ROOT = os.path.abspath(sys.argv[at + 1])
        del sys.argv[at:at + 2]
    h.main()
