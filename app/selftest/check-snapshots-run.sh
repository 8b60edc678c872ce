#!/usr/bin/env bash
# Runs `lumatel --snapshots FOLDER` the way a user would, in a home of its own, and checks what
# the run promises: the exit status, nothing on standard error, the report lines in order, the
# files with their sizes (read from each PNG's header), none of them one flat colour, the
# user's settings file left byte for byte as it was and no run folder left behind. Pixels are
# not compared: fonts differ between machines.
#   check-snapshots-run.sh LUMATEL full|degraded
set -uo pipefail

lumatel=$1
mode=$2

source "$(dirname "$0")/run-home.sh" snapshots

shots=(
  "01-main-cobalt-gunmetal.png 1500 940" "02-main-rose-gold.png 1500 940"
  "03-main-candy-red-select-sky.png 1500 940" "04-main-lavender-pearl.png 1500 940"
  "05-main-midnight-black.png 1500 940" "06-main-brushed-gray.png 1500 940"
  "07-main-zoom-130.png 1500 940" "08-properties-curves.png 360 760"
  "09-properties-text-effects.png 360 760" "10-adjust-tab.png 360 760"
  "11-history-tab.png 360 760" "12-filter-sheet.png 456 760" "13-export-sheet.png 506 760"
  "14-help-retouch.png 900 620" "15-empty-start.png 1500 940"
)
portrait="16-smart-fill-before-after.png 3178 1050"

# Width, height and whether more than one colour appears, of a PNG (8-bit RGB or RGBA).
png_facts() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    print("0 0 flat"); sys.exit()
pos, idat, w, h, depth, kind = 8, b"", 0, 0, 0, 0
while pos < len(data):
    n, tag = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if tag == b"IHDR":
        w, h, depth, kind = struct.unpack(">IIBB", body[:10])
    elif tag == b"IDAT":
        idat += body
    pos += 12 + n
channels = {2: 3, 6: 4}.get(kind)
if depth != 8 or channels is None:
    print(w, h, "unknown"); sys.exit()
raw, stride = zlib.decompress(idat), w * channels
prev, colours = bytearray(stride), set()
for y in range(h):
    f, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = row[i - channels] if i >= channels else 0
        b, c = prev[i], prev[i - channels] if i >= channels else 0
        if f == 1: row[i] = (row[i] + a) & 255
        elif f == 2: row[i] = (row[i] + b) & 255
        elif f == 3: row[i] = (row[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    colours.update(bytes(row[i:i + channels]) for i in range(0, stride, channels * 7))
    prev = row
    if len(colours) > 1:
        break
print(w, h, "varied" if len(colours) > 1 else "flat")
PY
}

# Runs the generator into $1 with the extra arguments; leaves out, err and status behind.
run_into() {
  local folder=$1
  shift
  "$lumatel" --snapshots "$folder" "$@" >"$home/out" 2>"$home/err"
  status=$?
}

# The files of the folder, exactly the expected ones at their sizes, none of one colour.
check_files() {
  local folder=$1
  shift
  local expected=("$@")
  local count
  count=$(find "$folder" -mindepth 1 | wc -l)
  [ "$count" -eq "${#expected[@]}" ] || fail "$count files in the folder, want ${#expected[@]}"
  local entry name width height facts
  for entry in "${expected[@]}"; do
    read -r name width height <<<"$entry"
    if [ ! -f "$folder/$name" ]; then
      fail "$name is missing"
      continue
    fi
    facts=$(png_facts "$folder/$name")
    [ "$facts" = "$width $height varied" ] || fail "$name: $facts, want $width $height varied"
  done
}

expected_lines() {
  local entry
  for entry in "$@"; do echo "wrote ${entry%% *}"; done
}

if [ "$mode" = full ]; then
  out="$home/shots"
  run_into "$out"
  [ "$status" -eq 0 ] || fail "exit status $status, want 0"
  check_home_untouched
  {
    expected_lines "${shots[@]}"
    echo "Smart Fill demo"
    echo "wrote ${portrait%% *}"
    echo "Snapshots: 16 written to $out"
  } >"$home/want"
  sed -E 's/^(Smart Fill demo): [0-9]+ px at 1\/[0-9]+ size in [0-9]+\.[0-9] s$/\1/' \
    "$home/out" >"$home/got"
  diff "$home/want" "$home/got" >/dev/null || fail "the report lines differ from the expected ones"
  check_files "$out" "${shots[@]}" "$portrait"
else
  # Without test photos: the striped poster, no Smart Fill picture, fifteen files.
  out="$home/no-photos"
  mkdir -p "$home/empty"
  run_into "$out" --images "$home/empty"
  [ "$status" -eq 0 ] || fail "without photos: exit status $status, want 0"
  check_home_untouched
  [ "$(tail -n 1 "$home/out")" = "Snapshots: 15 written to $out" ] ||
    fail "without photos: the summary is not \"Snapshots: 15 written to $out\""
  grep -q "^Smart Fill demo" "$home/out" && fail "without photos: a Smart Fill demo ran"
  check_files "$out" "${shots[@]}"
  [ "$failures" -gt 0 ] && show_run

  # A folder that cannot be made (below a regular file; root ignores permission bits).
  touch "$home/plain-file"
  out="$home/plain-file/shots"
  run_into "$out"
  [ "$status" -eq 1 ] || fail "unwritable: exit status $status, want 1"
  check_home_untouched
  failed=$(grep -c "^FAILED " "$home/out")
  [ "$failed" -eq 14 ] || fail "unwritable: $failed FAILED lines, want 14"
  grep -q "^wrote " "$home/out" && fail "unwritable: a file was reported written"
  [ "$(tail -n 1 "$home/out")" = "Snapshots: 0 written to $out" ] ||
    fail "unwritable: the summary is not \"Snapshots: 0 written to $out\""
fi

if [ "$failures" -gt 0 ]; then
  show_run
  exit 1
fi
echo "snapshots ($mode): as expected"
