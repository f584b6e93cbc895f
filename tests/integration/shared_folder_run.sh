#!/usr/bin/env bash
# Several servers on one collection folder: each runs from its own program folder and runtime folder (so
# each is its own single instance), all collect text files from one folder and print them on the built-in
# PDF printer, moving printed files to one destination folder and logging them in one print.log.
#
#   shared_folder_run.sh KELVANE KELVANE_SETTINGS SERVERS FILES [KILL]
#
# With KILL=1 the first server is killed with SIGKILL when about half the files are gone and started again.
# Prints one line "servers=N files=M printed=P archived=A logged=L left=X failed=F seconds=S" and exits
# non-zero when a file was lost, printed twice or logged other than once, or a server did not stop cleanly
# (exit status 0 on SIGTERM, no sanitizer report in its output).
set -uo pipefail
kelvane=$1 settings_tool=$2 servers=$3 files=$4 kill=${5:-0}

root=$(mktemp -d /tmp/kelvane-shared.XXXXXX)
trap 'for p in "${pids[@]:-}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$root"' EXIT
mkdir -p "$root/in" "$root/done"
pids=()

# shellcheck source=text_server_setup.sh
source "$(dirname "$0")/text_server_setup.sh"

start_server() {
  local n=$1
  local dir="$root/server$n"
  XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" QT_QPA_PLATFORM=offscreen \
    "$dir/$(basename "$kelvane")" >>"$dir/out.log" 2>&1 &
  pids[n]=$!
}

for ((n = 1; n <= servers; n++)); do setup_text_server "$root/server$n" Shared "$root/in" "$root/done"; done
for ((i = 1; i <= files; i++)); do printf 'file %d\n' "$i" >"$root/in/f$i.txt"; done
touch -d '5 seconds ago' "$root/in"/*.txt

start=$(date +%s.%N)
# Staggered starts: each server joins while the others already hold a queue.
for ((n = 1; n <= servers; n++)); do start_server "$n"; sleep 0.7; done

killed=0
deadline=$((SECONDS + 600))
while [ $SECONDS -lt $deadline ]; do
  left=$(find "$root/in" -maxdepth 1 -type f -name 'f*' | wc -l)
  if [ "$kill" = 1 ] && [ $killed = 0 ] && [ "$left" -le $((files / 2)) ]; then
    kill -9 "${pids[1]}"; wait "${pids[1]}" 2>/dev/null
    killed=1
    start_server 1
  fi
  [ "$left" -eq 0 ] && break
  sleep 0.2
done
end=$(date +%s.%N)
for ((n = 1; n <= servers; n++)); do kill -TERM "${pids[n]}" 2>/dev/null; done
unclean=0
for ((n = 1; n <= servers; n++)); do
  wait "${pids[n]}"
  check_server_end $? 0 "$root/server$n/out.log" || unclean=1
done
pids=()

printed=$(find "$root"/server*/printed -name '*.pdf' 2>/dev/null | wc -l)
archived=$(find "$root/done" -type f | wc -l)
logged=$(grep -c . "$root/in/print.log" 2>/dev/null || echo 0)
left=$(find "$root/in" -maxdepth 1 -type f -name 'f*' | wc -l)
failed=$(find "$root/in/failed" -type f 2>/dev/null | wc -l)
# Each document's title names its file: a file printed twice has two PDFs of the same name.
distinct=$(find "$root"/server*/printed -name '*.pdf' -printf '%f\n' 2>/dev/null | sed 's/_[0-9]*\.pdf$/.pdf/' |
  sort -u | wc -l)
seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
echo "servers=$servers files=$files killed=$killed printed=$printed distinct=$distinct archived=$archived" \
  "logged=$logged left=$left failed=$failed seconds=$seconds"
[ $unclean = 0 ] || exit 1
# A killed server's job in flight may have been archived but not yet logged: one line less per kill.
# Without a kill every count is exact.
if [ "$archived" -ne "$files" ] || [ "$logged" -lt $((files - killed)) ] || [ "$logged" -gt "$files" ] ||
   [ "$left" -ne 0 ] || [ "$failed" -ne 0 ] || [ "$distinct" -ne "$files" ]; then
  for ((n = 1; n <= servers; n++)); do
    echo "--- server $n errors"; cat "$root/server$n/kelvane_errors.err" 2>/dev/null | head -20
  done
  exit 1
fi
# A killed server's delivered document is recorded before its file is moved: even then, each prints once.
if [ "$printed" -ne "$files" ]; then
  exit 1
fi
exit 0
