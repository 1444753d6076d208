# Sourced by the scripts that run tests: how the sanitizer build's checks
# behave (leaks on, fontconfig's own allocations suppressed). Harmless for
# the normal build.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=${top:?}/tests/lsan.supp:print_suppressions=0"
