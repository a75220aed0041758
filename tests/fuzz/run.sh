#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (cmake -DVYR_FUZZ=ON), each for a
# fixed time under AddressSanitizer and UndefinedBehaviorSanitizer with a
# 10-second limit per input, at most JOBS at once. Each target starts from
# its committed seeds (corpus/<name>) and grows a working corpus in the
# build. Any crash, hang, leak or memory blow-up fails the run; the input
# that caused it is kept under <build>/fuzz-runs/artifacts/<target>/.
#
#   tests/fuzz/run.sh BUILD SECONDS [JOBS [TARGET...]]
#
# FUZZ_KEEP_GOING=1 keeps a target running after a finding (libFuzzer's fork
# mode), to collect every distinct finding of a long run; the run still
# fails when any input was kept.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD SECONDS [JOBS [TARGET...]]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-1}
shift $(( $# < 3 ? $# : 3 ))
src=$(cd "$(dirname "$0")" && pwd)
runs=$build/fuzz-runs
mkdir -p "$runs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz/*_fuzz; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz" >&2
  exit 2
fi

run_one() {
  local target=$1 name=${1%_fuzz}
  local seeds=$src/corpus/$name work=$runs/corpus/$name artifacts=$runs/artifacts/$target/
  local dict=$src/dict/$name.dict
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1
              -artifact_prefix="$artifacts")
  [ -f "$dict" ] && args+=(-dict="$dict")
  [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && args+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" "${args[@]}" "$work" "$seeds" > "$runs/$target.log" 2>&1
}

declare -A pid_of=()
failed=()
start() {
  run_one "$1" &
  pid_of[$!]=$1
}
finish() {
  local pid=$1 rc=$2 target=${pid_of[$1]}
  unset "pid_of[$pid]"
  local kept
  kept=$(find "$runs/artifacts/$target" -type f | wc -l)
  [ "$rc" -eq 0 ] && [ "$kept" -gt 0 ] && rc=1
  if [ "$rc" -eq 0 ]; then
    # Executions: the final statistics, or in fork mode the last status line.
    local execs
    execs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$runs/$target.log" | tail -1 | grep -o '[0-9]*$')
    [ -n "$execs" ] || execs=$(grep -a -o '^#[0-9]*' "$runs/$target.log" | tail -1 | tr -d '#')
    echo "fuzz $target: passed, ${execs:-?} inputs run"
  else
    echo "fuzz $target: FAILED (exit $rc, $kept input(s) kept), log $runs/$target.log"
    grep -m3 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|fuzz property failed|ALARM)' "$runs/$target.log" | sed 's/^/    /'
    failed+=("$target")
  fi
}
wait_one() {
  local pid rc
  wait -n -p pid
  rc=$?
  finish "$pid" "$rc"
}

for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$t" ]; then
    echo "fuzz $t: no such target" >&2
    failed+=("$t")
    continue
  fi
  while [ ${#pid_of[@]} -ge "$jobs" ]; do wait_one; done
  start "$t"
done
while [ ${#pid_of[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: every target passed (${seconds} s each)"
