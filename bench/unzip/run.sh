#!/usr/bin/env bash
# Extracts a generated archive of about 200 MB in 2,000 files (half random,
# half compressible) with our asynchronous extraction and with `unzip -q`,
# and prints both wall times, their ratio and both peak memory figures.
#   bench/unzip/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bin=$build/bench/unzip/bench_unzip
data=$build/bench-data/unzip
[[ -x $bin ]] || { echo "build first: $bin is missing" >&2; exit 1; }
mkdir -p "$data"

if [[ ! -f $data/archive.zip ]]; then
  rm -rf "$data/src"
  python3 - "$data/src" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(2026)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(500)]
total = 0
for i in range(2000):
    d = os.path.join(root, "dir%02d" % (i % 40), "sub%d" % (i % 3))
    os.makedirs(d, exist_ok=True)
    size = rng.randint(20_000, 180_000)
    if i % 2:
        data = os.urandom(size)                    # incompressible
    else:
        out, n = [], 0
        while n < size:                            # text-like, compresses well
            w = rng.choice(words)
            out.append(w + b" ")
            n += len(w) + 1
        data = b"".join(out)[:size]
    with open(os.path.join(d, "file%04d.bin" % i), "wb") as f:
        f.write(data)
    total += size
print("generated %d files, %.1f MB" % (2000, total / 1e6))
PY
  (cd "$data/src" && zip -q -r ../archive.zip .)
  rm -rf "$data/src"
fi
ls -l "$data/archive.zip" | awk '{printf "archive: %.1f MB\n", $5 / 1e6}'

# run_timed LABEL COMMAND...: wall seconds and peak KB from /usr/bin/time
run_timed() {
  local label=$1; shift
  rm -rf "$data/out-$label"; mkdir -p "$data/out-$label"
  sync
  /usr/bin/time -f "%e %M" -o "$data/time-$label" "$@" > "$data/log-$label"
  read -r wall peak < "$data/time-$label"
  echo "$wall $peak"
}

ours=$(run_timed ours "$bin" "$data/archive.zip" "$data/out-ours")
cat "$data/log-ours"
theirs=$(run_timed unzip unzip -q "$data/archive.zip" -d "$data/out-unzip")
diff -r "$data/out-ours" "$data/out-unzip" > /dev/null && echo "outputs identical"

read -r ow om <<< "$ours"
read -r uw um <<< "$theirs"
awk -v ow="$ow" -v om="$om" -v uw="$uw" -v um="$um" 'BEGIN {
  printf "ours (async):  %6.2f s  peak %7.1f MB\n", ow, om / 1024
  printf "unzip -q:      %6.2f s  peak %7.1f MB\n", uw, um / 1024
  printf "time ratio ours/unzip: %.2f\n", (uw > 0 ? ow / uw : 0)
}'
rm -rf "$data/out-ours" "$data/out-unzip"
