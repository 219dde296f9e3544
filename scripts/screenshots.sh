#!/usr/bin/env bash
# Screenshots of each scene for the README, taken from the real window on a virtual display:
#   scripts/screenshots.sh [build dir, default build/release]
# Needs xvfb (and xdotool and imagemagick for the two that need a player: the demand bubble
# and the serve panel, which the level-1 window test plays to).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
exe=$build/src/aisle-service
mkdir -p docs
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

shot() {  # file scene seconds
  xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --quiet --data-dir "$data/$1" \
    --start-scene "$2" --screenshot "docs/$1.png" --at "$3"
  echo "docs/$1.png"
}
shot splash Splash 2
shot mainmenu MainMenu 1
shot levelselection LevelSelection 1
shot gameplay GamePlay 1.5
shot gamecomplete GameComplete 1
shot gameover GameOver 1

kept=$(AISLE_KEEP_WINDOW_TEST=1 sh tests/window/under_xvfb.sh "$build/tests/window_tests" \
         --gtest_filter='*LevelOne*' 2>&1 | sed -n 's/^screenshots and trace kept in "\(.*\)"$/\1/p')
if [ -n "$kept" ] && [ -f "$kept/demand.png" ]; then
  cp "$kept/demand.png" docs/demand.png && echo docs/demand.png
  cp "$kept/panel.png" docs/servepanel.png && echo docs/servepanel.png
  rm -rf "$kept"
else
  echo "screenshots: the level-1 window test did not run; demand and serve panel not updated" >&2
fi
