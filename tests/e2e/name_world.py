"""A world of names for the tests, inside the namespaces the harness made:
this process moves into a mount namespace of its own, where /etc/hosts,
/etc/resolv.conf and /etc/nsswitch.conf are files of the test's, and a real
DNS server (Debian's dnsmasq) answers on a loopback address. Two scripted
servers stand for the failures dnsmasq will not give: one that never
answers, one that answers every query with a format error, which the
resolver can do nothing about.

    world = NameWorld()          # needs root; once a process
    world.use_server(DNSMASQ)    # which server /etc/resolv.conf names
    world.queries("one.collector.test")   # A queries dnsmasq has had for it
"""

import ctypes
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time

CLONE_NEWNS = 0x00020000

DNSMASQ = "127.0.0.53"
SILENT = "127.0.0.54"
FORMAT_ERROR = "127.0.0.55"

# Name: its IPv4 addresses, as dnsmasq holds them (in this order).
ONE = "one.collector.test"
TWO = "two.collector.test"
IPV6_ONLY = "six.collector.test"
UNKNOWN = "nothere.collector.test"
HOSTS_ONLY = "hostsonly.collector.test"
ADDRESSES = {ONE: ["127.0.5.1"], TWO: ["127.0.6.1", "127.0.6.2"], HOSTS_ONLY: ["127.0.7.1"]}

HOSTS = f"127.0.0.1 localhost\n{ADDRESSES[HOSTS_ONLY][0]} {HOSTS_ONLY}\n"
# The modules a desktop's or an enterprise's switch file names, none of
# which a root here holds.
NSSWITCH = "hosts: files mdns4_minimal [NOTFOUND=return] sss resolve [!UNAVAIL=return] dns myhostname\n"


def resolv_conf(server):
    # One try of one second: a server that never answers costs a second.
    return f"nameserver {server}\noptions timeout:1 attempts:1\n"


class ScriptedServer:
    """A DNS server on address:53 that never answers (rcode None) or
    answers every query with that response code and nothing else."""

    def __init__(self, address, rcode):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((address, 53))
        self.sock.settimeout(0.2)
        self.rcode = rcode
        self.stopped = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stopped:
            try:
                query, peer = self.sock.recvfrom(4096)
            except socket.timeout:
                continue
            if self.rcode is None or len(query) < 12:
                continue
            # The query's id, opcode and recursion bit; a response with no
            # record; its question, as asked.
            flags = bytes([0x80 | (query[2] & 0x79), self.rcode])
            self.sock.sendto(query[:2] + flags + query[4:6] + b"\0" * 6 + query[12:], peer)

    def stop(self):
        self.stopped = True
        self.thread.join()
        self.sock.close()


class NameWorld:
    def __init__(self):
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.unshare(CLONE_NEWNS) != 0:
            raise OSError(ctypes.get_errno(), "cannot make a mount namespace (root needed)")
        subprocess.run(["mount", "--make-rprivate", "/"], check=True)
        self.folder = tempfile.mkdtemp(prefix="syslogtest-names-")
        self.files = {}
        for name, text in [("hosts", HOSTS), ("resolv.conf", resolv_conf(DNSMASQ)), ("nsswitch.conf", NSSWITCH)]:
            self.files[name] = os.path.join(self.folder, name)
            with open(self.files[name], "w") as f:
                f.write(text)
            subprocess.run(["mount", "--bind", self.files[name], f"/etc/{name}"], check=True)
        self.log = os.path.join(self.folder, "queries.log")
        records = [f"--host-record={name},{address}" for name, addresses in ADDRESSES.items()
                   if name != HOSTS_ONLY for address in addresses]
        self.dnsmasq = subprocess.Popen(
            ["dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv", "--no-hosts", "--no-poll",
             f"--listen-address={DNSMASQ}", "--bind-interfaces", "--port=53", "--local=/test/", "--user=root",
             "--pid-file=", "--log-queries", f"--log-facility={self.log}", *records,
             f"--host-record={IPV6_ONLY},fd00::6"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.servers = [ScriptedServer(SILENT, None), ScriptedServer(FORMAT_ERROR, 1)]
        self.wait_until_answering()

    def wait_until_answering(self):
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.getaddrinfo(ONE, None, socket.AF_INET)
                return
            except socket.gaierror:
                if self.dnsmasq.poll() is not None:
                    raise RuntimeError(f"dnsmasq did not start: {self.dnsmasq.stderr.read().decode()}")
                if time.monotonic() > deadline:
                    raise RuntimeError("dnsmasq does not answer")
                time.sleep(0.05)

    def use_server(self, server):
        """Names that server in /etc/resolv.conf, written in place, as the
        bind mount holds the file itself."""
        with open(self.files["resolv.conf"], "w") as f:
            f.write(resolv_conf(server))

    def queries(self, name):
        """How many queries for name's IPv4 address dnsmasq has logged."""
        with open(self.log) as f:
            return sum(1 for line in f if f"query[A] {name} " in line)

    def first_answers(self, name, skip=0):
        """The first address of each answer dnsmasq gave for name, past
        the first skip queries: it turns the order of a name's addresses
        round at each answer."""
        firsts, asked = [], False
        with open(self.log) as f:
            for line in f:
                if f"query[A] {name} " in line:
                    asked = True
                elif asked and f" {name} is " in line:
                    firsts.append(line.rsplit(" is ", 1)[1].strip())
                    asked = False
        return firsts[skip:]

    def bind_into(self, root):
        """The same three files in a root, for a program run there."""
        for name, path in self.files.items():
            target = os.path.join(root, "etc", name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if not os.path.exists(target):
                open(target, "w").close()
            subprocess.run(["mount", "--bind", path, target], check=True)

    def unbind_from(self, root):
        for name in self.files:
            subprocess.run(["umount", os.path.join(root, "etc", name)], check=True)

    def close(self):
        for server in self.servers:
            server.stop()
        self.dnsmasq.terminate()
        self.dnsmasq.wait()
        self.dnsmasq.stderr.close()
        for name in self.files:
            subprocess.run(["umount", f"/etc/{name}"], check=True)
        shutil.rmtree(self.folder)
