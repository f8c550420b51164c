#!/usr/bin/env bash
# The README's push payload example, run as it is written there, with its picture address
# pointed at a loopback server: each command prints what the README says it prints.
# usage: tests/readme_push_test.sh BIN_DIR
set -uo pipefail
bin=$(cd "${1:?usage: tests/readme_push_test.sh BIN_DIR}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
export NIVORA_APP_GROUPS_DIR=$work/groups TMPDIR=$work
failures=0

fail() {
  failures=$((failures + 1))
  echo "FAIL: $*"
}

# The sh block after the marker that names this test.
awk '/<!-- tests\/readme_push_test.sh/ { marked = 1; next }
     marked && /^```sh$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$here/README.md" >"$work/example.sh"
grep -q 'https://example.com/mercury.png' "$work/example.sh" || fail "the README's example is missing"

"$bin/picture_server" --png 20000 >"$work/url" &
server=$!
# A loaded machine (sanitizers, parallel tests) may take a while to start it.
for _ in $(seq 600); do [ -s "$work/url" ] && break; sleep 0.1; done
url=$(head -n 1 "$work/url")
[ -n "$url" ] || fail "the picture server gave no address"
sed -i "s#https://example.com/mercury.png#$url#g" "$work/example.sh"

(cd "$work" && PATH="$bin:$PATH" bash -e example.sh) >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "the example ended with status $status: $(head -n 3 "$work/err")"
[ ! -s "$work/err" ] || fail "the example wrote to standard error: $(head -n 3 "$work/err")"
[ "$(wc -l <"$work/out")" -eq 4 ] || fail "the example printed $(wc -l <"$work/out") lines, not 4"

# check LINE FILTER: the jq filter is true of the example's output line LINE.
check() {
  if ! sed -n "$1p" "$work/out" | jq -e "$2" >/dev/null 2>&1; then
    fail "line $1 is not $2: $(sed -n "$1p" "$work/out" | head -c 400)"
  fi
}
title='"Mercury retrograde in Virgo"'
check 1 ".service.ran and .content.title == $title and .content.threadIdentifier == \"transits\""
check 1 '.content.body == "Mercury turns back today: slow down." and (.content.attachments | length) == 1'
check 1 '.content.userInfo.aps.alert."title-loc-args" == ["Mercury","Virgo"]'
check 2 ".label == $title and .image != null"
check 3 '(.service.ran | not) and (.service.reason | startswith("aps.mutable-content is not 1"))'
check 3 '.content.body == "Read twice, sign once." and .content.attachments == []'
check 4 ".service.ran and .delivered.content.title == $title and .expanded.label == $title"
check 4 '.expanded.image != null and .expanded.picture == "retrograde.png"'
if [ "$(head -c 8 "$work/retrograde.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
  fail "retrograde.png is not a PNG file"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
