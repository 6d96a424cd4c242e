#!/usr/bin/env bash
# readme_fresh_system.sh: the README tested as a new user reads it. Makes a fresh Debian 12 root
# (debootstrap --variant=minbase bookworm, from the mirror this machine's own apt sources name),
# adds sudo as a user's system has it, copies this clone in, and there, with standard input not
# a terminal, runs the shell blocks of README.md exactly as written, each found by the marker
# line `<!-- readme-test: NAME -->` before it:
#   demo       must leave the sample copies;
#   test       must pass with no test skipped;
#   install    then the installed btndim converts a folder of sample icons;
#   uninstall  must leave nothing of btndim's under /usr/local;
#   package    the package installs, runs, and `apt-get remove` takes it away.
# A block marked `<!-- readme-test: skip: REASON -->` (here or in CONTRIBUTING.md) is listed
# with its reason; a block with no marker fails the test. Needs root; skips, saying why, where
# debootstrap cannot run. The root is kept as a tarball under build/fresh-system/ between runs,
# and so are the packages it downloads.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
fail() { echo "readme_fresh_system: FAILED: $*" >&2; exit 1; }
skip() { echo "readme_fresh_system: SKIPPED: $*"; exit 0; }
say() { echo "readme_fresh_system: $*"; }

# The shell blocks of a Markdown file, each with its marker: NAME<TAB>LINE, in order.
markers() {
  awk -v file="$1" '
    /^<!-- readme-test: .* -->$/ { marker = $0; sub(/^<!-- readme-test: /, "", marker);
                                   sub(/ -->$/, "", marker); next }
    /^```sh$/ { if (marker == "") { print "UNMARKED\t" file ":" NR } else { print marker "\t" NR }
                marker = ""; next }
    { if ($0 != "") marker = "" }' "$1"
}

# The text of the block marked NAME in README.md.
block() {
  awk -v name="$1" '
    $0 == "<!-- readme-test: " name " -->" { want = 1; next }
    want && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' README.md
}

for file in README.md CONTRIBUTING.md; do
  while IFS=$'\t' read -r name where; do
    case $name in
      UNMARKED) fail "a shell block with no readme-test marker at $where" ;;
      skip:*) say "left out, $file line $where: ${name#skip: }" ;;
      *) [[ $file == README.md ]] || fail "$file line $where: only README blocks run" ;;
    esac
  done < <(markers "$file")
done
for name in demo test install uninstall package; do
  [[ -n $(block "$name") ]] || fail "README.md has no block marked $name"
done

[[ $(id -u) == 0 ]] || skip "needs root, for debootstrap and chroot"
command -v debootstrap >/dev/null || skip "needs debootstrap (apt-get install debootstrap)"
# The mirror that this machine's apt already uses for bookworm, deb822 or one-line.
mirror=$(
  { cat /etc/apt/sources.list.d/*.sources 2>/dev/null; echo; } | awk '
    /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") found = uri }
    /^$/ { if (found != "") { print found; exit } uri = "" }'
)
if [[ -z $mirror ]]; then
  mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
fi
[[ -n $mirror ]] || skip "no bookworm mirror in this machine's apt sources"

cache=$repo/build/fresh-system
mkdir -p "$cache/archives"
work=$(mktemp -d)
root=$work/root
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
if [[ ! -f $cache/root.tar ]]; then
  say "making a Debian 12 root from $mirror"
  if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -5 "$work/debootstrap.log"
    skip "debootstrap could not make a root from $mirror"
  fi
  tar -C "$root" -cf "$cache/root.tar.new" . && mv "$cache/root.tar.new" "$cache/root.tar"
  rm -rf "$root"
fi
mkdir "$root"
tar -C "$root" -xf "$cache/root.tar"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-hardlinks "$repo" "$root/src/btndim"

# Runs a command in the root as root, in a mount namespace of its own with /proc, /sys and /dev,
# so nothing outlives it; standard input not a terminal, no controlling terminal. The root is a
# mount point of its own, as a system's root is, so the tests can make their mounts private.
in_root() {
  unshare --mount --propagation private --fork \
    bash -c 'root=$1 archives=$2; shift 2
      mount --bind "$root" "$root" &&
      mount -t proc proc "$root/proc" && mount -t sysfs sys "$root/sys" &&
      mount --rbind /dev "$root/dev" &&
      mount --bind "$archives" "$root/var/cache/apt/archives" &&
      exec setsid -w chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"' \
    in_root "$root" "$cache/archives" "$@" </dev/null
}
# Runs the README block NAME in the clone's top folder, its output in build/fresh-system/NAME.log.
run_block() {
  say "running the README's $1 block"
  block "$1" >"$root/src/block-$1.sh"
  if ! in_root bash -c 'cd /src/btndim && bash -eo pipefail /src/block-'"$1"'.sh' \
    >"$cache/$1.log" 2>&1; then
    grep -E '(Failure|FAILED|SKIPPED|Skipped|Error|error:)' "$cache/$1.log" | head -40 || true
    tail -30 "$cache/$1.log"
    fail "the README's $1 block failed (its output: build/fresh-system/$1.log)"
  fi
}

start=$SECONDS
in_root bash -c 'DEBIAN_FRONTEND=noninteractive apt-get -qq update &&
  DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends sudo' \
  >"$work/sudo.log" 2>&1 || { tail "$work/sudo.log"; fail "could not add sudo to the root"; }

run_block demo
copies=$(find "$root/src/btndim/build/release/samples" -name 'DIS*' | wc -l)
((copies >= 4)) || fail "the demo made $copies sample copies"
say "demo: $copies sample copies made"

run_block test
grep -q '100% tests passed' "$cache/test.log" || fail "not every test passed"
if grep -q 'The following tests did not run' "$cache/test.log"; then
  sed -n '/The following tests did not run/,/^$/p' "$cache/test.log"
  grep '\[  SKIPPED \]' "$cache/test.log" || true
  fail "a test skipped"
fi
say "test: $(grep -o '[0-9]* tests failed out of [0-9]*' "$cache/test.log")"

in_root find /usr/local | sort >"$work/before-install"
run_block install
in_root bash -c 'set -e; /src/btndim/build/release/tools/make_sample_icons /tmp/icons >/dev/null
  cd /tmp/icons && command -v btndim && btndim' >"$work/use.log" 2>&1 ||
  fail "the installed btndim did not run: $(cat "$work/use.log")"
grep -qx /usr/local/bin/btndim "$work/use.log" || fail "btndim is not /usr/local/bin/btndim"
[[ -f $root/tmp/icons/DISattack.tga ]] || fail "the installed btndim made no copy"
run_block uninstall
in_root find /usr/local | sort >"$work/after-uninstall"
if ! diff "$work/before-install" "$work/after-uninstall"; then
  fail "the uninstall left files or folders behind"
fi
say "install, use, uninstall: nothing of btndim's left under /usr/local"

run_block package
in_root bash -c 'set -e; test "$(command -v btndim)" = /usr/bin/btndim
  rm -rf /tmp/icons && /src/btndim/build/release/tools/make_sample_icons /tmp/icons >/dev/null
  cd /tmp/icons && btndim && test -f DISattack.tga
  DEBIAN_FRONTEND=noninteractive apt-get -qq remove -y btndim >/dev/null
  ! test -e /usr/bin/btndim && ! test -e /usr/share/doc/btndim' >"$work/package-use.log" 2>&1 ||
  fail "the package did not install, run and go: $(cat "$work/package-use.log")"
say "package: installed, ran, removed"
say "passed in $((SECONDS - start)) s"
