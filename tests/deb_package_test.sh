#!/usr/bin/env bash
# deb_package_test.sh DEB MAKE_SAMPLE_ICONS: installs the Debian package DEB into this machine,
# runs btndim from the PATH on a terminal in a folder of generated icons, removes the package,
# and checks that nothing of it is left. Needs root, and changes the machine while it runs.
set -euo pipefail

deb=$(realpath "$1")
make_sample_icons=$(realpath "$2")
fail() { echo "deb_package_test: $*" >&2; exit 1; }

[[ $(id -u) == 0 ]] || fail "must run as root: it installs a package"
if dpkg-query -W -f='${Status}' btndim 2>/dev/null | grep -q 'ok installed'; then
  fail "btndim is already installed here; remove it first"
fi
work=$(mktemp -d)
trap 'dpkg -r btndim >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

dpkg -i "$deb"
installed=$(dpkg-query -L btndim)
[[ $(command -v btndim) == /usr/bin/btndim ]] || fail "btndim is not on the PATH"
[[ -f /usr/share/man/man1/btndim.1.gz ]] || fail "no man page"
[[ -f /usr/share/doc/btndim/copyright ]] || fail "no copyright file"
if command -v man >/dev/null; then
  man -w btndim >/dev/null || fail "man does not find btndim(1)"
fi

# script(1) gives btndim a terminal; the key it waits for comes through that terminal.
"$make_sample_icons" "$work/icons"
(cd "$work/icons" && printf x | script -qec btndim /dev/null >"$work/out.txt")
tr -d '\r' <"$work/out.txt" >"$work/listing.txt"
grep -q 'Listing of .tga files' "$work/listing.txt" || fail "no listing: $(cat "$work/out.txt")"
made=$(grep -c 'Successfully Disabled!' "$work/listing.txt" || true)
copies=$(find "$work/icons" -name 'DIS*' ! -name 'DISready.tga' | wc -l)
[[ $made -gt 0 && $made == "$copies" ]] || fail "$made lines of success, $copies copies"

dpkg -r btndim
if dpkg-query -W -f='${Status}' btndim 2>/dev/null | grep -q 'ok installed'; then
  fail "still installed after dpkg -r"
fi
while IFS= read -r path; do
  # Shared folders such as /usr/bin stay; every file of the package must go.
  if [[ -e $path && ! -d $path ]]; then fail "left behind: $path"; fi
done <<<"$installed"
echo "deb_package_test: installed, ran ($made copies), removed; nothing left"
