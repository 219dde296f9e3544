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

# The screens a player has to reach come from the window tests that play to them: the order and
# the serve panel, a won and a lost flight, the unlock question, the sound options, and level
# selection and the serve panel in a tall phone-shaped window.
tests_out=$(AISLE_KEEP_WINDOW_TEST=1 sh tests/window/under_xvfb.sh "$build/tests/window_tests" \
  --gtest_filter='*LevelOne*:*AWrongItem*:*ALockedFlight*:*TheSoundChoice*:*720x1280*' 2>&1 |
  sed -n 's/^screenshots and trace kept in "\(.*\)"$/\1/p')
copied=0
for kept in $tests_out; do
  for pair in demand:demand panel:servepanel complete:gamecomplete gameover:gameover \
              unlock:unlock options:options; do
    from=${pair%%:*} to=${pair#*:}
    if [ -f "$kept/$from.png" ]; then
      if [ "$(identify -format %w "$kept/$from.png" 2>/dev/null)" = 720 ]; then to=$to-tall; fi
      cp "$kept/$from.png" "docs/$to.png" && echo "docs/$to.png" && copied=$((copied + 1))
    fi
  done
  if [ -f "$kept/levels.png" ] && [ "$(identify -format %w "$kept/levels.png")" = 720 ]; then
    cp "$kept/levels.png" docs/levelselection-tall.png && echo docs/levelselection-tall.png
  fi
  rm -rf "$kept"
done
if [ "$copied" = 0 ]; then
  echo "screenshots: the window tests did not run; the screens they play to are not updated" >&2
fi
