# Sourced by the X11 tests: a scratch HOME and XDG folders for the run, and a
# cleanup that ends every process listed in `pids` and removes the folder.
scratch=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT
mkdir -p "$scratch"/{home,data,config,cache,tmp,run}
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp" \
       LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
