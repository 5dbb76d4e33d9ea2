#!/usr/bin/env bash
# The install as a desktop application: `cmake --install` of the build into a
# staging folder puts the program, a desktop entry that desktop-file-validate
# accepts (name, icon, category Utility) and the icon in the hicolor theme's
# sizes; the installed program runs, and its windows carry the entry's
# StartupWMClass and an icon of their own.
#   install-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh; the build folder is the program's)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

staging="$scratch/staging"
cmake --install "$(dirname "$binary")" --prefix "$staging" >"$scratch/install.log" 2>&1 \
  || { cat "$scratch/install.log"; fail "cmake --install into the staging folder failed"; }

installed="$staging/bin/tezmorin"
entry="$staging/share/applications/tezmorin.desktop"
[ -x "$installed" ] || fail "no program at $installed"
[ -f "$entry" ] || fail "no desktop entry at $entry"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (Debian's desktop-file-utils)"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refused the entry: $report"
[ -z "$report" ] || fail "desktop-file-validate warned: $report"

value() { sed -n "s/^$1=//p" "$entry" | head -1; }
[ "$(value Name)" = "Tezmorin" ] || fail "the entry's Name is '$(value Name)'"
[ "$(value Type)" = "Application" ] || fail "the entry's Type is '$(value Type)'"
[ "$(value Exec)" = "tezmorin" ] || fail "the entry's Exec is '$(value Exec)'"
case ";$(value Categories)" in *";Utility;"*) ;; *) fail "the entry's Categories lack Utility: '$(value Categories)'";; esac
icon=$(value Icon)
for size in 16 24 32 48 64 128 256 512; do
  png="$staging/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no $size-pixel icon at $png"
  dims=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png")
  [ "$dims" = "${size}x${size}" ] || fail "the $size-pixel icon is $dims"
done

# The installed program's windows: their class is the entry's StartupWMClass, so
# the taskbar files them under the entry, and they carry an icon.
start_openbox
binary=$installed
start_app
wait_for "the installed program's main window did not open" main_shown
class=$(xprop -id "$main" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
[ "$class" = "$(value StartupWMClass)" ] || fail "the window class '$class' is not the entry's StartupWMClass '$(value StartupWMClass)'"
xprop -id "$main" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' || fail "the main window has no icon"
stop_app
echo "PASS: installed into a staging folder; desktop-file-validate accepts the entry; window class $class"
