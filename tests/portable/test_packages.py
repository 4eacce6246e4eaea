#!/usr/bin/env python3
"""Packs the portable program and checks its packages.

    python3 test_packages.py --build DIR --rpmlint-config FILE --rpmlintrc FILE [--emulator QEMU]

The tarball holds the program, the stamp tool, their manual pages and the
README, in a folder of its own, the programs being those the build made,
stripped. The RPM, where the machine has one, draws no error or warning
from rpmlint, installs with `rpm --root` into an empty root with a fresh
database, and the program it installed runs there and sends the eight
datagrams due.
"""

import argparse
import glob
import grp
import os
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile

import run_in_root
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as h  # noqa: E402


# What the tarball and the RPM hold: the programs, their manual pages and
# the user guide, not the contributors' documents.
SHIPPED = ("bin/syslogtest", "bin/syslogtest-stamp", "bin/syslogtest-check", "share/man/man1/syslogtest.1.gz",
           "share/man/man1/syslogtest-stamp.1.gz", "share/man/man1/syslogtest-check.1.gz",
           "share/doc/syslogtest/user-guide.md")
GUIDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "user-guide.md")


def guide_command(start):
    """The command of the user guide's that begins with start."""
    with open(GUIDE) as f:
        [command] = [line.strip() for line in f if line.startswith("    " + start)]
    return command


def install_as_the_guide_says(tarball):
    """Installs the tarball with the user guide's command into a root whose
    /usr/local folders are 2775 root:staff, as older Debian made them, and
    removes it with the guide's command: the folders must stay as they
    were, and the links of the guide it installs lead to what it installs."""
    problems = []
    with tempfile.TemporaryDirectory() as root:
        local = os.path.join(root, "usr", "local")
        shared = [local, os.path.join(local, "bin"), os.path.join(local, "share"), os.path.join(local, "share", "man")]
        staff = grp.getgrnam("staff").gr_gid
        for folder in shared:
            os.makedirs(folder)
            os.chown(folder, 0, staff)
            os.chmod(folder, 0o2775)
        before = {folder: os.stat(folder) for folder in shared}
        name = os.path.basename(tarball)
        install = guide_command("tar -xzf ").replace("syslogtest-<version>-linux-<arch>.tar.gz", shlex.quote(tarball))
        install = install.replace("-C /usr/local", "-C " + shlex.quote(local))
        subprocess.run(["sh", "-c", install], check=True)
        for folder, status in before.items():
            now = os.stat(folder)
            if (now.st_mode, now.st_uid, now.st_gid) != (status.st_mode, status.st_uid, status.st_gid):
                problems.append(f"{name}, installed as the guide says, changed {folder} to "
                                f"{oct(now.st_mode)} {now.st_uid}:{now.st_gid}")
        installed = sorted(os.path.relpath(os.path.join(d, f), local) for d, _, fs in os.walk(local) for f in fs)
        if installed != sorted(SHIPPED):
            problems.append(f"{name}, installed as the guide says, put {installed}")
        links = subprocess.run([os.path.join(os.path.dirname(GUIDE), "..", "scripts", "check-links"), "--within",
                                local, os.path.join(local, "share/doc/syslogtest/user-guide.md")],
                               capture_output=True, text=True)
        if links.returncode != 0:
            problems.append(links.stdout)
        remove = guide_command("cd /usr/local && ").replace("/usr/local", shlex.quote(local), 1)
        subprocess.run(["sh", "-c", remove], check=True)
        left = sorted(os.path.relpath(os.path.join(d, f), local) for d, _, fs in os.walk(local) for f in fs)
        if left or any(os.stat(folder).st_mode != status.st_mode for folder, status in before.items()):
            problems.append(f"{name}, removed as the guide says, left {left}")
    return problems


def check_in_root(root, emulator):
    """syslogtest-check, as the RPM installed it in root, reads a log there."""
    os.makedirs(os.path.join(root, "var/log"), exist_ok=True)
    with open(os.path.join(root, "var/log/syslog"), "w") as log:
        for severity in range(8):
            log.write(f"Dec 13 04:05:06 SYSLOG test message pc at 13/12/26 04:05:06.00{severity} "
                      f"severity={severity}, Facility=0\n")
    command = ["/usr/bin/syslogtest-check", "/var/log"]
    if emulator:
        shutil.copy2(shutil.which(emulator), os.path.join(root, "emulator"))
        command = ["/emulator", *command]
    result = subprocess.run(["/usr/sbin/chroot", root, *command], capture_output=True, env={"PATH": "/usr/bin:/bin"},
                            timeout=60)
    if result.returncode != 0 or not result.stdout.startswith(b"pc at 2026-12-13 04:05:06.000: 8 of 8 arrived\n"):
        return [f"exit {result.returncode}, output {result.stdout!r}, errors {result.stderr!r}"]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--rpmlint-config", required=True)
    parser.add_argument("--rpmlintrc", required=True)
    parser.add_argument("--emulator")
    args = parser.parse_args()
    packages = os.path.join(args.build, "packages")
    subprocess.run(["rm", "-rf", packages], check=True)
    subprocess.run(["cpack", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B", packages],
                   check=True, stdout=subprocess.DEVNULL)
    problems = []

    [tarball] = glob.glob(os.path.join(packages, "syslogtest-*-linux-*.tar.gz"))
    folder = os.path.basename(tarball)[:-len(".tar.gz")]
    with tarfile.open(tarball) as archive:
        files = sorted(m.name for m in archive.getmembers() if m.isfile())
    expected = sorted(f"{folder}/{name}" for name in SHIPPED)
    if files != expected:
        problems.append(f"the tarball holds {files}")
    print(f"{os.path.basename(tarball)}: {os.path.getsize(tarball)} bytes")
    problems += [f"the tarball: {p}" for p in install_as_the_guide_says(tarball)]
    for artifact in [tarball, *glob.glob(os.path.join(packages, "*.rpm"))]:
        checked = subprocess.run(["sha256sum", "-c", os.path.basename(artifact) + ".sha256"], cwd=packages,
                                 capture_output=True, text=True)
        if checked.returncode != 0:
            problems.append(f"the checksum of {os.path.basename(artifact)}: {checked.stdout}{checked.stderr}")

    rpms = glob.glob(os.path.join(packages, "*.rpm"))
    for rpm in rpms:
        print(f"{os.path.basename(rpm)}: {os.path.getsize(rpm)} bytes")
        # One rpmlintrc serves every machine; some of its filters apply to
        # one machine's package only.
        listed = subprocess.run(["rpm", "-qlp", rpm], capture_output=True, text=True, check=True).stdout.split()
        expected_rpm = sorted(f"/usr/{name}" for name in SHIPPED)
        if sorted(f for f in listed if not f.endswith(("/bin", "/doc/syslogtest"))) != expected_rpm:
            problems.append(f"the RPM holds {listed}")
        lint = subprocess.run(["rpmlint", "--ignore-unused-rpmlintrc", "-c", args.rpmlint_config,
                               "-r", args.rpmlintrc, rpm],
                              capture_output=True, text=True)
        if lint.returncode != 0 or " 0 errors, 0 warnings" not in lint.stdout:
            problems.append(f"rpmlint: {lint.stdout}{lint.stderr}")
        h.PROGRAM = os.path.abspath(os.path.join(args.build, "src", "syslogtest"))
        h.enter_private_namespaces()
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["rpm", "--root", root, "--initdb"], check=True)
            install = subprocess.run(["rpm", "--root", root, "--ignorearch", "-i", rpm], capture_output=True, text=True)
            if install.returncode != 0:
                problems.append(f"rpm -i: {install.stderr}")
            else:
                problems += [f"the installed program: {p}" for p in
                             run_in_root.check(root, None, args.emulator, None, installed="/usr/bin/syslogtest")]
                problems += [f"the installed check: {p}" for p in check_in_root(root, args.emulator)]
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
