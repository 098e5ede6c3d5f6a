#!/usr/bin/env bash
# A window test program run as tools/test runs it (inside tools/with-desktop) writes nothing
# into the user's home folder: neither the one HOME names nor the one the user database names,
# which some libraries read instead (Mesa puts its shader cache there). The user gets an empty
# home folder of the test's own in both, in a private mount namespace, checked afterwards.
# Usage: home_untouched.sh <source tree> <test program> [its arguments]
set -euo pipefail
if [ -z "${HOME_UNTOUCHED_NAMESPACE:-}" ]; then
  export HOME_UNTOUCHED_NAMESPACE=1
  namespace=(unshare --mount --propagation private)
  [ "$(id -u)" -eq 0 ] || namespace+=(--map-root-user)
  exec "${namespace[@]}" -- "$0" "$@"
fi
tree=$1
shift
home=$(mktemp -d)
passwd=$(mktemp)
trap 'rm -rf "$home" "$passwd"' EXIT
uid=$(id -u)
awk -F: -v OFS=: -v uid="$uid" -v home="$home" '$3 == uid { $6 = home } { print }' \
  /etc/passwd >"$passwd"
chmod 644 "$passwd"
mount --bind "$passwd" /etc/passwd
if [ "$(getent passwd "$uid" | cut -d: -f6)" != "$home" ]; then
  echo "home_untouched: the user database still names another home folder" >&2
  exit 1
fi
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME MESA_SHADER_CACHE_DIR
HOME=$home "$tree/tools/with-desktop" "$@"
written=$(find "$home" -mindepth 1 | head -n 20)
if [ -n "$written" ]; then
  echo "home_untouched: the run wrote into the user's home folder:" >&2
  echo "$written" >&2
  exit 1
fi
