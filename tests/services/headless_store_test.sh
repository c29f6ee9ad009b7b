#!/usr/bin/env bash
# A first headless launch of the desktop game stores the first-start defaults, readable with slidemerge-store;
# a second launch keeps them.
set -euo pipefail
game="$1"; tool="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'wait 2\n' > "$work/script"
"$game" --headless --data-dir "$work/data" --log "$work/log" --script "$work/script" > "$work/out" \
  || { echo "FAIL: headless run"; cat "$work/out" "$work/log"; exit 1; }
if ! grep -qxF "c2d_read_preferences inside VantorUserDefault_android" "$work/log"; then
  echo "FAIL: the desktop binary does not launch the game"; cat "$work/log"
  exit 1
fi
grep -qxF "c2d_read_preferences 不存在，即将创建" "$work/log" || { echo "FAIL: no first-run line"; cat "$work/log"; exit 1; }
"$tool" dump --data-dir "$work/data" > "$work/dump.xml" || { echo "FAIL: dump"; exit 1; }
expected='<userDefaultRoot><versionNumber>1</versionNumber><gold>200</gold><shuffleLeft>5</shuffleLeft><twoLeft>5</twoLeft><bombLeft>5</bombLeft><soundOn>true</soundOn><musicOn>true</musicOn><newbee>true</newbee><gameCount>0</gameCount><alreadyComment>false</alreadyComment>'
tr -d ' \n' < "$work/dump.xml" | grep -qF "$expected" || { echo "FAIL: defaults"; cat "$work/dump.xml"; exit 1; }
cp "$work/data/settings.txt" "$work/first"
"$game" --headless --data-dir "$work/data" --log "$work/log2" --script "$work/script" > "$work/out" \
  || { echo "FAIL: second headless run"; exit 1; }
! grep -qxF "c2d_read_preferences 不存在，即将创建" "$work/log2" || { echo "FAIL: second run started afresh"; exit 1; }
"$tool" dump --data-dir "$work/data" | tr -d ' \n' | grep -qF "<gold>200</gold>" || { echo "FAIL: second run lost gold"; exit 1; }
echo "headless store: passed"
