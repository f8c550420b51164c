#!/usr/bin/env bash
# The extension as the OS starts it: a request that neither draws nor downloads loads neither
# stack; drawing and downloading load their modules from beside the binary, librsvg only for
# pictures not yet in the raster cache; a binary whose modules are missing still serves plain
# requests and says why it cannot draw.
#
#   process_test.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: process_test.sh BIN_DIR}
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
export NIVORA_APP_GROUPS_DIR=$work/groups XDG_CACHE_HOME=$work/cache
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# loaded_modules LOG: the modules the dynamic loader opened, by file name.
loaded_modules() { grep -o 'file=[^ ]*libnivora_[a-z]*\.so' "$1" | sed 's|.*/||' | sort -u | tr '\n' ' '; }

for library in cairo pango rsvg curl ssl crypto png jpeg webp; do
  if readelf -d "$bin/NivoraWidgetExtension" | grep NEEDED | grep -q "lib$library"; then
    fail "the extension links lib$library at start"
  fi
done

# A module takes the program's state from the services table it is started with and links the
# rest in: it needs no symbol of the program, exports its entry alone, and the program exports
# nothing of its own.
for module in drawing svg network; do
  so=$bin/libnivora_$module.so
  if nm -D --undefined-only "$so" | grep -q '_ZN[K]*8platform'; then
    fail "libnivora_$module.so needs symbols of the program: $(nm -D --undefined-only "$so" | grep '_ZN[K]*8platform' | head -n 3)"
  fi
  exported=$(nm -D --defined-only "$so" | grep -c ' T nivora_\| [TDRBVW] _ZN[K]*8platform' || true)
  [ "$exported" -eq 1 ] || fail "libnivora_$module.so exports $exported entries of ours, not its start alone"
done
if nm -D --defined-only "$bin/NivoraWidgetExtension" | grep -q ' _ZN[K]*8platform'; then
  fail "the extension exports its platform symbols"
fi

ext=("$bin/NivoraWidgetExtension" --now 2024-05-10T12:00:00Z --time-zone Europe/Berlin --locale en_US)
printf '[{"date":"d","from":736905600,"to":737337599,"moonDay":3,"moonPhaseTitle":"Waxing Crescent","moonPhaseImageNum":3,"zodiac":"Leo","zodiacNumber":5}]' \
  >"$work/days.json"
"$bin/appgroup" write widgets calendarDatesWidgetData --data "@$work/days.json" >/dev/null

LD_DEBUG=files "${ext[@]}" timeline --kind NivoraCalendarWidget >"$work/plain.json" 2>"$work/plain.log" ||
  fail "plain timeline failed: $(tail -n 3 "$work/plain.log")"
[ -z "$(loaded_modules "$work/plain.log")" ] ||
  fail "a timeline without drawing loaded: $(loaded_modules "$work/plain.log")"
grep -q '"entries"' "$work/plain.json" || fail "plain timeline printed no entries"

LD_DEBUG=files "${ext[@]}" snapshot --kind NivoraCalendarWidget --family systemSmall --scale 1 \
  --render "$work/drawn" >"$work/drawn.json" 2>"$work/drawn.log" ||
  fail "snapshot --render failed: $(grep -v '^ *[0-9]*:' "$work/drawn.log" | tail -n 3)"
[ "$(loaded_modules "$work/drawn.log")" = "libnivora_drawing.so libnivora_svg.so " ] ||
  fail "a first drawing loaded '$(loaded_modules "$work/drawn.log")', not the drawing and vector picture modules"
png=$(find "$work/drawn" -name '*.png' | head -n 1)
[ -n "$png" ] && [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  fail "snapshot --render wrote no PNG"
# Drawn again, the vector pictures come from the raster cache: librsvg stays unloaded.
LD_DEBUG=files "${ext[@]}" snapshot --kind NivoraCalendarWidget --family systemSmall --scale 1 \
  --render "$work/again" >/dev/null 2>"$work/again.log" || fail "a second snapshot --render failed"
[ "$(loaded_modules "$work/again.log")" = "libnivora_drawing.so " ] ||
  fail "drawing from cached pictures loaded '$(loaded_modules "$work/again.log")'"
cmp -s "$png" "$work/again/$(basename "$png")" || fail "the picture drawn from the raster cache differs"

printf '{"eventId":"e1","eventType":"full_moon","eventTitle":"Full Moon","eventEndDate":737337600}' \
  >"$work/attributes.json"
printf '{"sentAt":1}' >"$work/state.json"
"${ext[@]}" activity moon-event --attributes "@$work/attributes.json" --state "@$work/state.json" \
  >"$work/activity.json" 2>"$work/activity.err" ||
  fail "activity failed: $(cat "$work/activity.err")"
grep -q '"compactTrailing"' "$work/activity.json" || fail "activity measured no presentations"

# A picture downloaded from a loopback server loads the network module (and the decoders).
"$bin/picture_server" --png 4096 >"$work/url" &
server=$!
# A loaded machine (sanitizers, parallel tests) may take a while to start it.
for _ in $(seq 600); do [ -s "$work/url" ] && break; sleep 0.1; done
url=$(head -n 1 "$work/url")
[ -n "$url" ] || fail "the picture server did not start"
printf '[{"id":1,"text":"I trust","imageName":"%s","color":"42416D","colorTo":"000000","widgetColor":"181C27"}]' \
  "$url" >"$work/affirmations.json"
"$bin/appgroup" write widgets affirmationsWidgetData --data "@$work/affirmations.json" >/dev/null
LD_DEBUG=files "${ext[@]}" timeline --kind NivoraAffirmationsWidget >"$work/affirmation.json" \
  2>"$work/affirmation.log" ||
  fail "affirmations timeline failed: $(grep -v '^ *[0-9]*:' "$work/affirmation.log" | tail -n 5)"
case "$(loaded_modules "$work/affirmation.log")" in
  *libnivora_network.so*) ;;
  *) fail "downloading loaded '$(loaded_modules "$work/affirmation.log")'" ;;
esac
[ -n "$(find "$NIVORA_APP_GROUPS_DIR" -path '*WidgetAffirmationImages/*' -type f)" ] ||
  fail "the downloaded picture was not cached"

# The binary alone, without its modules: plain requests work, drawing says what is missing.
mkdir -p "$work/alone"
cp "$bin/NivoraWidgetExtension" "$work/alone/"
alone=("$work/alone/NivoraWidgetExtension" --now 2024-05-10T12:00:00Z --time-zone Europe/Berlin --locale en_US)
NIVORA_RESOURCES=$bin/resources "${alone[@]}" timeline --kind NivoraCalendarWidget >"$work/alone.json" ||
  fail "a plain timeline needs the modules"
cmp -s "$work/plain.json" "$work/alone.json" || fail "the plain timeline differs without the modules"
if NIVORA_RESOURCES=$bin/resources "${alone[@]}" snapshot --kind NivoraCalendarWidget \
    --family systemSmall --scale 1 --render "$work/alone-drawn" >/dev/null 2>"$work/alone.err"; then
  fail "drawing without the drawing module succeeded"
fi
grep -q "cannot load .*libnivora_drawing.so" "$work/alone.err" ||
  fail "drawing without the module did not say why: $(cat "$work/alone.err")"
# Downloading without the network module is a failure of the request, as drawing is.
status=0
NIVORA_RESOURCES=$bin/resources "${alone[@]}" timeline --kind NivoraAffirmationsWidget >/dev/null \
  2>"$work/alone-network.err" || status=$?
[ "$status" -eq 1 ] || fail "downloading without the network module exited with $status, not 1"
grep -q "cannot load .*libnivora_network.so" "$work/alone-network.err" ||
  fail "downloading without the module did not say why: $(cat "$work/alone-network.err")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "all process checks passed"
