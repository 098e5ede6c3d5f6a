#!/usr/bin/env bash
# Runs the end-to-end suite inside a private desktop, in a network namespace whose only
# network is loopback, so the start without network never depends on the machine's own.
# A private /tmp keeps its X display, buses and files apart from any other desktop.
# Usage: run-e2e.sh <Quillmoor binary> <folder for screenshots and logs>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for path in "$@"; do
  case "$(realpath -m "$path")" in
    /tmp | /tmp/*) echo "run-e2e.sh: $path lies under /tmp, which this run replaces" >&2; exit 2 ;;
  esac
done
if [ -z "${QUILLMOOR_E2E_IN_NETNS:-}" ]; then
  export QUILLMOOR_E2E_IN_NETNS=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net --mount -- "$0" "$@"
  fi
  exec unshare --net --mount --map-root-user -- "$0" "$@"
fi
ip link set lo up
mount -t tmpfs -o mode=1777 tmpfs /tmp
unset WITH_DESKTOP_DISPLAY
exec "$here/../../tools/with-desktop" /usr/bin/python3 "$here/quillmoor_e2e.py" "$@"
