#!/usr/bin/env bash
# Runs the keyboard-focus tests where a window system decides activation and focus, as on a
# user's desktop: Qt's xcb platform on a display of their own (Xvfb, through xvfb-run -a) with
# a small window manager (openbox). The offscreen platform the other tests use models neither.
#   run-focus-xcb.sh TEST_BINARY GTEST_FILTER
# Exits 77 (which CTest counts as skipped) when xvfb-run or openbox is not installed.
set -uo pipefail

# Inside the display (the script runs itself again there): the window manager first, the tests
# once it has taken the screen.
if [ "${1:-}" = "--inside" ]; then
  binary=$2
  filter=$3
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$manager" 2>/dev/null; then
      echo "FAILED: openbox did not start on display $DISPLAY"
      kill "$manager" 2>/dev/null
      exit 1
    fi
    sleep 0.1
  done
  QT_QPA_PLATFORM=xcb "$binary" --gtest_filter="$filter"
  status=$?
  kill "$manager" 2>/dev/null
  wait "$manager" 2>/dev/null
  exit "$status"
fi

binary=$1
filter=$2

for tool in xvfb-run openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" --inside "$binary" "$filter"
