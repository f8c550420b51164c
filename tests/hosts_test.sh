#!/usr/bin/env bash
# Every host command of every built program, started as a process the way the OS or a user
# starts it. For each: the exit status (0 done, 1 the request failed, 2 a malformed command line);
# on success exactly one JSON document on standard output and nothing on standard error; on
# failure nothing on standard output and the reason on standard error; pictures asked for with
# --render exist and are PNG files.
# usage: tests/hosts_test.sh BIN_DIR
set -uo pipefail
bin=${1:?usage: tests/hosts_test.sh BIN_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NIVORA_APP_GROUPS_DIR=$work/groups
here=$(cd "$(dirname "$0")/.." && pwd)
failures=0
count=0

# expect STATUS PROGRAM ARGS...: runs the program and checks what it printed against the status.
expect() {
  local want=$1 program=$2
  shift 2
  count=$((count + 1))
  "$bin/$program" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  local what="$program $*"
  local problem=""
  if [ "$got" -ne "$want" ]; then
    problem="exit status $got, expected $want"
  elif [ "$want" -eq 0 ]; then
    if [ "$(jq -s length "$work/out" 2>/dev/null)" != 1 ]; then
      problem="standard output is not exactly one JSON document"
    elif [ -s "$work/err" ]; then
      problem="standard error is not empty"
    fi
  else
    if [ -s "$work/out" ]; then
      problem="a failure printed to standard output"
    elif [ ! -s "$work/err" ]; then
      problem="a failure gave no reason on standard error"
    fi
  fi
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "FAIL: $what: $problem"
    sed 's/^/  out: /' "$work/out" | head -n 5
    sed 's/^/  err: /' "$work/err" | head -n 5
  fi
}

# fifo_kept PATH: a named pipe planted at a --render path is still there, never replaced.
fifo_kept() {
  count=$((count + 1))
  if [ ! -p "$1" ]; then
    failures=$((failures + 1))
    echo "FAIL: $1: the named pipe was replaced"
  fi
}

# png FILE: the file exists and starts with the PNG signature.
png() {
  count=$((count + 1))
  if [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    failures=$((failures + 1))
    echo "FAIL: $1 is not a PNG file"
  fi
}

device=(--now 2024-05-10T12:00:00Z --time-zone Europe/Berlin --locale en_GB)

# appgroup: the main app's stand-in.
expect 0 appgroup write widgets WidgetSavedLocaleKey --string fr
expect 0 appgroup write widgets count --integer 3
expect 0 appgroup read widgets WidgetSavedLocaleKey
expect 0 appgroup list widgets
expect 0 appgroup delete widgets count
expect 1 appgroup read widgets count
expect 2 appgroup write widgets count --integer three
expect 2 appgroup write widgets count --double 1.5.2
expect 2 appgroup write widgets count --bool maybe
expect 2 appgroup write widgets count --date yesterday
expect 2 appgroup write widgets count --string a --integer 1
expect 2 appgroup frobnicate
expect 2 appgroup
printf '[{"date":"day","from":737078400,"to":737164799,"moonDay":3,"moonPhaseTitle":"Waxing Crescent","moonPhaseImageNum":3,"zodiac":"Taurus","zodiacNumber":2}]' >"$work/days.json"
expect 0 appgroup write widgets calendarDatesWidgetData --data "@$work/days.json"

# The widget extension: every request of its bundle.
ext=NivoraWidgetExtension
expect 0 $ext catalogue
for request in placeholder snapshot timeline; do
  for kind in NivoraCalendarWidget NivoraAffirmationsWidget NivoraTransitsWidget; do
    expect 0 $ext "${device[@]}" $request --kind $kind --family systemSmall
  done
done
expect 0 $ext "${device[@]}" snapshot --kind NivoraCalendarWidget --family systemMedium --render "$work/snapshot"
png "$(find "$work/snapshot" -name '*.png' | head -n 1)"
# --render writes regular files only: a named pipe under a picture's name is an error, left alone.
drawn=$(find "$work/snapshot" -name '*.png' | head -n 1)
rm -f "$drawn" && mkfifo "$drawn"
expect 1 $ext "${device[@]}" snapshot --kind NivoraCalendarWidget --family systemMedium --render "$work/snapshot"
fifo_kept "$drawn"
expect 0 $ext intent NextTransitIntent
expect 1 $ext intent NoSuchIntent
expect 1 $ext timeline --kind NoSuchWidget --family systemSmall
expect 2 $ext timeline --kind NivoraCalendarWidget --family systemHuge
expect 2 $ext --now yesterday catalogue
expect 2 $ext --time-zone Mars/Olympus catalogue
expect 2 $ext --no-such-option catalogue
expect 2 $ext
attributes='{"eventId":"e1","eventType":"full_moon","eventTitle":"Full Moon in Cancer","eventEndDate":737078400}'
expect 0 $ext "${device[@]}" activity moon-event --attributes "$attributes" --state '{"sentAt":1}' \
  --render "$work/activity"
png "$(find "$work/activity" -name '*.png' | head -n 1)"
expect 0 $ext "${device[@]}" activity onboarding --attributes '{"sessionId":"s","startDate":0}' \
  --state '{"progress":0.5,"currentStep":2,"totalSteps":4}'
expect 1 $ext activity moon-event --attributes '{"eventId":' --state '{"sentAt":1}'
expect 2 $ext activity moon-event --state '{"sentAt":1}'

# The notification service.
printf '%s' '{"identifier":"p1","content":{"title":"Moon","body":"b","userInfo":{"category":"calendar_activity","t_en":"Full moon"}}}' >"$work/request.json"
expect 0 PushAugmenter "${device[@]}" --request "$work/request.json"
count=$((count + 1))
"$bin/PushAugmenter" "${device[@]}" --request "$work/request.json" --output "$work/delivered.json" \
  >"$work/out" 2>"$work/err"
if [ $? -ne 0 ] || [ -s "$work/out" ] || [ -s "$work/err" ] ||
  [ "$(jq -r .identifier "$work/delivered.json" 2>/dev/null)" != p1 ]; then
  failures=$((failures + 1))
  echo "FAIL: PushAugmenter --output: the delivered request belongs in the file alone"
fi
printf '{' >"$work/broken.json"
expect 1 PushAugmenter --request "$work/broken.json"
expect 1 PushAugmenter --request "$work/no-such-request.json"
expect 2 PushAugmenter --request "$work/request.json" --budget soon

# The notification content extension.
printf '%s' '{"identifier":"n1","content":{"title":"Full moon","userInfo":{}}}' >"$work/notification.json"
expect 0 PushPreview "${device[@]}" show --notification "$work/notification.json" --render "$work/preview.png"
png "$work/preview.png"
mkfifo "$work/pipe.png"
expect 1 PushPreview "${device[@]}" show --notification "$work/notification.json" --render "$work/pipe.png"
fifo_kept "$work/pipe.png"
expect 0 PushPreview "${device[@]}" respond --action open
expect 2 PushPreview respond
expect 1 PushPreview show --notification "$work/broken.json"
expect 2 PushPreview show
expect 2 PushPreview show --notification "$work/notification.json" --wait ''
expect 2 PushAugmenter --request "$work/request.json" --budget ''
expect 2 uikit-preview "$here/PushPreview/MainInterface.json" --scale ''
expect 2 $ext "${device[@]}" snapshot --kind NivoraCalendarWidget --render "$work/snapshot" --scale ''
expect 2 PushPreview

# Push payloads as the server sends them, and the whole path through both extensions.
printf '%s' '{"aps":{"alert":{"title":"Moon","body":"b"},"mutable-content":1},"category":"forecast","t_en":"Full moon"}' >"$work/payload.json"
printf '%s' '{"aps":{"alert":"Tonight","badge":1}}' >"$work/untouched.json"
printf '{"aps":{"alert":"%s"}}' "$(head -c 4100 /dev/zero | tr '\0' x)" >"$work/oversized.json"
printf '%s' '{"alert":"Tonight"}' >"$work/no-aps.json"
expect 0 PushAugmenter "${device[@]}" --payload "$work/payload.json"
expect 0 PushAugmenter "${device[@]}" --payload "$work/untouched.json"
expect 1 PushAugmenter --payload "$work/oversized.json"
expect 1 PushAugmenter --payload "$work/no-aps.json"
expect 2 PushAugmenter --payload "$work/payload.json" --request "$work/request.json"
expect 0 PushPreview "${device[@]}" show --payload "$work/payload.json" --render "$work/payload.png"
png "$work/payload.png"
expect 1 PushPreview show --payload "$work/oversized.json"
expect 2 PushPreview show --payload "$work/payload.json" --notification "$work/notification.json"
expect 0 push "${device[@]}" "$work/payload.json" --render "$work/push.png"
png "$work/push.png"
expect 0 push "${device[@]}" "$work/untouched.json" --render "$work/untouched.png"
expect 1 push "$work/oversized.json"
expect 1 push "$work/no-aps.json"
expect 1 push "$work/no-such-payload.json"
expect 1 push "${device[@]}" "$work/payload.json" --render "$work/pipe.png"
fifo_kept "$work/pipe.png"
expect 2 push "$work/payload.json" --device no-such-phone
expect 2 push "$work/payload.json" --budget 0
expect 2 push
# Without --render the picture goes to a folder of its own in the temporary directory.
count=$((count + 1))
mkdir -p "$work/tmp"
picture=$(TMPDIR=$work/tmp "$bin/push" "${device[@]}" "$work/payload.json" </dev/null | jq -r .expanded.picture)
case "$picture" in
  "$work"/tmp/nivora-push-*/expanded.png) png "$picture" ;;
  *)
    failures=$((failures + 1))
    echo "FAIL: push: the default picture is not in a folder of its own: $picture"
    ;;
esac

# The toolkit's hosts.
expect 0 NivoraUIShowcase "${device[@]}" --render "$work/showcase.png"
png "$work/showcase.png"
expect 1 NivoraUIShowcase "${device[@]}" --render "$work/pipe.png"
fifo_kept "$work/pipe.png"
expect 2 NivoraUIShowcase --device no-such-phone
expect 0 uikit-preview "${device[@]}" "$here/PushPreview/MainInterface.json" --render "$work/interface.png"
png "$work/interface.png"
expect 1 uikit-preview "${device[@]}" "$here/PushPreview/MainInterface.json" --render "$work/pipe.png"
fifo_kept "$work/pipe.png"
expect 1 uikit-preview "$work/no-such-interface.json"
expect 1 uikit-preview "$work/broken.json"
expect 2 uikit-preview

# Demo data, last: it rewrites the widgets' keys.
expect 0 appgroup seed-demo --from 2024-01-08 --days 3 --time-zone Europe/Paris --language fr
expect 2 appgroup seed-demo --days 0
# An empty number is malformed, never taken as zero or the default.
expect 2 appgroup seed-demo --days ''
expect 2 appgroup seed-demo --time-zone Nowhere/Land

echo "$count checks, $failures failed"
[ "$failures" -eq 0 ]
