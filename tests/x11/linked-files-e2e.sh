#!/usr/bin/env bash
# Folders and files of the program's that are links to the user's own, as people
# and their dotfiles managers make them, through the real program:
# - the start's cleanup of killed exports removes a killed export's item and
#   record, and nothing else in the records folder; when that folder is a link to
#   a folder of the user's, every file it points at is left as it was.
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
echo "PASS: linked files end to end"
