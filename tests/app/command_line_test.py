#!/usr/bin/python3
# The real program's command line where it ends before any window: --help, --version,
# mistakes, root without --no-sandbox and the option commands print and exit without a display
# or web engine; and its desktop entry passes desktop-file-validate, hands the launcher's address
# to the program and offers the option commands as actions.
# Usage: command_line_test.py <Quillmoor binary> <desktop entry> <Qt version> <Qt WebEngine version>
import os
import re
import subprocess
import sys

HELP_HEAD = "使い方: Quillmoor [オプション] [アドレス]"
# A session bus nobody listens on: an option command never reaches the user's own copies.
NO_BUS = "unix:path=/nonexistent/quillmoor-test-bus"
ROOT_REFUSAL = "Quillmoor: root ではウェブビューのサンドボックスが使えないため起動しません。"
SANDBOX_OFF = "Quillmoor: the web view's sandbox is off, as asked."


def run(binary, *arguments, wrapper=()):
    # No display of any kind, so a window or web engine that started would fail loudly.
    # Nor a sandbox switch of the caller's.
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY",
                           "QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS")}
    env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", DBUS_SESSION_BUS_ADDRESS=NO_BUS)
    result = subprocess.run([*wrapper, binary, *arguments], env=env, capture_output=True,
                            timeout=20)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def main():
    binary, entry, qt_version, engine_version = sys.argv[1:5]
    cases = [
        # arguments, exit status, text on stdout, text on stderr
        (["--help"], 0, HELP_HEAD, ""),
        (["-h"], 0, HELP_HEAD, ""),
        (["--version"], 0, "Quillmoor 1.0.0.0\n", ""),
        (["--bogus"], 2, "", "Quillmoor: 不明なオプションです: bogus\n"),
        (["--bogus", "--help"], 2, "", "不明なオプションです: bogus"),
        (["https://a.example/", "https://b.example/"], 2, "", "アドレスは一つだけ"),
        (["file://server/share/page.html"], 2, "", "ファイルのアドレスが正しくありません"),
        # Option commands: a wrong value is refused before any bus is asked.
        (["--opacity", "101"], 2, "", "使える値: 0 から 100 までの整数"),
        (["--click-through", "sometimes"], 2, "", "使える値: on、off、toggle"),
        (["--all-workspaces"], 2, "", "--all-workspaces には値が必要です"),
        (["--on-top", "on", "https://a.example/"], 2, "", "アドレスと一緒には使えません"),
        (["--on-top", "off"], 1, "", "Quillmoor: セッションバスに接続できない"),
        # What the desktop hands over for other programs, and files that are not there.
        (["smb://server/x.html"], 2, "", "http、https、file 以外のアドレスは開けません: smb://"),
        (["mailto:someone@example.com"], 2, "", "以外のアドレスは開けません: mailto:"),
        (["/nonexistent/quillmoor/page.html"], 2, "", "ファイルが見つかりません: /nonexistent/"),
        (["--no-sandbox", "--version"], 0, "Quillmoor 1.0.0.0\n", ""),
    ]
    if os.geteuid() == 0:
        # Root never gets the web view without its sandbox unless asked; the reason names how.
        cases.append(([], 1, "", ROOT_REFUSAL))
        cases.append((["https://a.example/"], 1, "", "--no-sandbox"))
    else:
        print("skip root without --no-sandbox: not run as root")
    passed = failed = 0
    # A bus of its own with no copy on it (dbus-run-session says a word of its own on stderr).
    private_bus = ("dbus-run-session", "--")
    cases.append((["--on-top", "toggle"], 1, "", "Quillmoor: 起動中の Quillmoor がありません。\n"))
    for arguments, status, out, err in cases:
        wrapper = private_bus if "toggle" in arguments else ()
        code, stdout, stderr = run(binary, *arguments, wrapper=wrapper)
        problems = []
        if code != status:
            problems.append(f"exit {code}, expected {status}")
        if out and out not in stdout or not out and stdout:
            problems.append(f"stdout {stdout!r}, expected {out!r}")
        if err and err not in stderr or not err and stderr:
            problems.append(f"stderr {stderr!r}, expected {err!r}")
        name = " ".join(arguments)
        if problems:
            failed += 1
            print(f"FAIL {name}: {'; '.join(problems)}")
        else:
            passed += 1
            print(f"ok   {name}")

    # --version names the engine the program runs on: the Qt and Qt WebEngine it was built
    # with (the libraries it loads), the Chromium release and the security fixes the engine
    # carries, which are never older than that release.
    code, stdout, stderr = run(binary, "--version")
    version = re.fullmatch(
        "Quillmoor 1\\.0\\.0\\.0\n"
        f"Qt {re.escape(qt_version)}\n"
        f"Qt WebEngine {re.escape(engine_version)}\n"
        "Chromium ([0-9]+)\\.[0-9.]+\n"
        "Chromium security patch level ([0-9]+)\\.[0-9.]+\n", stdout)
    if code != 0 or stderr or not version or int(version[2]) < int(version[1]):
        failed += 1
        print(f"FAIL --version: exit {code}, stdout {stdout!r}, stderr {stderr!r}")
    else:
        passed += 1
        print(f"ok   --version: {stdout!r}")

    if os.geteuid() == 0:
        # With the switch the start goes on, and says so; a platform that does not exist ends
        # it just after, before any window.
        code, stdout, stderr = run(binary, "--no-sandbox", "-platform", "quillmoor-none")
        if code in (0, 1) or ROOT_REFUSAL in stderr or SANDBOX_OFF not in stderr:
            failed += 1
            print(f"FAIL root --no-sandbox: exit {code}, stderr {stderr!r}")
        else:
            passed += 1
            print("ok   root --no-sandbox")

    # The desktop entry: valid, and the launcher's one address reaches the program.
    result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    lines = open(entry, encoding="utf-8").read().splitlines()
    problems = []
    if result.returncode != 0 or result.stdout.strip() or result.stderr.strip():
        problems.append(f"desktop-file-validate: {result.stdout}{result.stderr}")
    if "Exec=Quillmoor %u" not in lines:
        problems.append("no line Exec=Quillmoor %u")
    if "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;" not in lines:
        problems.append("MimeType is not http, https and text/html")
    # A dock's menu offers the two options that matter most away from the window.
    if "Actions=click-through;all-workspaces;" not in lines:
        problems.append("no Actions for click-through and all workspaces")
    for action, command in (("click-through", "Exec=Quillmoor --click-through toggle"),
                            ("all-workspaces", "Exec=Quillmoor --all-workspaces toggle")):
        header = f"[Desktop Action {action}]"
        if header not in lines or command not in lines[lines.index(header):]:
            problems.append(f"{header} does not run {command}")
    if problems:
        failed += 1
        print(f"FAIL desktop entry: {'; '.join(problems)}")
    else:
        passed += 1
        print("ok   desktop entry")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
