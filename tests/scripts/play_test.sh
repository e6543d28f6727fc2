#!/usr/bin/env bash
# scripts/play as a player types it: the game's own words alone play the demo
# with them (Test_Of_Main: test play, whose log the engine writes), and a
# folder that does not exist is refused before anything is built.
#   play_test.sh SOURCE_FOLDER BUILD_FOLDER
# The demo and what the test writes go to a folder of its own; the build
# folder is left as it was found (scripts/play notes there that the packages
# were checked: that note is put back as it was).
set -euo pipefail
root="$1"
build="$2"
work="$(mktemp -d)"
stamp="$build/.setup-done"
had_stamp=0
[ -e "$stamp" ] && had_stamp=1 && cp -p "$stamp" "$work/stamp"
cleanup() {
  if [ "$had_stamp" -eq 1 ]; then cp -p "$work/stamp" "$stamp"; else rm -f "$stamp"; fi
  rm -rf "$work"
}
trap cleanup EXIT
export ENGINE_BUILD_DIR="$build" ENGINE_DEMO_DIR="$work/demo_game" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out="$work/play_test.out"

if "$root/scripts/play" "$build/no such game" >"$out" 2>&1; then
  echo "a missing game folder was accepted" >&2
  exit 1
fi
grep -q "no game folder" "$out" || { cat "$out" >&2; exit 1; }

log="$ENGINE_DEMO_DIR/Log.txt"
"$root/scripts/play" Test_Of_Main >"$out" 2>&1 &
pid=$!
# The log's last start-up line is written once the title runs. The wait has
# no limit of its own (a busy machine builds and starts slowly): CTest's
# timeout of this test ends a start that never comes.
until grep -q "タイトル処理開始" "$log" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null; do
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
if ! grep -q "タイトル処理開始" "$log" 2>/dev/null; then
  echo "the demo did not start in test play" >&2
  cat "$out" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the demo ended with $status after the termination signal" >&2
  cat "$out" >&2
  exit 1
fi
