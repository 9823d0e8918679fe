#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
source "$(dirname "$0")/common.sh"
prepare_all
cd "$BUILD"
# As many tests at once as the build had compilers; PRADELIN_TEST_JOBS sets it.
ctest --output-on-failure -j"${PRADELIN_TEST_JOBS:-$(machine_jobs)}" "$@"
