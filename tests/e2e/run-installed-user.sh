#!/usr/bin/env bash
# Installs the program with `cmake --install` into a prefix that only root may write, then runs
# installed_user_e2e.py as an ordinary user (created when missing) in a private desktop, with
# loopback as the only network (run-e2e.sh). Needs root: it exits 77 (skipped) otherwise.
# Usage: run-installed-user.sh <build folder> <folder for logs>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
artifacts=$(realpath -m "$2")
user=quillmoor-e2e
if [ "$(id -u)" -ne 0 ]; then
  echo "run-installed-user.sh: needs root to install for and switch to another user; skipped" >&2
  exit 77
fi
id "$user" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "$user"

# The checkout may sit in a home folder the user cannot enter (root's is 0700): the prefix,
# what the user runs (the desktop tools and the e2e scripts) and the logs live in a fresh
# folder of their own, readable by all and writable by root alone; the logs are copied back.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
(umask 022 && cmake --install "$build" --prefix "$prefix" >/dev/null)
mkdir -p "$work/tree/tools" "$work/tree/tests/e2e"
cp "$here/../../tools/with-desktop" "$here/../../tools/with-gnome-wayland" "$work/tree/tools/"
cp "$here"/*.py "$here"/*.sh "$work/tree/tests/e2e/"
chown -R root:root "$work"
chmod -R go-w,a+rX "$work"
mkdir "$work/artifacts"
chown "$user:" "$work/artifacts"

status=0
"$work/tree/tests/e2e/run-e2e.sh" --script installed_user_e2e.py --user "$user" \
  "$prefix/bin/Quillmoor" "$work/artifacts" || status=$?
rm -rf "$artifacts"
mkdir -p "$artifacts"
cp -r "$work/artifacts/." "$artifacts/"
exit "$status"
