#!/usr/bin/env bash
# Installs what is missing, builds into build/ (reused between runs) and runs every test:
# the unit and window tests, the concurrency tests under ThreadSanitizer (build-tsan/
# without the window, build-tsan-app/ for the window's) and each fuzz target for a
# bounded time (build-fuzz/).
#
# Settings (environment):
#   PLEXA_FUZZ_SECONDS  seconds per fuzz target, default 20; 0 skips fuzzing
#   PLEXA_TSAN          0 skips the ThreadSanitizer run, default 1
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/deps.sh --tests

jobs=$(nproc)
fuzz_seconds=${PLEXA_FUZZ_SECONDS:-20}
run_tsan=${PLEXA_TSAN:-1}

# Tests never touch the real user's files.
export HOME="$root/build/test-home"
export TMPDIR="$HOME/tmp"
mkdir -p "$TMPDIR"

# A sanitizer report fails the run instead of scrolling past.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

configure() { # folder, cmake options...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
}

status=0

echo "== build"
mkdir -p build
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_BUILD_TESTS=ON
cmake --build build -j "$jobs"

echo "== tests (build took ${SECONDS} s)"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1

if [ "$run_tsan" != 0 ]; then
    echo "== concurrency tests under ThreadSanitizer (at ${SECONDS} s)"
    configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_SANITIZE=thread -DPLEXA_BUILD_APP=OFF
    cmake --build build-tsan -j "$jobs"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build-tsan --output-on-failure -L concurrency -j "$jobs" || status=1

    # The window's thread tests, on a virtual display, with the window code instrumented too.
    echo "== window concurrency tests under ThreadSanitizer (at ${SECONDS} s)"
    configure build-tsan-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_SANITIZE=thread
    cmake --build build-tsan-app -j "$jobs" --target app_tests
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build-tsan-app --output-on-failure -L concurrency -R '^app_concurrency$' || status=1
fi

if [ "$fuzz_seconds" != 0 ]; then
    echo "== fuzzing, $fuzz_seconds s per target (at ${SECONDS} s)"
    configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_FUZZ=ON -DPLEXA_BUILD_APP=OFF \
        -DPLEXA_BUILD_TESTS=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
    cmake --build build-fuzz -j "$jobs"
    # The probe overflows a signed int on every input: its run must fail, or reports would pass unseen.
    if build-fuzz/fuzz/probe_signed_overflow -runs=2 -artifact_prefix=build-fuzz/probe- > build-fuzz/probe.log 2>&1 \
        || ! grep -q 'signed integer overflow' build-fuzz/probe.log; then
        echo "fuzz: undefined behaviour does not stop a run"; tail -n 20 build-fuzz/probe.log; status=1
    fi
    for fuzzer in build-fuzz/fuzz/fuzz_*; do
        [ -x "$fuzzer" ] || continue
        name=$(basename "$fuzzer"); name=${name#fuzz_}
        work="build-fuzz/corpus/$name"
        mkdir -p "$work"
        seeds=()
        [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
        dict=() # the target's keywords, which libFuzzer cannot guess from compares of decoded text
        [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
        if "$fuzzer" "${dict[@]}" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="build-fuzz/crash-$name-" "$work" "${seeds[@]}" > "build-fuzz/$name.log" 2>&1; then
            echo "fuzz $name: ok, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$name.log" | grep -o '[0-9]*$') runs"
        else
            echo "fuzz $name: FAILED"; tail -n 60 "build-fuzz/$name.log"; status=1
        fi
    done
fi

[ $status -eq 0 ] && echo "== all tests passed (${SECONDS} s)" || echo "== some tests FAILED (${SECONDS} s)"
exit $status
