#!/usr/bin/env bash
# Runs a test binary as an ordinary user, so tests about file permissions check something real
# even where the test run itself is root (a CI container): as root, the binary runs as `nobody`
# from a copy in a fresh folder that user can read; otherwise as the current user. Fails when any
# test is skipped, since a skip here means a permission test did not run.
# usage: tests/as_user.sh TEST_BINARY [GTEST ARGS...]
set -uo pipefail
binary=${1:?usage: tests/as_user.sh TEST_BINARY [GTEST ARGS...]}
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$binary" "$work/"
run=("$work/$(basename "$binary")" "$@")
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "as_user: setpriv (util-linux) is missing" >&2; exit 1; }
  mkdir -m 0700 "$work/home" && chown nobody "$work/home"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/home" TMPDIR="$work/home" "${run[@]}")
fi
"${run[@]}" >"$work/log" 2>&1
status=$?
cat "$work/log"
if [ "$status" -ne 0 ]; then exit "$status"; fi
if grep -q '^\[  SKIPPED \]' "$work/log"; then
  echo "as_user: tests were skipped though they ran as $( [ "$(id -u)" -eq 0 ] && echo nobody || id -un)" >&2
  exit 1
fi
