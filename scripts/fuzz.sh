#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs each of them.
# usage: fuzz.sh [--runs N | --seconds S] [target...]
#   --runs N     executions per target (default 1000000), one target after the other
#   --seconds S  a short run of S seconds per target, all targets side by side (the test command's)
# New inputs go to a scratch corpus beside the build; the seed corpus in tests/data/fuzz is read
# only. A crash or leak leaves its input in build-fuzz/fuzz/artifacts/ and fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=1000000
seconds=
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then
  echo "clang++ is not installed (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 2
fi
build="$top/build-fuzz"
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DKELB_FUZZ=ON >/dev/null
cmake --build "$build" --target kelb_fuzzers --parallel "$(nproc)"

if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/bin/*_fuzz; do
    [ -x "$f" ] && targets+=("$(basename "$f" _fuzz)")
  done
fi
mkdir -p "$build/fuzz/artifacts" "$build/fuzz/corpus"

run_one() {
  local name=$1
  local scratch="$build/fuzz/corpus/$name"
  mkdir -p "$scratch"
  local limit=(-runs="$runs")
  [ -n "$seconds" ] && limit=(-max_total_time="$seconds")
  # Leak checks stay on; Qt's one-time allocations are not leaks of ours and are not reported
  # because they stay reachable.
  "$build/fuzz/bin/${name}_fuzz" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/artifacts/${name}-" "$scratch" "$top/tests/data/fuzz/$name" \
    >"$build/fuzz/$name.log" 2>&1
}

failed=0
if [ -n "$seconds" ]; then
  pids=()
  for t in "${targets[@]}"; do run_one "$t" & pids+=($!); done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "fuzz target ${targets[$i]} failed: see $build/fuzz/${targets[$i]}.log"
      tail -n 30 "$build/fuzz/${targets[$i]}.log"
      failed=1
    fi
  done
else
  for t in "${targets[@]}"; do
    if ! run_one "$t"; then
      echo "fuzz target $t failed: see $build/fuzz/$t.log"
      tail -n 30 "$build/fuzz/$t.log"
      failed=1
    fi
  done
fi
for t in "${targets[@]}"; do
  grep -h 'stat::number_of_executed_units' "$build/fuzz/$t.log" | sed "s/^/$t: /" || true
done
exit $failed
