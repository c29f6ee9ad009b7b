#!/usr/bin/env bash
# Two real copies of the game on one data directory: the second says so in one sentence, exits 1 and leaves
# the directory as it was; once the first is killed (SIGKILL, no chance to clean up) the next start works.
set -euo pipefail
game="$1"; tool="$2"
work="$(mktemp -d)"
first=""
trap '[ -n "$first" ] && kill -9 "$first" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
data="$work/data"

# The first copy plays on (hours of virtual time) until it is killed.
for _ in $(seq 20); do echo "wait 3600"; done > "$work/long"
"$game" --headless --data-dir "$data" --log "$work/log1" --script "$work/long" > /dev/null 2>&1 &
first=$!
for _ in $(seq 200); do
  [ -s "$data/settings.txt" ] && break
  kill -0 "$first" 2>/dev/null || fail "the first copy ended by itself"
  sleep 0.1
done
[ -s "$data/settings.txt" ] || fail "the first copy stored no settings"
snapshot() { (cd "$data" && find . -printf '%p %y %m %s %T@\n' | sort && sha256sum settings.txt device-id); }
before="$(snapshot)"

printf 'wait 1\n' > "$work/short"
set +e
"$game" --headless --data-dir "$data" --log "$work/log2" --script "$work/short" > "$work/out2" 2> "$work/err2"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "the second copy exited $rc, not 1"
[ "$(wc -l < "$work/err2")" -eq 1 ] || fail "the second copy did not say it in one line: $(cat "$work/err2")"
grep -q "already running on the data directory $data" "$work/err2" || fail "message: $(cat "$work/err2")"
[ ! -s "$work/out2" ] || fail "the second copy ran its script"
[ "$(snapshot)" = "$before" ] || fail "the second copy changed the data directory"

kill -9 "$first"
wait "$first" 2>/dev/null || true
first=""
"$game" --headless --data-dir "$data" --log "$work/log3" --script "$work/short" > /dev/null \
  || fail "no start after the first copy was killed"
"$tool" dump --data-dir "$data" | tr -d ' \n' | grep -qF "<gold>200</gold>" || fail "the settings are lost"
echo "one copy per data directory: passed"
