#!/usr/bin/env bash
# make_readme_picture.sh [OUT.png]: builds btndim, runs it on a fresh folder of our sample icons,
# and draws the icons above their disabled copies, as the README shows them (default:
# docs/disabled-look.png). Uses ImageMagick's montage and the DejaVu fonts, installed when missing
# (Debian, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/disabled-look.png}")

if ! command -v montage >/dev/null || ! fc-list | grep -q DejaVuSans.ttf; then
  if [[ $(id -u) != 0 ]]; then
    echo "make_readme_picture: needs ImageMagick and DejaVu Sans" \
      "(apt-get install imagemagick fonts-dejavu-core)" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends imagemagick fonts-dejavu-core
fi

echo "make_readme_picture: building the release tree, build/release (preset release)" >&2
cmake --preset release >/dev/null
cmake --build --preset release --target btndim make_sample_icons >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/tools/make_sample_icons "$work/icons" >/dev/null
# In a session of its own btndim has no terminal, so it converts silently and doesn't wait.
(cd "$work/icons" && setsid -w "$OLDPWD/build/release/btndim" </dev/null >/dev/null 2>&1)

# The icons that got a copy in the top row, their copies below, on a dark panel as in a game.
icons=()
copies=()
for copy in "$work/icons"/DIS*; do
  icon="$work/icons/$(basename "$copy" | cut -c4-)"
  if [[ -f $icon ]]; then
    icons+=("$icon")
    copies+=("$copy")
  fi
done
((${#icons[@]} > 0)) || { echo "make_readme_picture: btndim made no copy" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
montage -label '%t' "${icons[@]}" "${copies[@]}" -tile "${#icons[@]}x2" \
  -filter point -geometry 128x128+10+6 -background '#2b2b2b' -fill '#dddddd' -font DejaVu-Sans \
  -pointsize 15 -depth 8 -define png:exclude-chunks=date,time "$out"
echo "make_readme_picture: wrote $out"
