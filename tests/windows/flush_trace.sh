#!/usr/bin/env bash
# flush_trace.sh WINE BTNDIM_EXE MAKE_SAMPLE_ICONS: the real FlushToDisk at work. btndim.exe
# converts our sample icons under Wine, whose server makes each FlushFileBuffers an fsync of
# the file; strace follows Wine and its server, and every copy must have had an fsync under
# its temporary name before the rename that gave it its own. Runs in a copy of the prefix that
# WINEPREFIX names, so that Wine starts a server of its own there, as a child that strace sees.
set -euo pipefail
wine=$1 btndim=$(realpath "$2") make_icons=$(realpath "$3")
skip() { echo "[  SKIPPED ] $*"; exit 0; }
fail() { echo "flush_trace: FAILED: $*" >&2; exit 1; }
command -v strace >/dev/null || skip "strace not found (apt-get install strace)"
work=$(mktemp -d "${TMPDIR:-/tmp}/flush-trace.XXXXXX")
prefix=$work/prefix
trap 'WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# The icons are made in the shared prefix, whose server is running already.
"$wine" "$make_icons" "$work/icons" </dev/null >/dev/null 2>&1 || fail "make_sample_icons failed"
# A name of the samples that already begins with DIS is no copy of this run's.
before=$(cd "$work/icons" && find . -maxdepth 1 -name 'DIS*' | wc -l)
cp -a "$WINEPREFIX" "$prefix"
export WINEPREFIX=$prefix
(cd "$work/icons" && strace -f -qq -y -e trace=fsync,fdatasync,rename,renameat,renameat2 \
  -o "$work/trace" setsid -w "$wine" "$btndim" </dev/null >/dev/null 2>&1) ||
  fail "btndim.exe under strace exited with $?"

copies=$(($(cd "$work/icons" && find . -maxdepth 1 -name 'DIS*' | wc -l) - before))
((copies > 0)) || fail "btndim.exe made no copy"
# Each rename of a temporary file onto a copy's name must follow an fsync of that file. With
# several threads, strace splits a call into its start ("<unfinished ...>", which names the
# file) and its end ("<... fsync resumed>", which gives the result), by process number.
awk -v copies="$copies" '
  function renamed(line) {
    if (line !~ /\/DIS[^"\/]*"/) return
    named++
    if (!match(line, /"[^"]*\.btndim-[^"]*\.tmp"/)) { print "a copy named not from a temporary file: " line; bad++; return }
    from = substr(line, RSTART + 1, RLENGTH - 2)
    found = 0
    for (path in synced) if (length(path) >= length(from) && substr(path, length(path) - length(from) + 1) == from) found = 1
    if (!found) { print "named before any fsync of it: " line; bad++ }
  }
  /fsync\(|fdatasync\(/ && match($0, /<[^>]*\.btndim-[^>]*\.tmp>/) {
    path = substr($0, RSTART + 1, RLENGTH - 2)
    if (/ = 0$/) synced[path] = 1
    else if (/<unfinished/) syncing[$1] = path
  }
  /<\.\.\. (fsync|fdatasync) resumed>/ && / = 0$/ && ($1 in syncing) { synced[syncing[$1]] = 1; delete syncing[$1] }
  /rename/ && !/resumed>/ {
    if (/ = 0$/) renamed($0)
    else if (/<unfinished/) renaming[$1] = $0
  }
  /<\.\.\. rename[a-z0-9]* resumed>/ && / = 0$/ && ($1 in renaming) { renamed(renaming[$1]); delete renaming[$1] }
  END {
    printf "flush_trace: %d copies, %d renamed onto their names, %d without an fsync before\n", copies, named, bad
    if (named != copies || bad > 0) exit 1
  }' "$work/trace" || { sed -n '1,40p' "$work/trace" >&2; fail "a copy was named before its flush"; }
