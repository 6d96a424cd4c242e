#!/usr/bin/env bash
# compare_copies.sh NATIVE_BTNDIM TOOLS_DIR COMMAND...: makes the sample icons and one icon of
# every form with the generators in TOOLS_DIR, lets the native btndim and COMMAND (another
# build of btndim, under an emulator, say) each convert a copy of them, with no terminal, and
# checks that both folders end up byte for byte the same. Paths in COMMAND must be absolute: it
# runs in the icons' folder.
set -euo pipefail

native=$(realpath "$1")
tools=$(realpath "$2")
shift 2
fail() { echo "compare_copies: $*" >&2; exit 1; }
trap 'echo "compare_copies: failed at line $LINENO" >&2' ERR

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for generator in make_sample_icons make_form_samples; do
  "$tools/$generator" "$work/native/$generator" >/dev/null
  mkdir -p "$work/other"
  cp -r "$work/native/$generator" "$work/other/$generator"
  # A session of its own has no terminal: btndim converts silently and does not wait.
  (cd "$work/native/$generator" && setsid -w "$native" </dev/null >/dev/null 2>&1)
  (cd "$work/other/$generator" && setsid -w "$@" </dev/null >/dev/null 2>&1)
done
copies=$(find "$work/native" -name 'DIS*' | wc -l)
(( copies > 0 )) || fail "the native btndim made no copy"
diff -r "$work/native" "$work/other" >/dev/null || fail "the copies differ: $(diff -rq "$work/native" "$work/other" | head -n 5)"
echo "compare_copies: $copies copies the same as the native ones"
