#!/usr/bin/env bash
# Runs the end-to-end suite inside a private desktop, in a network namespace whose only
# network is loopback, so the start without network never depends on the machine's own.
# A private /tmp keeps its X display, buses and files apart from any other desktop; what
# this run needs from the real /tmp (a checkout, a build or an artifacts folder there) is
# bound into it at the same path.
# Usage: run-e2e.sh [--script file.py] [--desktop tools/with-...] [--user name]
#                   <Quillmoor binary> <folder for screenshots and logs>
# The script (in tests/e2e, quillmoor_e2e.py unless given) runs inside the desktop that the
# tool starts (tools/with-desktop unless given), with a fresh home folder; with --user, desktop
# and script run as that user (root starts the run).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=quillmoor_e2e.py
desktop=with-desktop
user=""
while [ $# -gt 0 ]; do
  case "$1" in
    --script) script=$2; shift 2 ;;
    --desktop) desktop=$(basename "$2"); shift 2 ;;
    --user) user=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ -z "${QUILLMOOR_E2E_IN_NETNS:-}" ]; then
  export QUILLMOOR_E2E_IN_NETNS=1
  # The artifacts folder is made afresh by the run; its parent has to be there to be kept.
  mkdir -p "$(dirname "$(realpath -m "${!#}")")"
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net --mount -- "$0" --script "$script" --desktop "$desktop" --user "$user" "$@"
  fi
  exec unshare --net --mount --map-root-user -- "$0" --script "$script" --desktop "$desktop" --user "$user" "$@"
fi
ip link set lo up

# The top-level entries of the real /tmp that hold the tree or an argument.
keep=()
for path in "$here/../.." "$@"; do
  case "$(realpath -m "$path")" in
    /tmp/*)
      entry=$(realpath -m "$path" | cut -d/ -f3)
      [[ " ${keep[*]} " == *" $entry "* ]] || keep+=("$entry")
      ;;
  esac
done
exec 7</tmp
mount -t tmpfs -o mode=1777 tmpfs /tmp
# Tools that change /tmp for their desktop (tools/with-gnome-wayland) do it only in this one.
export QUILLMOOR_PRIVATE_TMP=$$
for entry in "${keep[@]}"; do
  source="/proc/self/fd/7/$entry"
  if [ -d "$source" ]; then mkdir "/tmp/$entry"; else touch "/tmp/$entry"; fi
  # Not canonicalized: by name the source would be the new, empty /tmp's entry.
  mount --no-canonicalize --bind "$source" "/tmp/$entry"
done
exec 7<&-
unset WITH_DESKTOP_DISPLAY
# A fresh home folder in the private /tmp, gone with it: nothing of the run (profiles, caches,
# NSS databases, the desktop's own files) reaches the caller's, even outside tools/with-desktop.
home=$(mktemp -d)
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
if [ -n "$user" ]; then
  chown "$user:" "$home"
  exec runuser -u "$user" -- env HOME="$home" USER="$user" LOGNAME="$user" \
    "$here/../../tools/$desktop" /usr/bin/python3 "$here/$script" "$@"
fi
export HOME=$home
exec "$here/../../tools/$desktop" /usr/bin/python3 "$here/$script" "$@"
