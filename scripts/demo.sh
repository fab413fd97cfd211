#!/usr/bin/env bash
# Runs the shell on the demo installation that the build laid out in <build>/demo-install.
set -euo pipefail
build=$1
inst="$build/demo-install"
cd "$inst"
export VANTM_HOME="$inst" VANTM_MODULES="$build/modules"
exec "$build/vantm"
