# Shared set-up for the demo and the test suite: packages, Wine, X server, build.
# Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PRADELIN_BUILD_DIR:-$ROOT/build}"
# ngspice is the tests' oracle for the reference kernel; gnuplot draws the demo's plot;
# the reference kernel solves with Eigen's sparse LU.
# The fonts give the window's face the scripts its languages are written in
# (see prepare_fonts).
PACKAGES=(g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 xvfb googletest cmake python3 ngspice gnuplot-nox
          libeigen3-dev fonts-dejavu-core fonts-dejavu-extra fonts-droid-fallback fonts-lohit-deva)

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# Jobs at once for the build and for CTest: the processors this shell may
# use (nproc counts the affinity: under `taskset -c 0,1` it says 2), at most
# 8, since the machine may be shared.
machine_jobs() {
  local n; n=$(nproc 2>/dev/null || echo 1)
  [ "$n" -ge 1 ] || n=1
  [ "$n" -le 8 ] || n=8
  echo "$n"
}

configure_and_build() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j"${PRADELIN_BUILD_JOBS:-$(machine_jobs)}"
}

export WINEPREFIX="$BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=d"

prepare_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    timeout 900 wineboot -i >/dev/null 2>&1 || true
  fi
  # Xvfb has no window manager: Wine would wait 2 s for one at every
  # DestroyWindow of a shown window. Unmanaged windows do not wait.
  if [ ! -f "$WINEPREFIX/.unmanaged" ]; then
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
    touch "$WINEPREFIX/.unmanaged"
  fi
  prepare_fonts
  # Caption buttons draw their glyphs from Marlett. Wine ships the font but
  # this prefix does not find it, and the close button shows the letter "r".
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$fonts/marlett.ttf" ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
}

# The window asks for "MS Sans Serif" and Wine draws its caption with "MS
# Shell Dlg"; in this prefix both come out as a face with Latin, Greek and
# Cyrillic only. As on Windows, they are mapped to an outline face that links
# to the fonts of the other scripts. Wine shapes a text with that face alone
# and takes no Hebrew from a linked one, so the face has Arabic and Hebrew of
# its own; at the window's size DejaVu Sans Condensed is within a pixel or two
# of the widths of the face chosen before, so Latin texts keep their places.
# Wine looks links up by the face's full name, so each style gets its entry.
# A prefix set up before, or otherwise, is set up again once.
FONT_SETUP_VERSION=9
FONT_BASE="DejaVu Sans Condensed"
FONT_LINKED_FACES=("DejaVu Sans Condensed" "DejaVu Sans Condensed Bold")
FONT_LINKS=("DejaVuSans.ttf,DejaVu Sans" "DroidSansFallbackFull.ttf,Droid Sans Fallback"
            "Lohit-Devanagari.ttf,Lohit Devanagari")

# A REG_MULTI_SZ of the (ASCII) arguments as regedit reads it from a REGEDIT4
# file: hex(7) of the bytes of each text and its nul, then a nul.
reg_multi_sz() {
  printf '%s\0' "$@" | od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,*$/,00/'
}

prepare_fonts() {
  local marker="$WINEPREFIX/.fonts"
  [ "$(cat "$marker" 2>/dev/null)" = "$FONT_SETUP_VERSION" ] && return 0
  local reg="$WINEPREFIX/fonts.reg" face links
  links="$(reg_multi_sz "${FONT_LINKS[@]}")"
  {
    printf 'REGEDIT4\n\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\n'
    printf '"%s"="%s"\n' "MS Sans Serif" "$FONT_BASE" "MS Shell Dlg" "$FONT_BASE"
    printf '\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\n'
    for face in "${FONT_LINKED_FACES[@]}"; do printf '"%s"=hex(7):%s\n' "$face" "$links"; done
  } >"$reg"
  if timeout 60 wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1; then
    timeout 60 wineserver -w || true
    echo "$FONT_SETUP_VERSION" >"$marker"
  else
    echo "warning: the prefix's fonts could not be set up" >&2
  fi
}

XVFB_PID=""
start_x_server() {
  # A local display is used only when its server is really there.
  if [ -n "${DISPLAY:-}" ]; then
    local d="${DISPLAY#*:}"
    d="${d%%.*}"
    if [[ "$DISPLAY" != :* ]] || [ -e "/tmp/.X11-unix/X$d" ]; then return; fi
  fi
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 300); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}

stop_x_server() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  XVFB_PID=""
}

# True when this prefix's desktop process runs. Shell builtins for every
# process; grep only for the few that are explorer.exe.
desktop_is_up() {
  local p a0 a1
  for p in /proc/[0-9]*; do
    a0="" a1=""
    { IFS= read -r -d '' a0 && IFS= read -r -d '' a1; } 2>/dev/null <"$p/cmdline" || true
    [[ "$a0" == *explorer.exe && "$a1" == /desktop* ]] || continue
    grep -qszxF "WINEPREFIX=$WINEPREFIX" "$p/environ" && return 0
  done
  return 1
}

# One Wine server for the prefix for the whole run. Left to itself, each
# test's process starts one that ends 3 s after its last client; a process
# that starts while it is going away fails at once without a word. Its
# output goes nowhere, so that it holds no test's output open.
start_wine_server() {
  if ! wineserver -p </dev/null >/dev/null 2>&1; then
    # One is already there (a run not cleaned up, a lingering one): it may
    # go away under the tests, so it makes way for a persistent one.
    timeout 10 wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1
  fi
  # The prefix's services (services.exe, plugplay, rpcss, ...) live as long
  # as the server and keep the output of the program that started them open:
  # started here, they hold nothing of a test's.
  timeout 300 wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  # Wine's desktop process ends soon after the last program that uses it, and
  # the next one starts it again with its own output: a test's output would
  # stay open while later tests keep that desktop busy. A hidden window of our
  # own keeps one desktop, started here, for the whole run.
  local keeper="$BUILD/bin/desktop_keeper.exe"
  if [ -f "$keeper" ]; then
    wine "$keeper" </dev/null >/dev/null 2>&1 &
    # A busy machine may take seconds to start it; it is waited for, boundedly.
    local end=$((SECONDS + 30))
    until desktop_is_up || [ "$SECONDS" -ge "$end" ]; do sleep 0.1; done
  fi
}

stop_wine_server() {
  wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
}

# Whatever way the run ends: the Wine server, then the X server it drew on.
clean_up() {
  stop_wine_server
  stop_x_server
}

# Everything before running anything: packages, build, X server, Wine prefix
# and its server. The caller's exit (or Ctrl-C) takes them down again.
prepare_all() {
  install_missing_packages
  configure_and_build
  trap clean_up EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  start_x_server
  prepare_wine
  start_wine_server
}
