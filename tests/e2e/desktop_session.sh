#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the end-to-end suite of the desktop program (quillmar_e2e.py) on a private D-Bus session
# bus, on which the accessibility bus starts when the program asks for it.
#   bash tests/e2e/desktop_session.sh QUILLMAR DATA_FOLDER [WORK_FOLDER]
# QUILLMAR is the built program, DATA_FOLDER the build's share/quillmar.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 QUILLMAR DATA_FOLDER [WORK_FOLDER]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
quillmar=$(realpath "$1")
data=$(realpath "$2")
work=${3:-$(mktemp -d /tmp/quillmar-e2e.XXXXXX)}
mkdir -p "$work"
for tool in Xvfb openbox dbus-run-session xdotool; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "e2e: python3-pyatspi is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }

# A private session bus: nothing of the desktop the suite may run in is touched. The suite starts
# its own X server and window manager.
exec dbus-run-session -- /usr/bin/python3 "$here/quillmar_e2e.py" "$quillmar" "$data" "$work"
