#!/usr/bin/env bash
# reproducible_package.sh: builds the Debian package twice from this tree, in two new folders
# and under two umasks (022 and 077), and checks that the two .deb files are the same bytes and
# that lintian finds nothing in either.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "reproducible_package: $*" >&2; exit 1; }
trap 'echo "reproducible_package: failed at line $LINENO" >&2' ERR

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for mask in 022 077; do
  (
    umask "$mask"
    build="$work/build-$mask"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DBTNDIM_BENCHMARKS=OFF >/dev/null
    cmake --build "$build" >/dev/null
    (cd "$build" && cpack -G DEB >/dev/null)
  )
done
first=$(echo "$work"/build-022/packages/btndim_*.deb)
second=$(echo "$work"/build-077/packages/btndim_*.deb)
[[ -f $first && -f $second ]] || fail "no package made"
cmp "$first" "$second" || fail "the two packages differ"
for deb in "$first" "$second"; do
  lintian --pedantic --fail-on error,warning "$deb" || fail "lintian: $deb"
done
echo "reproducible_package: $(basename "$first"), the same bytes from both builds, lintian clean"
