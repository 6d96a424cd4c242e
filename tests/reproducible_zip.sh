#!/usr/bin/env bash
# reproducible_zip.sh: builds the Windows zip twice from this tree (MinGW-w64), in two new folders
# and under two umasks (022 and 077), and checks that the two zips are the same bytes. Needs
# MinGW-w64 and zip.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "reproducible_zip: $*" >&2; exit 1; }

work=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
for mask in 022 077; do
  (
    umask "$mask"
    build="$work/build-$mask"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DBTNDIM_BENCHMARKS=OFF -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
    cmake --build "$build" --target btndim >/dev/null
    (cd "$build" && cpack -G ZIP >/dev/null)
  )
done
first=$(echo "$work"/build-022/packages/btndim-*-win64.zip)
second=$(echo "$work"/build-077/packages/btndim-*-win64.zip)
[[ -f $first && -f $second ]] || fail "no zip made"
cmp "$first" "$second" || fail "the two zips differ"
echo "reproducible_zip: $(basename "$first"), the same bytes from both builds"
