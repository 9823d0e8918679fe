#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the netlist host
# measures a circuit through Pradelin.dll with the reference kernel and
# component modules, prints the readings and the journal, and writes into
# build/demo/ the readings as CSV, their plot (gnuplot) and a picture of the
# thermometer window at the end of the run.
#
#   ./scripts/demo.sh                       the heater (examples/heater.cir)
#   ./scripts/demo.sh diode.cir             any netlist of examples/, or a path
#   ./scripts/demo.sh noground.cir          a circuit the thermometer refuses
#   ./scripts/demo.sh --help                the usage, without building
#
# With a display of the user's, each reading is held 40 ms so that the window
# can be watched climbing, and the window stays up 15 s after the run
# (--pace MS and --hold S change them); without one an Xvfb display is used.
#
# Exits with the netlist host's status: 0 only when every run ended by
# "Time reached" (README.md, "How a run ends").
usage() {
  cat <<'EOF'
usage: ./scripts/demo.sh [<netlist>] [--out <name>] [--hold <s>] [--pace <ms>] [--timeout <s>] [--lang N]
       ./scripts/demo.sh --help | -h
Builds what is missing, then measures the netlist (default examples/heater.cir; a
name of examples/ or a path) through Pradelin.dll and writes into build/demo/ its
readings (<name>.csv), their plot (<name>-plot.png) and the window's picture.
  --hold <s>      keeps the windows up s seconds after the run (15 with a display of yours)
  --pace <ms>     holds each reading's journal line ms milliseconds (40 with a display of yours)
  --timeout <s>   gives up on a run after s seconds times the wait scale (default 300)
  --lang N        the module's language: 1, 4, 7, 9 (default), 10, 12, 13, 16, 17, 22, 25, 33, 57
Exit status: the netlist host's: 0 every run ended by "Time reached"; 1 usage; 2 a netlist
that cannot be read; 3 set-up; 4 a run did not end within the time-out; 5 an error of the
host; 6 a run ended otherwise; 7 an output could not be written (README.md, "How a run ends").
EOF
}
# Help needs no build.
for a in "$@"; do
  case "$a" in --help | -h) usage; exit 0 ;; esac
done
source "$(dirname "$0")/common.sh"
prepare_all
circuit="${1:-heater.cir}"
shift || true
[ -f "$circuit" ] || circuit="$ROOT/examples/$circuit"
circuit="$(cd "$(dirname "$circuit")" && pwd)/$(basename "$circuit")"
args=("$@")

if [ -z "$XVFB_PID" ]; then
  [[ " ${args[*]} " == *" --hold "* ]] || args+=(--hold 15)
  [[ " ${args[*]} " == *" --pace "* ]] || args+=(--pace 40)
fi
name="$(basename "${circuit%.*}")"
mkdir -p "$BUILD/demo"
cd "$BUILD/demo"
# The host deletes what an earlier run left only once it has read the
# netlist; one it refuses must not leave an earlier plot passing for its own.
rm -f "$name.csv" "$name.gp" "$name-plot.png" "$name"-window*.png
status=0
wine "$BUILD/bin/netlist_host.exe" "$circuit" --out "$name" "${args[@]}" || status=$?
if [ -f "$name.gp" ]; then
  gnuplot "$name.gp" && echo "plot: $BUILD/demo/$name-plot.png"
  echo "readings: $BUILD/demo/$name.csv"
fi
for picture in "$name"-window*.png; do
  [ -f "$picture" ] && echo "window picture: $BUILD/demo/$picture"
done
exit "$status"
