#!/usr/bin/env python3
"""Real collectors and an independent look at the wire.

rsyslog, started here in the foreground with a configuration of our own,
listens on 127.0.0.1:514 while tcpdump and a packet socket of our own watch
the loopback interface; one run of the program must leave the same eight
messages in all three. Then rsyslog and syslog-ng each take a run of the
program and must file eight records classified as sent, with the header's
time, and with the host, program and message fields that the user guide
shows; where the program's clock can be fixed in another year, the time
must be that one, and the default file line the one the guide quotes. The
other receivers the guide describes, inetutils-syslogd, socklog and
busybox's syslogd, must do what it says of them; the collector settings it
gives must receive the eight and file them as they were classified; and
syslogtest-check must find in each collector's files what was filed there.
All but rsyslog come from their unpacked Debian packages (--receivers
ROOT), as none can be installed beside rsyslog. See harness.py for how the
tests run."""

import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import unittest
import zlib
from datetime import datetime, timezone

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
{rules}
template(name="classified" type="string"
         string="%timegenerated% %hostname% %syslogfacility-text%.%syslogseverity-text% %msg%\\n")
action(type="omfile" file="{work}/classified" template="classified")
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

# The files of stores' formats: rsyslog's JSON (a jsonf list and
# %jsonmesg%), RFC 5424, and its forwarding format (RSYSLOG_ForwardFormat,
# which ends in no line end of its own, with one).
RSYSLOG_STORES = """\
template(name="jsonf" type="list" option.jsonf="on") {{
  property(outname="msg" name="msg" format="jsonf")
  property(outname="facility" name="syslogfacility-text" format="jsonf")
  property(outname="severity" name="syslogseverity-text" format="jsonf")
}}
template(name="jsonmesg" type="string" string="%jsonmesg%\\n")
action(type="omfile" file="{work}/jsonf" template="jsonf")
action(type="omfile" file="{work}/jsonmesg" template="jsonmesg")
action(type="omfile" file="{work}/rfc5424" template="RSYSLOG_SyslogProtocol23Format")
template(name="forward" type="string"
         string="<%PRI%>%TIMESTAMP:::date-rfc3339% %HOSTNAME% %syslogtag:1:32%%msg:::sp-if-no-1st-sp%%msg%\\n")
action(type="omfile" file="{work}/forward" template="forward")
"""

# syslog-ng's: format-json, and RFC 5424; and with parsing off, its
# facility and level written behind the message.
SYSLOG_NG_STORES = """\
@version: 3.38
options {{ use-dns(no); }};
source s_network {{ network(ip("127.0.0.1") port(514) transport("udp")); }};
destination d_json {{ file("{work}/json" template("$(format-json --scope rfc5424)\\n")); }};
destination d_rfc5424 {{ file("{work}/rfc5424" flags(syslog-protocol)); }};
log {{ source(s_network); destination(d_json); destination(d_rfc5424); }};
"""
SYSLOG_NG_UNPARSED = """\
@version: 3.38
options {{ use-dns(no); }};
source s_network {{ network(ip("127.0.0.1") port(514) transport("udp") flags(no-parse)); }};
destination d_unparsed {{ file("{work}/unparsed" template("${{MSG}} [${{FACILITY}}.${{LEVEL}}]\\n")); }};
log {{ source(s_network); destination(d_unparsed); }};
"""

# What each collector makes of the messages: the host and program it
# records, where in the text it takes the message to begin, and, for the
# severity 3 message sent at FIXED_CLOCK from the machine the tests name,
# the line it files under its default file format, which the user guide
# and the manual page show.
EXPECTED = {
    "rsyslog": {
        "default_line": b"2031-02-14T09:08:07+00:00 SYSLOG test message e2e-collector-check at 14/02/31 "
                        b"09:08:07.000 severity=3, Facility=0",
        "time": b"2031-02-14T09:08:07+00:00", "host": b"SYSLOG", "program": b"test", "message_from": b" message ",
    },
    "syslog-ng": {
        "default_line": b"Feb 14 09:08:07 localhost test message e2e-collector-check at 14/02/31 "
                        b"09:08:07.000 severity=3, Facility=0",
        "time": b"2031-02-14T09:08:07+00:00", "host": b"localhost", "program": b"test", "message_from": b"message ",
    },
}
SEVERITY_NAMES = ["emerg", "alert", "crit", "err", "warning", "notice", "info", "debug"]
SEPARATOR = "\\" if h.WINE else "/"  # what syslogtest-check puts between a folder and a file below it

RECEIVERS_ROOT = None  # the unpacked packages, from --receivers

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4


def read_bytes(path):
    """What the file holds, or nothing while it does not exist."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def unpacked(path):
    """A file of the unpacked receivers' packages."""
    return os.path.join(RECEIVERS_ROOT, path)


def udp_port_bound(port, address="0100007F"):
    """Whether something in this namespace listens on port of an address
    (as /proc shows it: 127.0.0.1 by default)."""
    local = "%s:%04X" % (address, port)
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

    def start_rsyslog(self, rules=""):
        """rsyslog, with rules of its configuration language ahead of the
        actions that file every message."""
        config = os.path.join(self.work, "rsyslog.conf")
        with open(config, "w") as f:
            f.write(RSYSLOG_CONFIG.format(work=self.work, rules=rules))
        return self.start_collector(["rsyslogd", "-n", "-f", config, "-i", os.path.join(self.work, "pid")])

    def start_syslog_ng(self, config_text=SYSLOG_NG_CONFIG):
        config = os.path.join(self.work, "syslog-ng.conf")
        with open(config, "w") as f:
            f.write(config_text.format(work=self.work))
        with open(os.path.join(self.work, "hosts"), "w") as f:
            f.write("127.0.0.1 localhost\n")
        library = os.path.join(RECEIVERS_ROOT, "usr", "lib", "syslog-ng")
        return self.start_collector(
            [os.path.join(RECEIVERS_ROOT, "usr", "sbin", "syslog-ng"), "--foreground", "--no-caps",
             "--cfgfile", config, "--module-path", os.path.join(library, "3.38"),
             "--persist-file", os.path.join(self.work, "persist"), "--pidfile", os.path.join(self.work, "pid"),
             "--control", os.path.join(self.work, "control")],
            env={"LD_LIBRARY_PATH": library})

    def start_collector(self, command, env=None, stdout=subprocess.DEVNULL, listening=None):
        # The header's time is the program's UTC wall clock; the collector
        # reads it in its own zone.
        environment = dict(os.environ, TZ="UTC", **(env or {}))
        process = subprocess.Popen(command, stdout=stdout, stderr=subprocess.PIPE, env=environment)
        self.addCleanup(self.stop, process)
        ready = listening or (lambda: udp_port_bound(514))
        wait_for(lambda: ready() or process.poll() is not None, f"{command[0]} to listen")
        self.assertIsNone(process.poll(), process.stderr.read() if process.poll() is not None else "")
        return process

    def filed(self, name, count=8):
        """The lines of the collector's file name, once count are there."""
        path = os.path.join(self.work, name)
        wait_for(lambda: read_bytes(path).count(b"\n") >= count, f"{count} lines in {name}")
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")
        self.assertEqual(lines[-1], b"")
        self.assertEqual(len(lines[:-1]), count, lines)
        return lines[:-1]

    def run_with_fixed_clock_if_possible(self, locale="C"):
        """Runs the program in a locale, with its clock fixed at FIXED_CLOCK
        where libfaketime reaches it; whether it did, and the run's window
        in UTC, to the second."""
        # Wine's clock comes from its server, which libfaketime does not reach.
        fixed = not h.WINE and h.libfaketime() is not None
        # A sanitized build must let the clock library load first.
        env = {"LD_PRELOAD": h.libfaketime(), "FAKETIME": FIXED_CLOCK,
               "ASAN_OPTIONS": "verify_asan_link_order=0"} if fixed else {}
        # The check reads the same clock, which the stamps must not be far ahead of.
        self.clock = env
        before = datetime.now(timezone.utc).replace(microsecond=0)
        result = run_program(env=dict(env, LC_ALL=locale))
        after = datetime.now(timezone.utc)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"Done\r\n", b""))
        return fixed, before, after

    def assertFiledAsSent(self, collector_name, collector):
        """Eight records, kern and emerg to debug in order, with the header's
        time, and the fields and default line that the user guide shows."""
        fixed, before, after = self.run_with_fixed_clock_if_possible()
        expected = EXPECTED[collector_name]
        records = self.filed("messages")
        default_lines = self.filed("default")
        self.stop(collector)
        for severity, record in enumerate(records):
            pri, sev, facility, facility_text, time, host, program, message, raw = record.split(b"|", 8)
            self.assertEqual((pri, sev, facility, facility_text), (b"%d" % severity, b"%d" % severity, b"0", b"kern"))
            self.assertEqual((host, program), (expected["host"], expected["program"]))
            self.assertRegex(raw, h.payload_pattern(severity, *h.locales()["C"]))
            self.assertEqual(message, raw[raw.index(expected["message_from"]):])
            if fixed:
                self.assertEqual(time, expected["time"])
                self.assertTrue(raw.startswith(b"<%d>Feb 14 2031 09:08:07: " % severity), raw)
            else:
                self.assertTrue(before <= datetime.fromisoformat(time.decode()) <= after, (time, before, after))
        # syslog-ng's folder holds its control socket, which Windows could not open.
        inputs = [self.work] if collector_name == "rsyslog" else [os.path.join(self.work, n) for n in ("default", "messages")]
        self.assertChecked(collector_name, inputs)
        if not fixed:
            return
        self.assertEqual(default_lines[3], expected["default_line"])
        # What the user guide and the manual page tell administrators.
        for document in (os.path.join("docs", "user-guide.md"), os.path.join("docs", "syslogtest.1.in")):
            with open(os.path.join(SOURCE_ROOT, document), "rb") as f:
                self.assertIn(expected["default_line"], f.read().replace(b"\\-", b"-"), document)

    def where(self, *names):
        """A file below the work folder, as syslogtest-check names it."""
        return SEPARATOR.join([self.work, *names])

    def assertChecked(self, collector_name, inputs, missing=(), places=None):
        """syslogtest-check on inputs reports one run of this machine's, and
        where each message was filed and how, as each collector files it
        (or as places, a function of the severity, has it)."""
        result = h.check(*inputs, env=getattr(self, "clock", {}))
        lines = result.stdout.decode().splitlines()
        arrived = 8 - len(missing)
        self.assertEqual((result.returncode, result.stderr), (0 if arrived == 8 else 1, b""), result.stdout)
        self.assertRegex(lines[0], r"\A%s at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}: %d of 8 arrived\Z"
                         % (re.escape(h.expected_machine_name()), arrived))
        level = SEVERITY_NAMES
        # The line of each severity, where one before it is missing.
        line = {s: s + 1 - len([m for m in missing if m < s]) for s in range(8)}
        filed = {
            "rsyslog": lambda s: f"{self.where('classified')}:{line[s]} kern.{level[s]}; "
                                 f"{self.where('default')}:{line[s]}; {self.where('messages')}:{line[s]}",
            "syslog-ng": lambda s: f"{inputs[0]}:{s + 1}; {inputs[1]}:{s + 1}",
            "inetutils-syslogd": lambda s: f"{self.where(f'user-{s}')}:1",
            # The raw PRI that socklog leaves on 0 is the datagram as received.
            "socklog": lambda s: f"{inputs[0]}:{s + 1}" + ("" if s == 0 else f" kern.{['alert', 'crit', 'err', 'warn', 'notice', 'info', 'debug'][s - 1]}"),
        }
        where = places or filed[collector_name]
        self.assertEqual(lines[1:], [f"  {s} {level[s]:<8} " + ("missing" if s in missing else f"{'arrived':<16} {where(s)}")
                                     for s in range(8)])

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

    def test_check_finds_the_severity_a_rule_discarded(self):
        self.start_rsyslog(rules="if $syslogseverity == 5 then stop")
        self.run_with_fixed_clock_if_possible()
        self.filed("default", 7)
        self.assertChecked("rsyslog", [self.work], missing=[5])

    def test_check_names_the_file_each_severity_was_filed_in(self):
        rules = "\n".join(f'if $syslogseverity == {s} then {{ action(type="omfile" file="{self.work}/by-severity/{s}.log") '
                          'stop }' for s in range(8))
        self.start_rsyslog(rules=rules)
        self.run_with_fixed_clock_if_possible()
        for s in range(8):
            self.filed(os.path.join("by-severity", f"{s}.log"), 1)
        folder = os.path.join(self.work, "by-severity")
        self.assertChecked("rsyslog", [folder], places=lambda s: f"{folder}{SEPARATOR}{s}.log:1")

    def test_check_waits_for_the_run_the_program_sends_meanwhile(self):
        """Started first, the check ends as soon as the eighth is filed;
        with nothing sent, when the time is up."""
        self.start_rsyslog()
        nothing = h.check("--wait", "1", self.work)
        self.assertEqual(nothing.returncode, 1, nothing)
        self.assertTrue(nothing.stdout.startswith(b"No message of syslogtest was filed in the 1 seconds waited"))
        started = time.monotonic()
        check = subprocess.Popen(h.check_command("--wait", "60", self.work), stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env={"PATH": os.environ["PATH"], **h.wine_environment()})
        self.addCleanup(lambda: check.poll() is None and check.kill())
        time.sleep(1)
        run_program()
        stdout, stderr = map(h.lines_of, check.communicate(timeout=60))
        self.assertLess(time.monotonic() - started, 20)
        self.assertEqual((check.returncode, stderr), (0, b""), stdout)
        self.assertRegex(stdout.splitlines()[0], rb": 8 of 8 arrived\Z")

    def guide_settings(self, first_line):
        """The collector settings of the user guide's block that begins with
        first_line, filing into the work folder instead of /var/log."""
        with open(os.path.join(SOURCE_ROOT, "docs", "user-guide.md")) as f:
            blocks = re.findall(r"(?:^    .*\n)+", f.read(), re.M)
        [block] = [b for b in blocks if b.startswith("    " + first_line)]
        return "".join(line[4:] + "\n" for line in block.splitlines()).replace("/var/log/", self.work + "/")

    def test_the_guides_rsyslog_settings_receive_and_classify_the_eight_apart_from_the_local_rules(self):
        settings = self.guide_settings("# /etc/rsyslog.d/syslogtest.conf")
        config = os.path.join(self.work, "rsyslog.conf")
        with open(config, "w") as f:
            # The daemon's own settings, and a local rule such as Debian's
            # that the network's messages must not reach.
            f.write(f'global(workDirectory="{self.work}")\n' + settings + f'*.* action(type="omfile" file="{self.work}/local")\n')
        self.start_collector(["rsyslogd", "-n", "-f", config, "-i", os.path.join(self.work, "pid")],
                             listening=lambda: udp_port_bound(514, "00000000"))
        self.run_with_fixed_clock_if_possible()
        self.filed("network.log")
        self.assertChecked("rsyslog", [os.path.join(self.work, "network.log")],
                           places=lambda s: f"{os.path.join(self.work, 'network.log')}:{s + 1} kern.{SEVERITY_NAMES[s]}")
        self.assertNotIn(b"SYSLOG test message", read_bytes(os.path.join(self.work, "local")))

    def test_the_guides_syslog_ng_settings_receive_and_classify_the_eight(self):
        settings = self.guide_settings("# /etc/syslog-ng/conf.d/syslogtest.conf")
        config = os.path.join(self.work, "syslog-ng.conf")
        with open(config, "w") as f:
            f.write("@version: 3.38\noptions { use-dns(no); };\n" + settings)
        library = os.path.join(RECEIVERS_ROOT, "usr", "lib", "syslog-ng")
        self.start_collector(
            [os.path.join(RECEIVERS_ROOT, "usr", "sbin", "syslog-ng"), "--foreground", "--no-caps",
             "--cfgfile", config, "--module-path", os.path.join(library, "3.38"),
             "--persist-file", os.path.join(self.work, "persist"), "--pidfile", os.path.join(self.work, "pid"),
             "--control", os.path.join(self.work, "control")],
            env={"LD_LIBRARY_PATH": library}, listening=lambda: udp_port_bound(514, "00000000"))
        self.run_with_fixed_clock_if_possible()
        self.filed("network.log")
        self.assertChecked("syslog-ng", [os.path.join(self.work, "network.log")],
                           places=lambda s: f"{os.path.join(self.work, 'network.log')}:{s + 1} kern.{SEVERITY_NAMES[s]}")

    @unittest.skipUnless(os.path.exists("/etc/rsyslog.conf"), "Debian's rsyslog is not installed")
    def test_debians_rsyslog_listens_on_no_port_and_writes_emergencies_on_every_terminal(self):
        """What the user guide says of Debian's stock rsyslog.conf."""
        with open("/etc/rsyslog.conf") as f:
            stock = f.read()
        self.assertRegex(stock, r"(?m)^#\s*module\(load=\"imudp\"\)")
        self.assertNotRegex(stock, r"(?m)^\s*module\(load=\"imudp\"\)")
        self.assertRegex(stock, r"(?m)^\*\.emerg\s+:omusrmsg:\*$")

    def test_rsyslog_files_what_was_sent_under_the_time_of_the_header(self):
        self.assertFiledAsSent("rsyslog", self.start_rsyslog())

    def test_syslog_ng_files_what_was_sent_under_the_time_of_the_header(self):
        self.assertFiledAsSent("syslog-ng", self.start_syslog_ng())

    def test_inetutils_syslogd_files_under_user_at_the_time_it_received_them(self):
        """Network messages go under facility user, whatever their PRI, with
        the daemon's own time in front and the header left in the text."""
        config = os.path.join(self.work, "syslog.conf")
        with open(config, "w") as f:
            f.write("kern.*\t{0}/kern\n".format(self.work))
            for severity, name in enumerate(SEVERITY_NAMES):
                f.write("user.={1}\t{0}/user-{2}\n".format(self.work, name, severity))
        os.mkdir(os.path.join(self.work, "syslog.d"))
        syslogd = self.start_collector(
            [unpacked("usr/sbin/syslogd"), "-n", "-r", "--no-unixaf", "--no-klog", "--no-forward",
             "-b", "127.0.0.1", "-f", config, "-D", os.path.join(self.work, "syslog.d"),
             "-P", os.path.join(self.work, "pid")])
        fixed, before, after = self.run_with_fixed_clock_if_possible()
        lines = [self.filed(f"user-{severity}", 1)[0] for severity in range(8)]
        self.stop(syslogd)
        self.assertChecked("inetutils-syslogd", [self.work])
        self.assertEqual(read_bytes(os.path.join(self.work, "kern")), b"")
        for severity, line in enumerate(lines):
            match = re.fullmatch(rb"([A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d) \S+ (.*)", line)
            self.assertIsNotNone(match, line)
            received = datetime.strptime(f"{before.year} {match[1].decode()}", "%Y %b %d %H:%M:%S")
            self.assertTrue(before <= received.replace(tzinfo=timezone.utc) <= after, (line, before, after))
            # The whole payload but its PRI; under the fixed clock its header
            # says 2031, so the time in front is not the header's.
            self.assertRegex(b"<%d>" % severity + match[2], h.payload_pattern(severity, *h.locales()["C"]))
            if fixed:
                self.assertTrue(match[2].startswith(b"Feb 14 2031 09:08:07: "), line)

    def test_socklog_leaves_pri_0_undecoded(self):
        """socklog writes each message with its facility and level in front,
        but for PRI 0, which it leaves as it came."""
        with open(os.path.join(self.work, "socklog"), "wb") as output:
            socklog = self.start_collector([unpacked("usr/sbin/socklog"), "inet", "127.0.0.1", "514"],
                                           stdout=output)
        self.run_with_fixed_clock_if_possible()
        lines = self.filed("socklog")
        self.stop(socklog)
        self.assertChecked("socklog", [os.path.join(self.work, "socklog")])
        levels = ["alert", "crit", "err", "warn", "notice", "info", "debug"]
        for severity, line in enumerate(lines):
            front = b"127.0.0.1: <0>" if severity == 0 else b"127.0.0.1: kern.%s: " % levels[severity - 1].encode()
            self.assertTrue(line.startswith(front), line)
            self.assertRegex(b"<%d>" % severity + line[len(front):], h.payload_pattern(severity, *h.locales()["C"]))

    def assertEachFileClassifies(self, files, shown):
        """syslogtest-check on files reports the eight, each in every file
        at its line, as shown(file, severity) says it was classified."""
        paths = [os.path.join(self.work, name) for name in files]
        self.assertChecked(None, paths, places=lambda s: "; ".join(
            f"{path}:{s + 1}" + (" " + shown(name, s) if shown(name, s) else "") for name, path in zip(files, paths)))

    def test_rsyslogs_json_and_rfc_5424_files_show_the_classification_whatever_the_senders_locale(self):
        """JSON escapes "/" as "\\/", and keeps the raw PRI beside the
        fields; RFC 5424 and the forwarding format put the collector's PRI
        ahead of a header of its own."""
        for locale in ["C"] + [name for name in ("ja_JP.UTF-8", "hu_HU.UTF-8", "xx_YY.UTF-8") if name in h.locales()][:1]:
            with self.subTest(locale=locale):
                self.setUp()
                rsyslog = self.start_rsyslog(rules=RSYSLOG_STORES.format(work=self.work))
                self.run_with_fixed_clock_if_possible(locale)
                for name in ("jsonf", "jsonmesg", "rfc5424", "forward"):
                    self.filed(name)
                self.stop(rsyslog)
                self.assertEachFileClassifies(
                    ["jsonf", "jsonmesg", "rfc5424", "forward"],
                    lambda name, s: f"kern.{SEVERITY_NAMES[s]}" if name.startswith("json") else f"<{s}>")

    def test_rsyslogs_gzip_file_is_read_while_rsyslog_still_writes_it(self):
        """Flushed but not closed: read as far as it goes, with a note."""
        zipped = os.path.join(self.work, "zipped.gz")
        self.start_rsyslog(rules=f'action(type="omfile" file="{zipped}" zipLevel="6" veryRobustZip="off" '
                                 'flushOnTXEnd="on" asyncWriting="on" flushInterval="1")')
        self.run_with_fixed_clock_if_possible()

        def unpacked_lines():
            return zlib.decompressobj(31).decompress(read_bytes(zipped)).count(b"\n")
        wait_for(lambda: unpacked_lines() >= 8, "rsyslog to flush eight lines into its gzip file")
        result = h.check(zipped, env=self.clock)
        self.assertEqual(result.returncode, 0, result)
        self.assertRegex(result.stdout.decode().splitlines()[0], r": 8 of 8 arrived\Z")
        self.assertRegex(result.stderr, rb"\Asyslogtest-check: note: '.*zipped\.gz' ends inside its compressed "
                                        rb"data, as a file still being written does: read as far as it goes\r?\n\Z")

    def test_journald_behind_rsyslog_keeps_the_classification_its_json_shows(self):
        """rsyslog's omjournal into a journald of the test's own, in a mount
        namespace with its own /run, read back with journalctl: as JSON
        each row shows the classification, in the short form none."""
        journald = "/lib/systemd/systemd-journald"
        if not os.path.exists(journald):
            self.skipTest("systemd-journald is not installed")
        journal = os.path.join(self.work, "journal")
        os.mkdir(journal)
        config = os.path.join(self.work, "rsyslog.conf")
        with open(config, "w") as f:
            f.write(f'global(workDirectory="{self.work}")\nmodule(load="imudp")\n'
                    'input(type="imudp" address="127.0.0.1" port="514")\n'
                    'module(load="omjournal")\naction(type="omjournal")\n')
        script = f"""
            mount -t tmpfs none /run && mkdir -p /run/systemd/journal /run/log/journal
            mount --bind {journal} /run/log/journal
            {journald} & journald=$!
            for i in $(seq 50); do [ -S /run/systemd/journal/socket ] && break; sleep 0.1; done
            [ -S /run/systemd/journal/socket ] || {{ echo "journald made no socket" >&2; kill $journald; exit 3; }}
            rsyslogd -n -f {config} -i {self.work}/pid & rsyslogd=$!
            trap 'kill $rsyslogd $journald; wait' TERM
            wait $rsyslogd
            kill $journald
        """
        process = subprocess.Popen(["unshare", "--mount", "--propagation", "private", "sh", "-c", script],
                                   stderr=subprocess.PIPE, env=dict(os.environ, TZ="UTC"))
        self.addCleanup(self.stop, process)
        wait_for(lambda: udp_port_bound(514) or process.poll() is not None, "rsyslog to listen")
        if process.poll() is not None:
            self.skipTest(f"journald could not be started here: {process.stderr.read().decode().strip()}")
        self.run_with_fixed_clock_if_possible()

        def journal_as(form):
            return subprocess.run(["journalctl", "-D", journal, "--no-pager", "-o", form], capture_output=True,
                                  check=True).stdout
        wait_for(lambda: journal_as("json").count(b"severity=") >= 8, "journald to keep eight messages")
        for form, shown in (("json", lambda s: f" kern.{SEVERITY_NAMES[s]}"), ("short", lambda s: "")):
            with self.subTest(form=form):
                result = h.check("-", input=journal_as(form), env=self.clock)
                self.assertEqual((result.returncode, result.stderr), (0, b""), result.stdout)
                rows = result.stdout.decode().splitlines()
                self.assertRegex(rows[0], r": 8 of 8 arrived\Z")
                for s, row in enumerate(rows[1:9]):
                    self.assertRegex(row, rf"\A  {s} {SEVERITY_NAMES[s]:<8} arrived {{10}}\(standard input\):\d+"
                                          rf"{re.escape(shown(s))}\Z")

    def test_rsyslog_into_postgresql_read_back_as_json_and_as_a_table(self):
        """A PostgreSQL server of the test's own, on a Unix socket only;
        rsyslog's ompgsql files the eight into SystemEvents, its schema as
        the package ships it; psql reads them back."""
        server = "/usr/lib/postgresql/15/bin"
        if not os.path.exists(os.path.join(server, "postgres")):
            self.skipTest("PostgreSQL 15 is not installed")
        os.chmod(self.work, 0o755)  # for the server's own user
        data, sockets = os.path.join(self.work, "data"), os.path.join(self.work, "sockets")
        for folder in (data, sockets):
            os.mkdir(folder, 0o700)
            shutil.chown(folder, "postgres", "postgres")
        as_postgres = ["runuser", "-u", "postgres", "--"]
        subprocess.run(as_postgres + [os.path.join(server, "initdb"), "-D", data, "-A", "trust", "-U", "postgres"],
                       check=True, capture_output=True)
        postgres = subprocess.Popen(as_postgres + [os.path.join(server, "postgres"), "-D", data, "-k", sockets,
                                                   "-c", "listen_addresses="], stderr=subprocess.PIPE)
        self.addCleanup(self.stop, postgres)

        def psql(*args, database="syslog"):
            return subprocess.run(["psql", "-h", sockets, "-U", "postgres", "-d", database, "-X", *args],
                                  capture_output=True)
        wait_for(lambda: psql("-c", "select 1", database="postgres").returncode == 0, "PostgreSQL to take connections")
        self.assertEqual(psql("-c", "create database syslog", database="postgres").returncode, 0)
        schema = unpacked("usr/share/dbconfig-common/data/rsyslog-pgsql/install/pgsql")
        self.assertEqual(psql("-f", schema).returncode, 0)
        module = unpacked(f"usr/lib/{h.ELF_MACHINES[62][2]}/rsyslog/ompgsql.so")
        self.start_rsyslog(rules=f'module(load="{module}")\n'
                                 f'action(type="ompgsql" server="{sockets}" db="syslog" user="postgres" pass="")')
        self.run_with_fixed_clock_if_possible()
        wait_for(lambda: psql("-At", "-c", "select count(*) from systemevents").stdout.strip() == b"8",
                 "rsyslog to file eight rows")
        for form, args, shown in (
                ("JSON lines", ["-At", "-c", "select row_to_json(e) from systemevents e order by id"],
                 lambda s: f" kern.{SEVERITY_NAMES[s]}"),
                ("the aligned table", ["-c", "select * from systemevents order by id"], lambda s: "")):
            with self.subTest(form=form):
                result = h.check("-", input=psql(*args).stdout, env=self.clock)
                self.assertEqual((result.returncode, result.stderr), (0, b""), result.stdout)
                rows = result.stdout.decode().splitlines()
                self.assertRegex(rows[0], r": 8 of 8 arrived\Z")
                lines = (lambda s: s + 1) if form == "JSON lines" else (lambda s: s + 3)  # the table's heading
                self.assertEqual(rows[1:9], [f"  {s} {SEVERITY_NAMES[s]:<8} {'arrived':<16} (standard input):{lines(s)}"
                                             + shown(s) for s in range(8)])

    @unittest.skipIf(h.WINE, "Wine gives every program of one prefix the same computer name")
    def test_a_fleet_in_one_report(self):
        """A thousand machines expected, each the real program in a UTS
        namespace of its own with its own host name, all sending into one
        rsyslog: 7 never run, and for 3 a rule discards severity 5. (A
        hundred where each run goes through an emulator.)"""
        size = 100 if h.EMULATOR else 1000
        names = [f"fleet-{i:04}" for i in range(size)]
        silent, discarded = set(names[10:17]), names[20:23]
        rule = " or ".join(f'$msg contains " message {name} at "' for name in discarded)
        self.start_rsyslog(rules=f"if ({rule}) and $syslogseverity == 5 then stop")
        for name in names:
            if name in silent:
                continue
            result = subprocess.run(["unshare", "--uts", "sh", "-c", 'hostname "$0" && exec "$@"', name,
                                     *h.program_command()], env=h.program_environment(), capture_output=True,
                                    timeout=60)
            self.assertEqual((result.returncode, result.stdout), (0, b"Done\r\n"), (name, result.stderr))
        filed = 8 * (size - len(silent)) - len(discarded)
        self.filed("default", filed)
        expect = os.path.join(self.work, "inventory")
        with open(expect, "w") as f:
            f.write("# every machine of the fleet\n" + "\n".join(names) + "\n")
        default = os.path.join(self.work, "default")
        result = h.check("--expect", expect, default)
        self.assertEqual((result.returncode, result.stderr), (1, b""))
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[-1], f"{size} machines: {size - 10} complete, 3 incomplete, 7 silent")
        self.assertEqual([line for line in lines if line.endswith("silent, no run of it was found")],
                         [f"{name}: silent, no run of it was found" for name in sorted(silent)])
        incomplete = [line.split(" at ")[0] for line in lines if line.endswith(": 7 of 8 arrived")]
        self.assertEqual(incomplete, discarded)
        self.assertEqual(lines.count("  5 notice   missing"), 3)
        self.assertEqual(len(lines), size - 10 + 3 * 9 + 7 + 1)
        records = [json.loads(line) for line in h.check("--json", "--expect", expect, default).stdout.splitlines()]
        statuses = {r["name"]: r["status"] for r in records}
        self.assertEqual(len(statuses), size)
        self.assertEqual({name for name, status in statuses.items() if status == "silent"}, silent)
        self.assertEqual(sorted(name for name, status in statuses.items() if status == "incomplete"), discarded)
        for record in records:
            if record["status"] == "incomplete":
                self.assertEqual([s["severity"] for s in record["severities"] if not s["arrived"]], [5])

    def test_syslog_ngs_json_and_rfc_5424_files_show_the_classification(self):
        self.start_syslog_ng(SYSLOG_NG_STORES)
        self.run_with_fixed_clock_if_possible()
        self.filed("json")
        self.filed("rfc5424")
        self.assertEachFileClassifies(["json", "rfc5424"],
                                      lambda name, s: f"kern.{SEVERITY_NAMES[s]}" if name == "json" else f"<{s}>")

    def test_syslog_ng_without_parsing_files_all_eight_as_user_notice_and_the_check_says_so(self):
        """The raw datagram in front is what was received; the facility and
        level behind it, how syslog-ng filed it."""
        self.start_syslog_ng(SYSLOG_NG_UNPARSED)
        self.run_with_fixed_clock_if_possible()
        lines = self.filed("unparsed")
        self.assertTrue(all(line.startswith(b"<%d>" % s) and line.endswith(b" [user.notice]") for s, line in enumerate(lines)), lines)
        self.assertEachFileClassifies(["unparsed"], lambda name, s: f"user.notice (sent as kern.{SEVERITY_NAMES[s]})")

    def test_busybox_syslogd_listens_on_no_udp_port(self):
        """busybox's syslogd reads only its local socket: nothing arrives."""
        log = os.path.join(self.work, "busybox")
        # In a mount namespace of its own, so that its /dev/log is not the machine's.
        busybox = self.start_collector(
            ["unshare", "--mount", "--propagation", "private", "sh", "-c", 'mount -t tmpfs none /dev && exec "$@"',
             "sh", unpacked("bin/busybox"), "syslogd", "-n", "-O", log], stdout=subprocess.DEVNULL,
            listening=lambda: b"syslogd started" in read_bytes(log))
        self.assertFalse(any(udp_port_bound(514, address) for address in ("0100007F", "00000000")))
        self.run_with_fixed_clock_if_possible()
        time.sleep(0.3)
        self.stop(busybox)
        self.assertNotIn(b"SYSLOG test message", read_bytes(log))



if __name__ == "__main__":
    import sys
    if "--receivers" in sys.argv:
        at = sys.argv.index("--receivers")
        RECEIVERS_ROOT = os.path.abspath(sys.argv[at + 1])
        del sys.argv[at:at + 2]
    h.main()
