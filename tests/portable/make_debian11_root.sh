#!/bin/sh
# Makes a Debian 11 root (glibc 2.31) with every locale, for the portable
# program to run in: once, as a second run keeps the one it made. Fails,
# saying why, where none can be made, such as without the Debian mirror.
set -eu
root=$1
[ -e "$root/.made-by-syslogtest" ] && exit 0
rm -rf "$root.part"
if ! debootstrap --variant=minbase --include=locales-all bullseye "$root.part" http://deb.debian.org/debian \
    >"$root.log" 2>&1; then
  echo "cannot make a Debian 11 root: debootstrap failed (is deb.debian.org reachable?); its log, $root.log, ends:" >&2
  tail -n 5 "$root.log" >&2
  exit 1
fi
touch "$root.part/.made-by-syslogtest"
rm -rf "$root"
mv "$root.part" "$root"
