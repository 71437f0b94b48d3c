#!/usr/bin/env bash
# Set-up, a format check, then two builds (plain and with AddressSanitizer +
# UndefinedBehaviorSanitizer), every test in both, then the tests that run threads of their own
# under ThreadSanitizer, then every fuzzer (build-fuzz/fuzz/fuzz_*) for a bounded number of runs.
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

echo "== thread sanitizer build =="
# The suites without windows (the audio tests drive the device's thread); only these are
# built, and each runs directly with the environment its CTest entry sets.
tsan_tests=(audio/audio_tests topten/tests/topten_tests platform/tests/platform_store_tests
            platform/tests/registry_tests windows/frmabout_keyvalue_tests)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOBRAK_TSAN=ON -DZOBRAK_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target "${tsan_tests[@]##*/}"
for t in "${tsan_tests[@]}"; do
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
    ZOBRAK_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2 \
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
    "build-tsan/$t" --gtest_brief=1
done

echo "== fuzzers =="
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
