# Sourced before running anything from the sanitized build (.ci/run, scripts/fuzz.sh): every
# sanitizer halts on its first report, and leaks are reported but for those .ci/lsan.supp lists.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
unset root
