# Sourced by the integration scripts that run several real servers: one server's own program folder
# (DIR, with its own runtime and configuration folders and copies of the two programs) holding one setting
# NAME that prints text files from IN on the built-in PDF printer and moves them to DONE, with a print log.
# Needs $kelvane and $settings_tool.
#   setup_text_server DIR NAME IN DONE
setup_text_server() {
  local dir=$1 name=$2 in=$3 done=$4
  mkdir -p "$dir/runtime" "$dir/config"
  chmod 700 "$dir/runtime"
  cp "$kelvane" "$settings_tool" "$dir/"
  XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" \
    "$dir/$(basename "$settings_tool")" general "ErrorPath=$dir" PollSecs=1 MaxInSpoolers=0 >/dev/null
  XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" \
    "$dir/$(basename "$settings_tool")" add "$name" "Path=$in" TxtPrinter=KelvanePDF "TxtMoveDir=$done" \
    WriteLogEntry=1 >/dev/null
}
