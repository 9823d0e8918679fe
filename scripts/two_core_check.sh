#!/usr/bin/env bash
# Does the suite hold on a small, busy machine? Runs the test command
# (scripts/test.sh) pinned to two cores, beside a load of its own on the same
# two cores, several times in a row, and prints each run's time and result.
# Not part of CI: it takes a while.
#
#   ./scripts/two_core_check.sh [--runs N] [--cores LIST] [--load N] [--existing | --build-dir DIR] [--keep]
#
#   --runs N         runs in a row (3)
#   --cores LIST     the cores, as taskset takes them (0,1)
#   --load N         busy loops beside the suite on those cores (2)
#   (default)        a fresh build folder, as a new clone has: the first run
#                    includes the whole build and a new Wine prefix, the later
#                    ones the test command over what it built; removed at the
#                    end unless --keep
#   --build-dir DIR  build in DIR (kept)
#   --existing       the usual build/ folder
#
# Each run's output is kept in a log folder named at the start.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=3
cores=0,1
load=2
build=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --load) load="$2"; shift 2 ;;
    --build-dir) build="$2"; keep=1; shift 2 ;;
    --existing) build="$ROOT/build"; keep=1; shift ;;
    --keep) keep=1; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
fresh=0
if [ -z "$build" ]; then
  build="$(mktemp -d "${TMPDIR:-/tmp}/pradelin-two-cores.XXXXXX")"
  fresh=1
fi
mkdir -p "$build"
build="$(cd "$build" && pwd)"
logs="$(mktemp -d "${TMPDIR:-/tmp}/pradelin-two-cores-logs.XXXXXX")"

load_pids=()
stop_load() {
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${load_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  load_pids=()
}
# The suite runs in a session of its own, so that a kill of this script takes
# down all of it (test.sh, CTest, the tests, Wine), not only this shell.
suite_pid=""
stop_suite() {
  [ -n "$suite_pid" ] || return 0
  kill -TERM -- "-$suite_pid" 2>/dev/null || true
  wait "$suite_pid" 2>/dev/null || true
  # Its own clean-up may take a while; what is left after 60 s is killed.
  local end=$((SECONDS + 60))
  while kill -0 -- "-$suite_pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
  kill -KILL -- "-$suite_pid" 2>/dev/null || true
  suite_pid=""
}
finish() {
  stop_suite
  stop_load
  if [ "$fresh" -eq 1 ] && [ "$keep" -eq 0 ]; then rm -rf "$build"; fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The load: plain busy loops, as other work on the machine would be. Each
# ends with this script, even when the script is killed and its trap never
# runs.
for _ in $(seq "$load"); do
  taskset -c "$cores" bash -c 'while kill -0 '"$$"' 2>/dev/null; do :; done' &
  load_pids+=($!)
done

echo "two-core check: $runs runs of scripts/test.sh on cores $cores with $load busy loops beside it"
echo "build folder: $build ($([ "$fresh" -eq 1 ] && echo "fresh: the first run builds everything" || echo "as it is"))"
echo "logs: $logs"
echo "wait scale: ${PRADELIN_WAIT_SCALE:-default}; started $(date '+%F %T')"
passed=0
for k in $(seq "$runs"); do
  log="$logs/run-$k.log"
  start=$(date +%s%N)
  status=0
  # In the background, so that a signal to this script is handled at once,
  # not when the whole suite has ended.
  PRADELIN_BUILD_DIR="$build" setsid -w taskset -c "$cores" "$ROOT/scripts/test.sh" >"$log" 2>&1 &
  suite_pid=$!
  wait "$suite_pid" || status=$?
  suite_pid=""
  took=$((($(date +%s%N) - start) / 1000000000))
  summary=$(grep -E "tests passed, [0-9]+ tests failed out of" "$log" | tail -1 || true)
  suite=$(grep -E "^Total Test time" "$log" | tail -1 | sed 's/.*= *//' || true)
  if [ "$status" -eq 0 ]; then
    result="passed"
    passed=$((passed + 1))
  else
    result="FAILED (exit $status)"
  fi
  printf 'run %d: %s in %d s (%d min %02d s; CTest %s); %s\n' "$k" "$result" "$took" \
    $((took / 60)) $((took % 60)) "${suite:-?}" \
    "${summary:-no CTest summary, see $log}"
  if [ "$status" -ne 0 ]; then
    sed -n '/The following tests FAILED/,$p' "$log" | head -20
  fi
done
echo "$passed of $runs runs passed; finished $(date '+%F %T')"
[ "$passed" -eq "$runs" ]
