#!/usr/bin/env bash
# run_ctest_test.sh RUN_CTEST: the check of scripts/run-ctest.sh, with a fake
# CTest that writes the logs a real one does (LastTest.log, LastTestsFailed.log)
# for programs ending as each case says, first run and rerun. Needs no build;
# writes only into a temporary folder of its own.
set -uo pipefail
script=${1:?usage: run_ctest_test.sh path/to/run-ctest.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/run-ctest-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The endings of a program's output.
passed='[==========] 3 tests from 2 test suites ran. (5123 ms total)
[  PASSED  ] 3 tests.'
tracer='Tracer caught signal 11: addr=0x1530 pc=0x5581e3b1c6a8 sp=0x7f5f2c5ffd10
==2714==LeakSanitizer has encountered a fatal error.
==2714==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1
==2714==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)'
leak='
=================================================================
==2714==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 16 byte(s) in 1 object(s) allocated from:
    #0 0x55d0c1a3b2f1 in malloc (/build/ci/tests/test_tennis_pc_gl+0x1b2f1)

SUMMARY: AddressSanitizer: 16 byte(s) leaked in 1 allocation(s).'
failed_case='[  FAILED  ] OverlayGL.DrawsTheFont (210 ms)
[==========] 3 tests from 2 test suites ran. (5123 ms total)
[  PASSED  ] 2 tests.
[  FAILED  ] 1 test, listed below:
[  FAILED  ] OverlayGL.DrawsTheFont'
asan='==2720==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010 at pc 0x55d0c1a3b2f1
SUMMARY: AddressSanitizer: heap-use-after-free tennis/pc/Overlay.cpp:120:9 in COverlay::Draw()'
ubsan='tennis/pc/Overlay.cpp:120:9: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented in type '"'int'"

# The fake CTest: run N (counted in $work/calls) reads $work/case/<N>/<test>,
# whose first line is the exit status and the rest the output.
cat >"$work/ctest" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_DIR/calls"
run=$(wc -l <"$FAKE_DIR/calls")
logs="$FAKE_BUILD/Testing/Temporary"
mkdir -p "$logs"
: >"$logs/LastTest.log"
: >"$logs/LastTestsFailed.log"
status=0 n=0
for file in "$FAKE_DIR/case/$run"/*; do
    [ -e "$file" ] || continue
    n=$((n + 1))
    name=$(basename "$file")
    code=$(head -n 1 "$file")
    {
        echo "$n/9 Testing: $name"
        echo "$n/9 Test: $name"
        echo "Command: \"/build/ci/tests/$name\""
        echo "Output:"
        echo "----------------------------------------------------------"
        tail -n +2 "$file"
        echo "<end of output>"
        echo "Test time =   1.00 sec"
        echo "----------------------------------------------------------"
        [ "$code" = 0 ] && echo "Test Passed." || echo "Test Failed."
    } >>"$logs/LastTest.log"
    if [ "$code" != 0 ]; then
        echo "$n:$name" >>"$logs/LastTestsFailed.log"
        status=8
    fi
done
exit $status
FAKE
chmod +x "$work/ctest"

failures=0
# check NAME EXPECTED_STATUS EXPECTED_CALLS EXPECTED_SAYING -- RUN1_TESTS... [-- RUN2_TESTS...]
# where each test is "name:status:output".
check() {
    local what=$1 want_status=$2 want_calls=$3 want_saying=$4
    shift 4
    rm -rf "$work/case" "$work/calls" "$work/build"
    local run=0
    for item in "$@"; do
        if [ "$item" = "--" ]; then
            run=$((run + 1))
            mkdir -p "$work/case/$run"
            continue
        fi
        local name=${item%%:*} rest=${item#*:}
        printf '%s\n%s\n' "${rest%%:*}" "${rest#*:}" >"$work/case/$run/$name"
    done
    local said status calls
    said=$(FAKE_DIR=$work FAKE_BUILD=$work/build OSTELIN_CTEST=$work/ctest \
        bash "$script" "$work/build" --preset ci -j2 2>&1)
    status=$?
    calls=$(wc -l <"$work/calls")
    local fault=""
    if [ "$want_status" = 0 ] && [ "$status" != 0 ]; then fault="ended with $status, not 0"; fi
    if [ "$want_status" != 0 ] && [ "$status" = 0 ]; then fault="passed"; fi
    if [ "$calls" != "$want_calls" ]; then fault="$fault; CTest run $calls times, not $want_calls"; fi
    if [ "$want_calls" = 2 ] && ! tail -n 1 "$work/calls" | grep -q -- '--preset ci -j2 --rerun-failed$'; then
        fault="$fault; the second run was not the failed programs' ($(tail -n 1 "$work/calls"))"
    fi
    if [ -n "$want_saying" ] && ! grep -q -F -- "$want_saying" <<<"$said"; then
        fault="$fault; did not say \"$want_saying\""
    fi
    if [ -z "$want_saying" ] && grep -q "once more" <<<"$said"; then
        fault="$fault; said it runs a program once more"
    fi
    if [ -n "$fault" ]; then
        echo "FAILED: $what: ${fault#; }"
        echo "$said" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}

rerun="test_tennis_pc_gl passed every test, then LeakSanitizer's own tracer crashed"
check "every program passed" 0 1 "" \
    -- "test_a:0:$passed" "test_tennis_pc_gl:0:$passed"
check "the tracer's crash after every test passed, then a clean rerun" 0 2 "$rerun" \
    -- "test_a:0:$passed" "test_tennis_pc_gl:134:$passed
$tracer" \
    -- "test_tennis_pc_gl:0:$passed"
check "the tracer's crash twice in a row" 1 2 "the second run of test_tennis_pc_gl failed too" \
    -- "test_tennis_pc_gl:134:$passed
$tracer" \
    -- "test_tennis_pc_gl:134:$passed
$tracer"
check "a leak report" 1 1 "" \
    -- "test_tennis_pc_gl:134:$passed
$leak"
check "a failed test, then the tracer's crash" 1 1 "" \
    -- "test_tennis_pc_gl:134:$failed_case
$tracer"
check "an undefined-behaviour report, then the tracer's crash" 1 1 "" \
    -- "test_tennis_pc_gl:134:$ubsan
$passed
$tracer"
check "a child process's AddressSanitizer report, then the tracer's crash" 1 1 "" \
    -- "test_tennis_pc_gl:134:$asan
$passed
$tracer"
check "the tracer's crash, then the tests' summary" 1 1 "" \
    -- "test_tennis_pc_gl:134:$tracer
$passed"
check "the tracer's crash before the tests ended" 1 1 "" \
    -- "test_tennis_pc_gl:134:[ RUN      ] OverlayGL.DrawsTheFont
$tracer"
check "the tracer's crash in one program, a failed test in another" 1 1 "" \
    -- "test_a:1:$failed_case" "test_tennis_pc_gl:134:$passed
$tracer"
check "a program that is not a test program" 1 1 "" \
    -- "bench_skin:1:benchmark BM_Skin failed"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
