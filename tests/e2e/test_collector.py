#!/usr/bin/env python3
"""A real collector and an independent look at the wire.

rsyslog, started here in the foreground with a configuration of our own,
listens on 127.0.0.1:514 while tcpdump and a packet socket of our own watch
the loopback interface; one run of the program must leave the same eight
messages in all three. See harness.py for how the tests run."""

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

RSYSLOG_CONFIG = """\
global(workDirectory="{work}")
module(load="imudp")
input(type="imudp" address="127.0.0.1" port="514")
template(name="record" type="list") {{
  property(name="pri") constant(value="|")
  property(name="syslogseverity") constant(value="|")
  property(name="syslogfacility") constant(value="|")
  property(name="syslogfacility-text") constant(value="|")
  property(name="rawmsg") constant(value="\\n")
}}
action(type="omfile" file="{work}/messages" template="record")
"""

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4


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
        process = subprocess.Popen(["rsyslogd", "-n", "-f", config, "-i", os.path.join(self.work, "pid")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(self.stop, process)
        wait_for(lambda: udp_port_bound(514) or process.poll() is not None, "rsyslog to listen")
        self.assertIsNone(process.poll(), process.stderr.read() if process.poll() is not None else "")
        return process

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
        wait_for(lambda: os.path.exists(messages) and open(messages, "rb").read().count(b"\n") >= 8,
                 "rsyslog to file eight messages")
        self.stop(rsyslog)
        with open(messages, "rb") as f:
            records = f.read().split(b"\n")
        self.assertEqual(records[-1], b"")
        self.assertEqual(len(records[:-1]), 8, records)
        for severity, (record, payload) in enumerate(zip(records, payloads)):
            pri, sev, facility, facility_text, raw = record.split(b"|", 4)
            self.assertEqual((pri, sev, facility, facility_text), (b"%d" % severity, b"%d" % severity, b"0", b"kern"))
            self.assertEqual(raw, payload)


if __name__ == "__main__":
    h.main()
