#!/usr/bin/env bash
# The folders of src/ are layers: each may include itself and the layers
# listed for it below, nothing else. Prints every include that breaks this as
# "file: includes x/y.h, which <folder> may not include" and fails.
#
#   layering_test.sh [SRC_DIR]   checks SRC_DIR (default: the project's src/)
#   layering_test.sh --self-test checks that a bad include is caught
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Bottom to top. A subfolder (platform/ncurses) belongs to its top folder.
# The image and the file formats are data in, data out: image/ and files/
# include no screen (toolkit/, dialogs/, editors/, file_dialogs/). The command
# line shows no dialog of the editors and no file dialog: cli/ may include
# neither editors/ nor file_dialogs/.
allowed_for() {
  case $1 in
    platform) echo "" ;;
    toolkit) echo "platform" ;;
    model) echo "platform" ;;
    dialogs) echo "toolkit model platform" ;;
    image) echo "model platform" ;;
    link) echo "platform" ;;
    journal) echo "image model platform" ;;
    transfer) echo "journal link image dialogs toolkit model platform" ;;
    files) echo "model platform" ;;
    file_dialogs) echo "files dialogs toolkit model platform" ;;
    editors) echo "dialogs toolkit model platform" ;;
    app) echo "editors file_dialogs files transfer journal link image dialogs toolkit model platform" ;;
    cli) echo "app files transfer journal link image dialogs toolkit model platform" ;;
    *) return 1 ;;
  esac
}

# Includes of the build's own generated headers (no folder) are left alone.
check() {
  local src=$1 bad=0 file folder line target target_folder
  while IFS= read -r file; do
    folder=${file#"$src"/}
    folder=${folder%%/*}
    if ! allowed=$(allowed_for "$folder"); then
      echo "${file#"$src"/}: lies in $folder/, which is not a known layer"
      bad=1
      continue
    fi
    while IFS= read -r line; do
      target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
      [[ $target == */* ]] || continue
      target_folder=${target%%/*}
      [[ $target_folder == "$folder" ]] && continue
      if [[ " $allowed " != *" $target_folder "* ]]; then
        echo "${file#"$src"/}: includes $target, which $folder/ may not include"
        bad=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done < <(find "$src" -mindepth 2 -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
  return $bad
}

self_test() {
  local tree out
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' RETURN
  mkdir -p "$tree/platform/ncurses" "$tree/model" "$tree/dialogs" "$tree/link" "$tree/transfer" "$tree/cli" \
    "$tree/image" "$tree/files"
  printf '#include "platform/terminal.h"\n' >"$tree/platform/ncurses/term.cpp"
  printf '#include "platform/clock.h"\n#include "model/defaults.h"\n' >"$tree/model/defaults.cpp"
  printf '#include "model/defaults.h"\n#include "toolkit/window.h"\n' >"$tree/dialogs/help.cpp"
  printf '#include "platform/serial_line.h"\n' >"$tree/link/serial_port.cpp"
  printf '#include "link/serial_port.h"\n#include "journal/journal.h"\n#include "image/radio_image.h"\n' >"$tree/transfer/transfer.cpp"
  printf '#include "app/startup.h"\n#include "files/data_file.h"\n#include "qm590_version.h"\n' >"$tree/cli/main.cpp"
  printf '#include "model/programming_data.h"\n#include "platform/clock.h"\n' >"$tree/image/radio_image.cpp"
  printf '#include "model/value_text.h"\n' >"$tree/files/data_sheet.cpp"
  check "$tree" >/dev/null || { echo "self-test: a sound tree was refused"; return 1; }

  printf '#include "toolkit/window.h"\n' >>"$tree/model/defaults.cpp"
  printf '  #  include "cli/commands.h"\n' >>"$tree/platform/ncurses/term.cpp"
  printf '#include "transfer/transfer.h"\n' >>"$tree/link/serial_port.cpp"
  printf '#include "file_dialogs/save_dialog.h"\n' >>"$tree/cli/main.cpp"
  printf '#include "editors/value_display.h"\n' >>"$tree/cli/main.cpp"
  printf '#include "dialogs/wait_box.h"\n#include "toolkit/window.h"\n' >>"$tree/image/radio_image.cpp"
  printf '#include "file_dialogs/print_dialog.h"\n#include "editors/channel_editor.h"\n' >>"$tree/files/data_sheet.cpp"
  if out=$(check "$tree"); then
    echo "self-test: bad includes passed"
    return 1
  fi
  local expected
  for expected in "model/defaults.cpp: includes toolkit/window.h, which model/ may not include" \
                  "platform/ncurses/term.cpp: includes cli/commands.h, which platform/ may not include" \
                  "link/serial_port.cpp: includes transfer/transfer.h, which link/ may not include" \
                  "cli/main.cpp: includes file_dialogs/save_dialog.h, which cli/ may not include" \
                  "cli/main.cpp: includes editors/value_display.h, which cli/ may not include" \
                  "image/radio_image.cpp: includes dialogs/wait_box.h, which image/ may not include" \
                  "image/radio_image.cpp: includes toolkit/window.h, which image/ may not include" \
                  "files/data_sheet.cpp: includes file_dialogs/print_dialog.h, which files/ may not include" \
                  "files/data_sheet.cpp: includes editors/channel_editor.h, which files/ may not include"; do
    if ! grep -qxF "$expected" <<<"$out"; then
      echo "self-test: missing \"$expected\" in:"
      echo "$out"
      return 1
    fi
  done
  [[ $(wc -l <<<"$out") -eq 9 ]] || { echo "self-test: more than the nine bad includes reported:"; echo "$out"; return 1; }
}

if [[ ${1:-} == --self-test ]]; then
  self_test
  exit
fi
check "${1:-$here/../../src}"
