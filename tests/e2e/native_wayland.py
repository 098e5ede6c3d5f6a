#!/usr/bin/python3
# Runs a window test program on the session's native Wayland (QT_QPA_PLATFORM=wayland),
# inside tools/with-gnome-wayland; its exit status is the result.
# Usage: native_wayland.py <test program> <folder for logs>
import os
import subprocess
import sys

program, artifacts = sys.argv[1], sys.argv[2]
os.makedirs(artifacts, exist_ok=True)
env = dict(os.environ, QT_QPA_PLATFORM="wayland", LANG="C.UTF-8", LC_ALL="C.UTF-8")
sys.exit(subprocess.run([program], env=env, timeout=240).returncode)
