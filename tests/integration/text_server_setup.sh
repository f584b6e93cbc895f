# Sourced by the integration scripts that run real servers, each in a program folder of its own.
# Needs $kelvane and $settings_tool.

# A server's own program folder DIR: runtime (0700) and configuration folders and copies of the two
# programs, so that each server of a test keeps its socket, settings and logs apart.
make_program_folder() {
  mkdir -p "$1/runtime" "$1/config"
  chmod 700 "$1/runtime"
  cp "$kelvane" "$settings_tool" "$1/"
}

# For a script that runs one server: make_program_folder DIR, then this shell's environment points at it
# (offscreen) and $tool is its copy of the settings tool.
use_program_folder() {
  make_program_folder "$1"
  export XDG_RUNTIME_DIR="$1/runtime" XDG_CONFIG_HOME="$1/config" QT_QPA_PLATFORM=offscreen
  tool="$1/$(basename "$settings_tool")"
}

# A program folder DIR holding one setting NAME that prints text files from IN on the built-in PDF printer
# and moves them to DONE, with a print log.
#   setup_text_server DIR NAME IN DONE
setup_text_server() {
  local dir=$1 name=$2 in=$3 done=$4
  make_program_folder "$dir"
  XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" \
    "$dir/$(basename "$settings_tool")" general "ErrorPath=$dir" PollSecs=1 MaxInSpoolers=0 >/dev/null
  XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" \
    "$dir/$(basename "$settings_tool")" add "$name" "Path=$in" TxtPrinter=KelvanePDF "TxtMoveDir=$done" \
    WriteLogEntry=1 >/dev/null
}

# The lines of a sanitizer report in a server's output LOG; empty when there is none. The sanitizer build
# reports a fault when it happens and leaks when the server exits, on stderr.
sanitizer_report() {
  grep -E -A40 '^==[0-9]+==ERROR: |: runtime error: ' "$1" 2>/dev/null | head -60
}

# Checks how a server ended: with exit status EXPECTED and no sanitizer report in its output LOG. A report
# at exit only changes the exit status and the log, which a test that looks at files would never see.
# Prints the reason and answers non-zero otherwise.
#   check_server_end STATUS EXPECTED LOG
check_server_end() {
  local status=$1 expected=$2 log=$3 report
  report=$(sanitizer_report "$log")
  if [ "$status" -eq "$expected" ] && [ -z "$report" ]; then
    return 0
  fi
  echo "FAIL: the server ended with exit status $status (expected $expected); its output $log:"
  if [ -n "$report" ]; then echo "$report"; else tail -n 20 "$log"; fi
  return 1
}

# Stops the server PID with SIGTERM and waits for it; a normal stop ends with exit status 0.
#   stop_server PID LOG
stop_server() {
  kill -TERM "$1" 2>/dev/null
  wait "$1"
  check_server_end $? 0 "$2"
}
