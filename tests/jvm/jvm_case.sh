#!/usr/bin/env bash
# One JVM launch case: runs the real libslidemerge.so in a real JVM through the Java renderer and checks the
# state it reports, the log lines it writes and what it stored.
# usage: jvm_case.sh CASE   (environment: JAVA, JVM_DIR (compiled classes), LIB_DIR, STORE_TOOL)
set -euo pipefail
case_name="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/data"
log="$work/log"
fail() { echo "FAIL: $*" >&2; echo "--- log" >&2; cat "$log" >&2 || true; exit 1; }

# launch HOSTDIR [java options...] -- LaunchTest arguments...
launch() {
  local hostdir="$1"; shift
  local opts=()
  while [ "$1" != "--" ]; do opts+=("$1"); shift; done
  shift
  "$JAVA" -Xcheck:jni -Djava.library.path="$LIB_DIR:$EGL_DIR" -Dslidemerge.dataDir="$data" \
    -Dslidemerge.shotsDir="$SHOTS_DIR" "${opts[@]}" \
    -cp "$JVM_DIR/test:$JVM_DIR/$hostdir" LaunchTest "$@" > "$work/out" 2> "$log" \
    || { cat "$work/out"; fail "LaunchTest $*"; }
  cat "$work/out"
  ! grep -q "WARNING in native method" "$log" || fail "JNI check warnings"
  # Every launch draws with GL ES into the context the test made.
  ! grep -q "nothing is drawn" "$log" || fail "no GL ES renderer"
}
has_line() { grep -qxF -- "$1" "$log" || fail "log lacks the line: $1"; }
lacks_line() { ! grep -qxF -- "$1" "$log" || fail "log has the line: $1"; }
dump() { "$STORE_TOOL" dump --data-dir "$data" > "$work/dump.xml" || fail "slidemerge-store dump"; }
dumped() { grep -qF -- "$1" "$work/dump.xml" || { cat "$work/dump.xml"; fail "dump lacks $1"; }; }

case "$case_name" in
first_run)
  launch host -Dslidemerge.lang=en -- launch gold=200 settingsDocument=true english=true writes=2 musicPlaying=true
  # The title screen asked for its pop-up advertisement.
  grep -qF "c2d_show_popupad" "$log" || fail "no pop-up advertisement asked for"
  has_line "c2d_read_preferences inside VantorUserDefault_android"
  has_line "c2d_read_preferences 不存在，即将创建"
  has_line "640,960,1.000000,960"
  has_line "android lang : en"
  dump
  # The first-start defaults, in the order they were written.
  tr -d ' \n' < "$work/dump.xml" | grep -qF '<userDefaultRoot><versionNumber>1</versionNumber><gold>200</gold><shuffleLeft>5</shuffleLeft><twoLeft>5</twoLeft><bombLeft>5</bombLeft><soundOn>true</soundOn><musicOn>true</musicOn><newbee>true</newbee><gameCount>0</gameCount><alreadyComment>false</alreadyComment>' \
    || { cat "$work/dump.xml"; fail "first-start defaults"; }
  ;;
second_run)
  launch host -- launch gold=200 writes=2
  # Change gold and switches as a player would have, then start again.
  "$STORE_TOOL" dump --data-dir "$data" | sed -e 's|<gold>200</gold>|<gold>777</gold>|' \
    -e 's|<soundOn>true</soundOn>|<soundOn>false</soundOn>|' -e 's|<musicOn>true</musicOn>|<musicOn>false</musicOn>|' \
    > "$work/changed.xml"
  "$STORE_TOOL" restore --data-dir "$data" < "$work/changed.xml" || fail "restore"
  launch host -- launch gold=777 writes=0 settingsDocument=true musicPlaying=false
  lacks_line "c2d_read_preferences 不存在，即将创建"
  dump
  dumped "<gold>777</gold>"; dumped "<soundOn>false</soundOn>"; dumped "<musicOn>false</musicOn>"
  dumped "<versionNumber>1</versionNumber>"
  ;;
another_device)
  launch host -- launch gold=200
  echo "another-device" > "$data/device-id"
  launch host -- launch gold=0 settingsDocument=false english=true
  ;;
partial_host)
  launch partial -- launch gold=200 settingsDocument=true english=true writes=2
  has_line "c2d_get_game_language"
  has_line "c2d_get_game_language 此函数不存在"
  has_line "android lang : "
  has_line "c2d_get_only_id 此函数不存在"
  ;;
no_host)
  launch nohost -- launch gold=0 settingsDocument=false english=true
  has_line "c2d_read_preferences 此函数不存在"
  has_line "c2d_get_game_language 此函数不存在"
  lacks_line "c2d_write_preferences inside VantorUserDefault_android::flush()"
  ;;
lang_zh_cn)
  launch host -Dslidemerge.lang=zh-cn -- launch english=false
  has_line "android lang : zh-cn"
  ;;
lang_zh_CN)
  launch host -Dslidemerge.lang=zh-CN -- launch english=true
  has_line "android lang : zh-CN"
  ;;
locale_zh_TW)
  # Without an override the host reports the JVM's locale.
  launch host -Duser.language=zh -Duser.country=TW -- launch english=false
  has_line "android lang : zh-tw"
  ;;
incoming)
  launch host -- incoming
  dump
  dumped "<gold>330</gold>"; dumped "<alreadyComment>true</alreadyComment>"
  ;;
background)
  launch host -- background
  ;;
context_loss)
  # Mid-game the context is destroyed and a new one made; the library hears "surface created" again.
  launch host -- context_loss
  grep -qE "^surface created again \(640x960\): [1-9][0-9]* textures uploaded; event_come_to_foreground posted\$" "$log" \
    || fail "no line of the textures uploaded again and the notification"
  ;;
tall_surface)
  launch host -- launch size=720x1280 winHeight=1136 winWidth=640
  has_line "720,1280,1.125000,1136"
  ;;
surface_bounds)
  # Reported size -> size used (64 to 8192 pixels each, as the desktop's --size), and whether the start-up
  # says it changed the size. The window line shows the size the game really set up. Each side is bounded
  # on its own; no row draws 8192 by 8192 (a quarter gigabyte a frame, seconds per launch).
  while read -r reported used said; do
    launch host -- launch "size=$reported" winWidth=640
    w="${used%x*}"; h="${used#*x}"
    window="$(grep -E "^$w,$h,[0-9.]+,[0-9]+\$" "$log")" || fail "$reported: no window line for $used"
    echo "$reported -> $window"
    bounds="surface ${reported} outside 64 to 8192 pixels each; using ${used}"
    if [ "$said" = yes ]; then has_line "$bounds"; else ! grep -q "outside 64 to 8192" "$log" || fail "$reported: bounds line"; fi
  done <<'SIZES'
1x2147483647 64x8192 yes
2147483647x1 8192x64 yes
0x0 64x64 yes
-640x960 64x960 yes
63x960 64x960 yes
640x8193 640x8192 yes
64x64 64x64 no
8192x64 8192x64 no
64x8192 64x8192 no
720x1280 720x1280 no
SIZES
  ;;
host_files)
  # The Java host's data directory under faults (a table in HostFilesTest); mkfifo makes its FIFOs.
  "$JAVA" -Xcheck:jni -cp "$JVM_DIR/test:$JVM_DIR/host" com.vantor.HostFilesTest > "$work/out" 2> "$log" \
    || { cat "$work/out"; fail "HostFilesTest"; }
  cat "$work/out"
  ;;
identity_unreadable)
  # A directory where the identity file belongs: the game runs on defaults, saves nothing, says why once.
  mkdir -p "$data/device-id"
  launch host -- launch gold=0 settingsDocument=false
  [ "$(grep -c "this run saves nothing" "$log")" = 1 ] || fail "no single line saying why nothing is saved"
  [ "$(ls -A "$data")" = "$(printf 'device-id\ninstance.lock')" ] || { ls -la "$data"; fail "files changed"; }
  ;;
bridge_full|bridge_partial|bridge_none)
  variant="${case_name#bridge_}"
  dir="host"; [ "$variant" = partial ] && dir="partial"; [ "$variant" = none ] && dir="nohost"
  "$JAVA" -Xcheck:jni -Djava.library.path="$PROBE_DIR" -Dslidemerge.dataDir="$data" -Dslidemerge.lang=zh-cn \
    -cp "$JVM_DIR/test:$JVM_DIR/$dir" BridgeProbe "$variant" > "$work/out" 2> "$log" \
    || { cat "$work/out"; fail "BridgeProbe $variant"; }
  cat "$work/out"
  ! grep -q "WARNING in native method" "$log" || fail "JNI check warnings"
  # Texts to the host arrive whole, Chinese included (and, checked as Java strings by BridgeProbe, a
  # character outside the BMP).
  if [ "$variant" = full ]; then grep -qF "Vantor: first: 中文" "$log" || fail "no whole text at the host"; fi
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "jvm case $case_name: passed"
