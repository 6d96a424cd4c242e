#!/usr/bin/env bash
# run.sh [folder_bench options]: builds the release tree and runs the benchmarks. First the colour
# map against memcpy and the write of an icon from buffers at several page offsets, then btndim
# against cp -r and the floor on folders of 1,000, 10,000 and 100,000 generated icons (about 5 GB
# of disk at the largest: the folder, a fresh copy of it and what each variant writes, 1.6 GB
# each). Results go to the terminal and to build/bench/bench/results.txt. Installs strace and
# Google Benchmark when they are missing (Debian, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v strace >/dev/null || missing+=(strace)
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'ok installed' ||
  missing+=(libbenchmark-dev)
if ((${#missing[@]} > 0)); then
  if [[ $(id -u) != 0 ]]; then
    echo "bench: needs ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

echo "bench: building the benchmark tree, build/bench (preset bench)" >&2
cmake --preset bench >/dev/null
cmake --build --preset bench --target btndim floor folder_bench make_disabled_bench \
  write_offset_bench
results=build/bench/bench/results.txt
{
  echo "== $(date -u +%Y-%m-%dT%H:%M:%SZ) $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
  build/bench/bench/make_disabled_bench --benchmark_min_time=0.5
  build/bench/bench/write_offset_bench --benchmark_min_time=0.5
} 2>&1 | tee -a "$results"
build/bench/bench/folder_bench --btndim build/bench/btndim --floor build/bench/bench/floor \
  --out "$results" "$@"
