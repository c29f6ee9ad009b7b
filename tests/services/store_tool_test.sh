#!/usr/bin/env bash
# slidemerge-store end to end: codec commands, dump and restore of a data directory, and refusals.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# encrypt/decrypt round trip, and the stored format.
printf 'Plaintext' | "$tool" encrypt --key Key > "$work/c"
[ "$(cat "$work/c")" = "u/MW6NlArwrT" ] || fail "encrypt output"
[ "$("$tool" decrypt --key Key < "$work/c")" = "Plaintext" ] || fail "decrypt output"

# A wrong key or damaged input: message, exit 1, nothing on standard output.
for args in "decrypt --key Other" ; do
  set +e; "$tool" $args < "$work/c" > "$work/out" 2> "$work/err"; rc=$?; set -e
  [ $rc -eq 1 ] || fail "wrong key exit $rc"
  [ ! -s "$work/out" ] || fail "wrong key wrote output"
  grep -q "wrong key" "$work/err" || fail "wrong key message"
done
set +e; printf 'Zm9vY' | "$tool" decrypt --key Key > "$work/out" 2> "$work/err"; rc=$?; set -e
[ $rc -eq 1 ] && [ ! -s "$work/out" ] && grep -q "Base64" "$work/err" || fail "bad base64"

# No settings yet: dump refuses.
data="$work/data"
set +e; "$tool" dump --data-dir "$data" > "$work/out" 2> "$work/err"; rc=$?; set -e
[ $rc -eq 1 ] && [ ! -s "$work/out" ] || fail "dump of nothing"

# restore then dump gives the settings back.
cat > "$work/in.xml" <<'XML'
<?xml version="1.0"?>
<userDefaultRoot>
  <versionNumber>1</versionNumber>
  <gold>200</gold>
  <g1_board>1,2,3</g1_board>
</userDefaultRoot>
XML
"$tool" restore --data-dir "$data" < "$work/in.xml" || fail "restore"
[ -s "$data/settings.txt" ] && [ -s "$data/device-id" ] || fail "restore wrote no files"
"$tool" dump --data-dir "$data" > "$work/dump.xml" || fail "dump"
grep -q "<gold>200</gold>" "$work/dump.xml" && grep -q "<g1_board>1,2,3</g1_board>" "$work/dump.xml" || fail "dump content"
# The stored text is the codec's output under prefix + identity.
cp "$data/settings.txt" "$work/before"

# Refused documents leave the stored text alone.
bad_docs=(
  '<?xml version="1.0"?><other><gold>1</gold></other>'
  '<?xml version="1.0"?><userDefaultRoot><gold>1</gold><gold>2</gold></userDefaultRoot>'
  '<?xml version="1.0"?><userDefaultRoot><gold><x/></gold></userDefaultRoot>'
  '<userDefaultRoot><gold>1</gold>'
  'not xml at all'
)
for doc in "${bad_docs[@]}"; do
  set +e; printf '%s' "$doc" | "$tool" restore --data-dir "$data" 2> "$work/err"; rc=$?; set -e
  [ $rc -eq 1 ] || fail "bad document accepted: $doc"
  grep -q "not a settings document" "$work/err" || fail "message for: $doc"
  cmp -s "$data/settings.txt" "$work/before" || fail "bad document changed the store: $doc"
done

# A running game holds the data directory's lock: restore refuses rather than be overwritten at its next move.
flock "$data/lock" sleep 30 &
holder=$!
for _ in $(seq 50); do
  flock -n "$data/lock" true 2>/dev/null || break
  sleep 0.1
done
set +e; "$tool" restore --data-dir "$data" < "$work/in.xml" 2> "$work/err"; rc=$?; set -e
kill "$holder"; wait "$holder" 2>/dev/null || true
[ $rc -eq 1 ] && grep -q "the game is running on" "$work/err" || fail "restore while the game runs: exit $rc"
cmp -s "$data/settings.txt" "$work/before" || fail "restore while the game runs changed the store"

# Another device identity: dump says so.
echo "someone-else" > "$data/device-id"
set +e; "$tool" dump --data-dir "$data" > "$work/out" 2> "$work/err"; rc=$?; set -e
[ $rc -eq 1 ] && [ ! -s "$work/out" ] || fail "dump under another identity"

# Usage errors.
set +e; "$tool" encrypt < /dev/null 2> /dev/null; rc=$?; set -e
[ $rc -eq 2 ] || fail "missing --key exit $rc"
echo "store tool: all passed"
