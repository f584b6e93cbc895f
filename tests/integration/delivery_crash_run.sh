#!/usr/bin/env bash
# A server that dies between delivering a document and moving its file never has that document printed
# again. The server (a test build) is made to exit right after its first delivery is recorded
# (KELVANE_TEST_EXIT_AFTER_DELIVERY); then either the same server starts again, or another server sharing
# the collection folder starts. Every file must be printed once, archived once and logged once, and no
# delivery record may be left behind.
#   delivery_crash_run.sh KELVANE KELVANE_SETTINGS
set -uo pipefail
kelvane=$1 settings_tool=$2
files=5
root=$(mktemp -d /tmp/kelvane-crash.XXXXXX)
server=
trap '[ -n "$server" ] && kill -9 "$server" 2>/dev/null; rm -rf "$root"' EXIT

# shellcheck source=text_server_setup.sh
source "$(dirname "$0")/text_server_setup.sh"

start_server() {
  local dir=$1
  shift
  env XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" QT_QPA_PLATFORM=offscreen "$@" \
    "$dir/$(basename "$kelvane")" >>"$dir/out.log" 2>&1 &
  server=$!
}

fail=0
for restart in same other; do
  in="$root/$restart/in" done="$root/$restart/done"
  mkdir -p "$in" "$done"
  setup_text_server "$root/$restart/first" Crash "$in" "$done"
  setup_text_server "$root/$restart/second" Crash "$in" "$done"
  for ((i = 1; i <= files; i++)); do printf 'file %d\n' "$i" >"$in/f$i.txt"; done
  touch -d '5 seconds ago' "$in"/*.txt

  start_server "$root/$restart/first" KELVANE_TEST_EXIT_AFTER_DELIVERY=1
  wait "$server"
  status=$?
  server=
  records=$(find "$in" -maxdepth 1 -name '.*.delivered' | wc -l)
  echo "$restart: the first server exited with $status, leaving $records delivery record(s)"
  check_server_end "$status" 86 "$root/$restart/first/out.log" || exit 1
  if [ "$records" -ne 1 ]; then
    echo "FAIL: expected the test build to stop after its first delivery"
    exit 1
  fi

  if [ $restart = same ]; then next="$root/$restart/first"; else next="$root/$restart/second"; fi
  start_server "$next"
  for ((i = 0; i < 600; i++)); do
    [ "$(find "$done" -type f | wc -l)" -ge $files ] && break
    sleep 0.1
  done
  stop_server "$server" "$next/out.log" || fail=1
  server=

  printed=$(find "$root/$restart" -path '*/printed/*.pdf' | wc -l)
  archived=$(find "$done" -type f | wc -l)
  logged=$(grep -c . "$in/print.log" 2>/dev/null || echo 0)
  left=$(find "$in" -mindepth 1 -maxdepth 1 ! -name print.log | wc -l)
  echo "$restart: printed=$printed archived=$archived logged=$logged left=$left"
  if [ "$printed" -ne $files ] || [ "$archived" -ne $files ] || [ "$logged" -ne $files ] || [ "$left" -ne 0 ]; then
    find "$in" -mindepth 1 -maxdepth 1
    cat "$root/$restart"/*/kelvane_errors.err 2>/dev/null | head -20
    fail=1
  fi
done
[ $fail = 0 ] && echo "passed"
exit $fail
