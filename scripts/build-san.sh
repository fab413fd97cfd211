#!/usr/bin/env bash
# Configures and builds the sanitizer build into build-san/ (or $VANTM_SAN_BUILD_DIR): the
# program, its modules and the unit and scenario tests with AddressSanitizer and
# UndefinedBehaviorSanitizer; no benchmarks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
VANTM_BUILD_DIR=${VANTM_SAN_BUILD_DIR:-$here/build-san} \
  bash "$here/scripts/build.sh" -DVANTM_SANITIZE=ON -DVANTM_BUILD_BENCH=OFF "$@"
