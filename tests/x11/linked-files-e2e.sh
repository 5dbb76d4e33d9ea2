#!/usr/bin/env bash
# Folders and files of the program's that are links to the user's own, as people
# and their dotfiles managers make them, through the real program:
# - the start's cleanup of killed exports removes a killed export's item and
#   record, and nothing else in the records folder; when that folder is a link to
#   a folder of the user's, every file it points at is left as it was;
# - a settings file that is a link into a dotfiles folder, with a limit of 5,000,
#   over 1,500 clips: read through the link, so every clip stays; a setting
#   changed in the program writes the file the link ends at, the link stays a
#   link, and the next start reads it again.
#   linked-files-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
data="$scratch/data/Tezmorin"
exports="$data/exports"
documents="$scratch/home/Documents"
mkdir -p "$data" "$documents"
chmod 700 "$data"

uuid() { python3 -c 'import uuid; print(str(uuid.uuid4()).upper())'; }
# What a killed export leaves: its item beside the destination and its record.
killed_export() {
  local id; id=$(uuid)
  printf 'half an export' >"$documents/.tezmorin-export-$id"
  printf '%s' "$documents/.tezmorin-export-$id" >"$1/$id"
  echo "$id"
}
# Every file under the given folders, with its bytes' hash; links not followed.
tree_of() { find "$@" -printf '%p %y %l\n' | sort; find "$@" -type f -exec md5sum {} + | sort; }
# A normal quit: the start's cleanup runs on the global pool, which the quit waits for.
start_and_quit() {
  start_app
  wait_for "$1: the main window did not open" main_shown
  stop_app
}

start_openbox

# The records folder as the program makes it: a killed export's record and item
# go; foreign files, some named almost like records, stay.
mkdir -m 700 "$exports"
id=$(killed_export "$exports")
lower=$(uuid | tr A-F a-f)
printf 'the user'"'"'s file' >"$documents/victim.txt"
printf '%s' "$documents/.tezmorin-export-$id" >"$exports/notes.txt"
printf '%s' "$documents/victim.txt" >"$exports/$(uuid)"
printf '%s' "$documents/.tezmorin-export-$lower" >"$exports/$lower"
printf 'x' >"$documents/.tezmorin-export-$lower"
before=$(tree_of "$exports" "$documents" | grep -v "$id")
start_and_quit "the records folder"
[ ! -e "$documents/.tezmorin-export-$id" ] || fail "a killed export's item was left"
[ ! -e "$exports/$id" ] || fail "a killed export's record was left"
[ "$(tree_of "$exports" "$documents")" = "$before" ] ||
  fail "the cleanup changed files it did not make: $(diff <(echo "$before") <(tree_of "$exports" "$documents"))"

# The records folder a link to a folder of the user's, holding three files, one
# of them named and filled as a killed export's record.
rm -rf "$exports"
own="$scratch/home/exports-of-mine"
mkdir "$own"
printf 'one' >"$own/one.txt"
printf 'two' >"$own/two.txt"
killed_export "$own" >/dev/null
ln -s "$own" "$exports"
before=$(tree_of "$own" "$documents" "$exports")
start_and_quit "a linked records folder"
[ -L "$exports" ] || fail "the linked records folder is no longer a link"
[ "$(tree_of "$own" "$documents" "$exports")" = "$before" ] ||
  fail "the cleanup changed the files of a linked folder: $(diff <(echo "$before") <(tree_of "$own" "$documents" "$exports"))"

# The settings file a relative link into a dotfiles folder, as stow makes it.
settings="$scratch/config/Tezmorin/Tezmorin.conf"
dotfiles="$scratch/home/dotfiles"
mkdir -p "$dotfiles" "$scratch/config/Tezmorin"
printf '[General]\nhistoryLimit=5000\n' >"$dotfiles/Tezmorin.conf"
rm -f "$settings"
ln -s ../../home/dotfiles/Tezmorin.conf "$settings"
python3 "$here/make-history.py" "$history" 1500
has_records() { [ "$(records)" = "$1" ]; }
# Up to 30 s by the clock: each look decodes the whole history, slow on a loaded machine.
wait_for_records() {
  local end=$((SECONDS + 30))
  until has_records "$1"; do
    [ "$SECONDS" -lt "$end" ] || fail "$2 (it holds $(records) clips)"
    sleep 0.2
  done
}
still_linked() {
  [ -L "$settings" ] && [ "$(readlink "$settings")" = ../../home/dotfiles/Tezmorin.conf ] ||
    fail "$1: the settings file is no longer the link it was: $(ls -l "$settings")"
}
copy() { printf '%s' "$1" | xclip -selection clipboard -i; }
# Pause capture, then Resume capture: the tray menu's second entry.
toggle_pause() {
  tray_menu
  xdotool key Down Down Return
  wait_for "the tray menu did not store paused=$1 in the linked file" grep -Eq "paused\\\\?\":$1" "$dotfiles/Tezmorin.conf"
}

start_tray
start_app
wait_for "the main window did not open over the linked settings file" main_shown
wait_for "the tray icon did not appear" tray_shown
copy "a copy over 1,500 clips"
wait_for_records 1501 "the history did not keep its 1,500 clips and the copy"
toggle_pause true
toggle_pause false
still_linked "after the program wrote the settings"
grep -qx 'historyLimit=5000' "$dotfiles/Tezmorin.conf" || fail "the limit was lost: $(cat "$dotfiles/Tezmorin.conf")"
has_records 1501 || fail "the history changed when a setting did: $(records) clips"
stop_app

# The next start reads what the program wrote, through the link.
start_app
wait_for "the main window did not open the second time" main_shown
copy "a copy after a restart"
wait_for_records 1502 "the second start did not keep every clip"
still_linked "after a second start"
echo "PASS: linked files end to end"
