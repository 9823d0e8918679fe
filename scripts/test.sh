#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
source "$(dirname "$0")/common.sh"
prepare_all
cd "$BUILD"
ctest --output-on-failure -j"${PRADELIN_TEST_JOBS:-4}" "$@"
