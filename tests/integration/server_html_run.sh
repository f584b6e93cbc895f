#!/usr/bin/env bash
# The server prints HTML pages: its HTML engine lives in a library of its own and is put in the engine
# table when the server starts. A page dropped into a collection folder must come out of the built-in PDF
# printer with its text and its page label, and be moved (under the type's extension), with no error line.
#   server_html_run.sh KELVANE KELVANE_SETTINGS
set -uo pipefail
kelvane=$1 settings_tool=$2
root=$(mktemp -d /tmp/kelvane-html.XXXXXX)
server=
trap '[ -n "$server" ] && kill -9 "$server" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/in" "$root/done"
# shellcheck source=text_server_setup.sh
source "$(dirname "$0")/text_server_setup.sh"
use_program_folder "$root/program"
"$tool" general "ErrorPath=$root/program" PollSecs=1 MaxInSpoolers=0 WebPort=0 >/dev/null
"$tool" add Web "Path=$root/in" HTMLPrinter=KelvanePDF "HTMLMoveDir=$root/done" "HTMLPageText=FSheet:" \
  HTMLPrintFilename= >/dev/null
printf '<html><body><h1>Quarterly figures</h1><p>Printed by the server.</p></body></html>\n' >"$root/in/report.html"
touch -d '5 seconds ago' "$root/in/report.html"

"$root/program/$(basename "$kelvane")" >"$root/out.log" 2>&1 &
server=$!
for ((i = 0; i < 600; i++)); do
  [ -n "$(ls -A "$root/done")" ] && break
  sleep 0.1
done
stop_server "$server" "$root/out.log" || exit 1
server=

pdf=$(find "$root/program/printed" -name '*.pdf' 2>/dev/null | head -1)
text=$([ -n "$pdf" ] && pdftotext "$pdf" - 2>/dev/null)
errors=$(cat "$root/program/kelvane_errors.err" 2>/dev/null)
if [ "$(ls "$root/done")" != report.HTML ] || [ -z "$pdf" ] || [[ "$text" != *"Quarterly figures"* ]] ||
   [[ "$text" != *"Sheet: 1"* ]] || [ -n "$errors" ]; then
  echo "FAIL: moved=$(ls "$root/done") pdf=${pdf:-none}"
  echo "--- text"; echo "$text"
  echo "--- errors"; echo "$errors"
  echo "--- server"; tail -20 "$root/out.log"
  exit 1
fi
echo "printed $(basename "$pdf")"
