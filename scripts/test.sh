#!/usr/bin/env bash
# Set-up, a format check, then two builds (plain and with AddressSanitizer +
# UndefinedBehaviorSanitizer), every test in both, then the rules fuzzer for a bounded number
# of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# One format for every C++ source, checked before anything is built so that a slip fails fast.
echo "== format =="
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
fi
clang-format --dry-run -Werror "${sources[@]}"

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

run_build() { # folder, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900)
}

echo "== plain build =="
run_build build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build =="
run_build build-asan -DCMAKE_BUILD_TYPE=Debug -DZOBRAK_SANITIZE=ON -DZOBRAK_BENCH=OFF

echo "== fuzzer =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOBRAK_FUZZ_ONLY=ON
cmake --build build-fuzz -j "$jobs"
for f in build-fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  log="$f.log"
  if ! "$f" -runs="${ZOBRAK_FUZZ_RUNS:-200000}" -max_len=4096 -print_final_stats=0 >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$(basename "$f") failed (whole log: $log)"
    exit 1
  fi
  echo "$(basename "$f"): $(grep -E '^Done' "$log")"
done
echo "All tests passed."
