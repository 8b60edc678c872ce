# What the command-line checks share, sourced by them: a home of the run's own, in which the
# user has chosen a theme, a zoom and a tool (the other three kept keys unset); a count of the
# failures; the check that a run left that home as the user had it; and the run's output, shown
# after a failure. The run writes its output to "$home/out" and "$home/err".
#   source run-home.sh NAME

home=$(mktemp -d "${TMPDIR:-/tmp}/lumatel-$1-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" TMPDIR="$home/tmp"
mkdir -p "$XDG_CONFIG_HOME/Qaro" "$XDG_DATA_HOME" "$TMPDIR"
settings="$XDG_CONFIG_HOME/Qaro/Lumatel.conf"
printf '[General]\nqaro.lt.tool=lasso\nqaro.theme=rose-gold\nqaro.zoom=1.15\n' >"$settings"
cp "$settings" "$home/settings-before"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Nothing on standard error, the user's settings file byte for byte as it was, no run folder
# left behind and nothing written into the user's data folder.
check_home_untouched() {
  [ -s "$home/err" ] && fail "standard error is not empty"
  cmp -s "$settings" "$home/settings-before" || fail "the user's settings file changed"
  compgen -G "$TMPDIR/qaro-lumatel-selftest-*" >/dev/null && fail "a run folder was left behind"
  [ -z "$(ls -A "$XDG_DATA_HOME")" ] || fail "the run wrote into the user's data folder"
}

show_run() {
  echo "--- standard output"
  cat "$home/out"
  echo "--- standard error"
  cat "$home/err"
}
