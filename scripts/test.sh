#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
source "$(dirname "$0")/common.sh"
install_missing_packages
configure_and_build
start_x_server
trap stop_x_server EXIT
prepare_wine
cd "$BUILD"
ctest --output-on-failure -j"${PRADELIN_TEST_JOBS:-4}" "$@"
