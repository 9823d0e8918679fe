#!/usr/bin/env bash
# Installs what is missing, builds, and runs the host stand-in on the bundled
# sample circuit: it loads Pradelin.dll and opens a thermometer window.
source "$(dirname "$0")/common.sh"
prepare_all
cd "$BUILD/bin"
wine demo_host.exe "$ROOT/examples/${1:-divider.circuit}" "${@:2}"
