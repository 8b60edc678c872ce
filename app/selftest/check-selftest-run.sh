#!/usr/bin/env bash
# Runs `lumatel --selftest` the way a user would, in a home of its own, and checks what the run
# promises besides its checks: the exit status, nothing on standard error, the summary line,
# the user's settings file left byte for byte as it was and no run folder left behind.
#   check-selftest-run.sh LUMATEL pass|sabotage CHECKS
# CHECKS is the number of checks the built groups make.
set -uo pipefail

lumatel=$1
mode=$2
checks=$3

source "$(dirname "$0")/run-home.sh" selftest

args=(--selftest)
[ "$mode" = sabotage ] && args=(--sabotage --selftest)
"$lumatel" "${args[@]}" >"$home/out" 2>"$home/err"
status=$?

if [ "$mode" = sabotage ]; then
  [ "$status" -eq 1 ] || fail "exit status $status, want 1"
  [ "$(sed -n 2p "$home/out")" = "(SABOTAGE MODE: one expected value is deliberately wrong — this run MUST report a failure)" ] ||
    fail "the second line is not the sabotage line"
  grep -qxF -- "  - Tolerance 0, contiguous: only the clicked band (500 px)" "$home/out" ||
    fail "the failed-check list does not name the magic wand's first check"
  want="RESULT: 1 CHECK(S) FAILED, $((checks - 1)) passed"
else
  [ "$status" -eq 0 ] || fail "exit status $status, want 0"
  want="RESULT: ALL $checks CHECKS PASSED"
fi
[ "$(tail -n 1 "$home/out")" = "$want" ] || fail "the last line is not \"$want\""
check_home_untouched

if [ "$failures" -gt 0 ]; then
  show_run
  exit 1
fi
echo "$want"
