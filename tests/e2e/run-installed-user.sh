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

prefix=$build/tests/e2e/installed-prefix
rm -rf "$prefix"
(umask 022 && cmake --install "$build" --prefix "$prefix" >/dev/null)
chown -R root:root "$prefix"
chmod -R go-w "$prefix"

rm -rf "$artifacts"
mkdir -p "$artifacts"
chown "$user:" "$artifacts"
exec "$here/run-e2e.sh" --script installed_user_e2e.py --user "$user" \
  "$prefix/bin/Quillmoor" "$artifacts"
