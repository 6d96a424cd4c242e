#!/usr/bin/env bash
# static_analysis.sh BUILD_DIR: clang-tidy with the checks in .clang-tidy over the program's own
# sources (driver/, image/, platform/, text/; the Windows ones aside, which need the MinGW build),
# with the compile commands of BUILD_DIR. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
[[ -f $build/compile_commands.json ]] || { echo "static_analysis: no $build/compile_commands.json" >&2; exit 1; }
sources=$(git ls-files 'driver/*.cpp' 'image/*.cpp' 'platform/*.cpp' 'text/*.cpp' | grep -v '_windows\.cpp$')
# One file a process, on every core; the output kept to the findings.
if ! printf '%s\n' $sources | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet \
  2> >(grep -v 'warnings generated' >&2); then
  echo "static_analysis: clang-tidy found something" >&2
  exit 1
fi
echo "static_analysis: clang-tidy clean on $(printf '%s\n' $sources | wc -l) files"
