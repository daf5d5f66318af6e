#!/usr/bin/env bash
# run-ctest.sh BUILD_DIR CTEST_ARGS...: runs CTest with CTEST_ARGS (the build
# folder BUILD_DIR is where CTest keeps its logs) and ends as CTest does, with
# one exception: a program whose only fault is LeakSanitizer's own crash.
#
# At a program's exit LeakSanitizer stops every thread with a tracer thread
# (ptrace) and scans their stacks and thread-local blocks. The clang 14 and
# GCC 12 runtimes take a dynamic thread-local block (a library loaded with
# dlopen, the software OpenGL driver's for one) that starts 16 bytes into a
# page for the block of an old C library, and read its start and size from
# the 16 bytes before it: the allocator's own header, whose "start" is the
# allocating thread's number and stack's number. The tracer then scans from
# that address and faults ("Tracer caught signal 11: addr=0x1530 ..." for the
# main thread), LeakSanitizer says it "has encountered a fatal error" and the
# program aborts, after every test passed. Where the block lands varies from
# run to run, so the same program passes when run again. test.sh turns that
# reading off (intercept_tls_get_addr=0: with this C library it never finds
# a block's true size, so the checker loses nothing by it); this script
# covers a run whose ASAN_OPTIONS leave it on.
#
# So when every failed program's output shows every test passed, holds that
# fatal error with the tracer's lines, and holds no leak report, no failed or
# timed-out test and no sanitizer error, those programs are run once more
# (CTest's --rerun-failed) and the run ends as that second run does: a
# second crash fails it. Any other failure ends the run at once.
#
# OSTELIN_CTEST names the CTest command (the script's own test gives a fake).
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: run-ctest.sh BUILD_DIR CTEST_ARGS..." >&2
    exit 2
fi
build=$1
shift
ctest=${OSTELIN_CTEST:-ctest}
logs="$build/Testing/Temporary"
failed_list="$logs/LastTestsFailed.log"
log="$logs/LastTest.log"

# A failed list left by an earlier run must not speak for this one.
rm -f "$failed_list" "$log"
"$ctest" "$@"
status=$?
if [ "$status" -eq 0 ] || [ ! -s "$failed_list" ] || [ ! -s "$log" ]; then
    exit "$status"
fi

# The output CTest kept for test $1: the lines between "Output:" and
# "<end of output>" of its entry in LastTest.log.
test_output() {
    awk -v name="$1" '
        /^[0-9]+\/[0-9]+ Test: / && substr($0, index($0, " Test: ") + 7) == name { found = 1; next }
        found && !inside && /^Output:$/ { getline; inside = 1; next }
        inside && $0 == "<end of output>" { exit }
        inside { print }
    ' "$log"
}

# True when the output shows every test of the program passed and then only
# LeakSanitizer's own tracer failing.
tracer_crash_only() {
    local output=$1 passed fatal
    passed=$(grep -n -E '^\[  PASSED  \] [0-9]+ tests?\.' <<<"$output" | tail -n 1 | cut -d: -f1)
    fatal=$(grep -n 'LeakSanitizer has encountered a fatal error' <<<"$output" | head -n 1 | cut -d: -f1)
    [ -n "$passed" ] && [ -n "$fatal" ] && [ "$passed" -lt "$fatal" ] || return 1
    grep -q -E 'Tracer caught signal|LeakSanitizer does not work under ptrace' <<<"$output" || return 1
    ! grep -q -E '\[  FAILED  \]|\[  TIMEOUT \]|ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error:|SUMMARY: ' <<<"$output"
}

mapfile -t failed < <(sed 's/^[0-9]*://' "$failed_list")
for name in "${failed[@]}"; do
    if ! tracer_crash_only "$(test_output "$name")"; then
        exit "$status"
    fi
done
for name in "${failed[@]}"; do
    echo "run-ctest.sh: $name passed every test, then LeakSanitizer's own tracer crashed as it ended" \
         "(not a leak, not a failed test); running it once more."
done
"$ctest" "$@" --rerun-failed
status=$?
if [ "$status" -eq 0 ]; then
    echo "run-ctest.sh: the second run of ${failed[*]} passed."
else
    echo "run-ctest.sh: the second run of ${failed[*]} failed too."
fi
exit "$status"
