#!/usr/bin/env bash
# SIGTERM ends a busy server promptly and loses nothing: with 300 text files queued, the server is sent
# SIGTERM while it prints; it must end within the 10 seconds a service manager gives it, every file must be
# either printed and archived or still there under its locked name, and a second start must print the rest.
#   stop_run.sh KELVANE KELVANE_SETTINGS
set -uo pipefail
kelvane=$1 settings_tool=$2
files=300
root=$(mktemp -d /tmp/kelvane-stop.XXXXXX)
server=
trap '[ -n "$server" ] && kill -9 "$server" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/in" "$root/done"
# shellcheck source=text_server_setup.sh
source "$(dirname "$0")/text_server_setup.sh"
use_program_folder "$root/program"
"$tool" general "ErrorPath=$root/program" PollSecs=1 MaxInSpoolers=0 >/dev/null
"$tool" add Stop "Path=$root/in" TxtPrinter=KelvanePDF "TxtMoveDir=$root/done" WriteLogEntry=1 >/dev/null
for ((i = 1; i <= files; i++)); do printf 'file %d\n' "$i" >"$root/in/f$i.txt"; done
touch -d '5 seconds ago' "$root/in"/*.txt

"$root/program/$(basename "$kelvane")" >"$root/out1.log" 2>&1 &
server=$!
# Wait until printing is under way.
for ((i = 0; i < 300; i++)); do
  [ "$(find "$root/done" -type f | wc -l)" -ge 5 ] && break
  sleep 0.1
done
kill -TERM "$server"
stopped_at=$SECONDS
ended=no
for ((i = 0; i < 100; i++)); do
  if ! kill -0 "$server" 2>/dev/null; then ended=yes; break; fi
  sleep 0.1
done
if [ $ended = no ]; then
  echo "FAIL: the server did not end within 10 seconds of SIGTERM"
  exit 1
fi
wait "$server"
status=$?
server=
check_server_end $status 0 "$root/out1.log" || exit 1
archived=$(find "$root/done" -type f | wc -l)
locked=$(find "$root/in" -maxdepth 1 -name '*_kv@lk_TXT' | wc -l)
plain=$(find "$root/in" -maxdepth 1 -name 'f*.txt' | wc -l)
echo "after SIGTERM: archived=$archived locked=$locked not_collected=$plain"
if [ $((archived + locked + plain)) -ne $files ] || [ "$archived" -ge $files ]; then
  echo "FAIL: files lost, or the whole queue was printed before the server ended"
  exit 1
fi

# The next start gives the locked files their names back and prints them all.
"$root/program/$(basename "$kelvane")" >"$root/out2.log" 2>&1 &
server=$!
for ((i = 0; i < 1200; i++)); do
  [ "$(find "$root/done" -type f | wc -l)" -ge $files ] && break
  sleep 0.1
done
stop_server "$server" "$root/out2.log" || exit 1
server=
archived=$(find "$root/done" -type f | wc -l)
logged=$(grep -c . "$root/in/print.log")
left=$(find "$root/in" -maxdepth 1 -type f ! -name print.log | wc -l)
echo "after restart: archived=$archived logged=$logged left=$left"
[ "$archived" -eq $files ] && [ "$logged" -eq $files ] && [ "$left" -eq 0 ] || { echo "FAIL"; exit 1; }
echo "passed"
