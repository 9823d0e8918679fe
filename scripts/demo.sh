#!/usr/bin/env bash
# Installs what is missing, builds, and runs the host stand-in on the bundled
# sample circuit: it loads Pradelin.dll and opens a thermometer window.
# Without a display of the user's, nobody can close the window: the demo then
# switches Power on, saves a picture of the window and ends after 8 s.
source "$(dirname "$0")/common.sh"
prepare_all
circuit="$ROOT/examples/${1:-divider.circuit}"
shift || true
args=("$@")
if [ -n "$XVFB_PID" ] && [[ " ${args[*]} " != *" --seconds "* ]]; then
  args+=(--seconds 8 --power --screenshot "$BUILD/demo.png")
fi
cd "$BUILD/bin"
wine demo_host.exe "$circuit" "${args[@]}"
