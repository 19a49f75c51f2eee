#!/usr/bin/env bash
# Each transfer's journal entry goes to the machine's log as well: to the
# system journal with its fields, to syslog where no journal runs, nowhere
# with QM590_SYSLOG=off; a log that takes nothing holds up no transfer.
#
# Where a journal runs, its records are read back with journalctl. Where
# none runs, the test makes a mount namespace of its own in which stand-ins
# listen at the journal's and syslog's sockets, so that the program's real
# path (libsystemd's call, syslog(3)) is what is tried.
source "$QM590_E2E_LIB"
unset QM590_SYSLOG  # on, as the program is by default

data=${QM590_TEST_DATA:?}
sim=${QM590_SIM:?QM590_SIM must name the built qm590-sim}
[ -x "$sim" ] || e2e_skip "no $sim"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
stand_in="$here/system_log_stand_in.py"
journal_socket=/run/systemd/journal/socket

# check_fields RECORD_FILE ENTRY ACTION RESULT FILE ANI: the record of the
# last transfer against its journal entry and image.
check_fields() {
  python3 - "$@" "$XDG_STATE_HOME/qm590/journal" "$device" <<'PY' || e2e_fail "the record of entry $2 is wrong"
import hashlib, json, os, sys
records, entry, action, result, data_file, ani, folder, device = sys.argv[1:9]
lines = [l for l in open(records) if l.strip() not in ("", "ready")]
record = [json.loads(l) for l in lines if '"QM590_ENTRY"' in l][-1]
log = open(os.path.join(folder, "journal.log")).read().splitlines()
fields = log[int(entry) - 1].split("\t")
want = {"SYSLOG_IDENTIFIER": "qm590", "QM590_ENTRY": entry, "QM590_ACTION": action,
        "QM590_RESULT": result, "QM590_PORT": device, "QM590_BLOCKS": "484", "QM590_BYTES": "17424"}
if data_file: want["QM590_FILE"] = data_file
if ani: want["QM590_ANI_CODE"] = ani
image = open(os.path.join(folder, fields[-1]), "rb").read()
want["QM590_IMAGE_SHA256"] = hashlib.sha256(image).hexdigest()
# The listing's line without its time, after the entry's number.
want["MESSAGE"] = entry + "  " + "  ".join(f for f in fields[1:-1] if f != "-")
bad = {k: (v, record.get(k)) for k, v in want.items() if record.get(k) != v}
if not ani and "QM590_ANI_CODE" in record: bad["QM590_ANI_CODE"] = (None, record["QM590_ANI_CODE"])
if bad:
    print("wanted / got:", bad, file=sys.stderr)
    sys.exit(1)
PY
}

# The transfers: reads, and a verify with an ANI code.
cp "$data/emergency-ch5.dat" "$E2E_DIR/FIELD.DAT"
start_sim() { e2e_start_sim device --send "$E2E_DIR/FIELD.DAT" --after 0 --fast; }

read_radio() {
  "$QM590" read "$E2E_DIR/$1" --port "$device" --yes --force 2>"$E2E_STATE/read.err" ||
    e2e_fail "qm590 read ended with $?: $(cat "$E2E_STATE/read.err")"
}

verify_radio() {
  "$QM590" verify "$E2E_DIR/FIELD.DAT" --port "$device" --ani 12345 --yes >"$E2E_STATE/verify.out" \
    2>"$E2E_STATE/verify.err" || e2e_fail "qm590 verify ended with $?: $(cat "$E2E_STATE/verify.err")"
}

# wait_records FILE N: until FILE holds N records after its "ready".
wait_records() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ "$(grep -vcx ready "$1" 2>/dev/null)" -ge "$2" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "$1 holds $(grep -vcx ready "$1") records, not $2: $(cat "$1")"
    sleep 0.05
  done
}

# start_stand_in MODE PATH OUT
start_stand_in() {
  rm -f "$2" "$3"
  python3 "$stand_in" "$@" 2>>"$E2E_STATE/stand-in.err" &
  E2E_HELPERS+=($!)
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until grep -qx ready "$3" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the stand-in at $2 did not start: $(cat "$E2E_STATE/stand-in.err")"
    sleep 0.05
  done
}

if [ "${1:-}" != --inside ]; then
  if [ -S "$journal_socket" ] && command -v journalctl >/dev/null; then
    e2e_log "a system journal runs here: reading it back with journalctl"
    start_sim
    since=$(date '+%Y-%m-%d %H:%M:%S')
    read_radio READ.DAT
    sleep 1  # the journal takes a moment to make the record readable
    journalctl -t qm590 -o json --since "$since" >"$E2E_STATE/journal.json" ||
      e2e_skip "journalctl cannot read this user's records here"
    [ -s "$E2E_STATE/journal.json" ] || e2e_fail "journalctl -t qm590 holds no record of the read"
    check_fields "$E2E_STATE/journal.json" 1 read completed "$E2E_DIR/READ.DAT" ""
    e2e_pass
  fi
  command -v python3 >/dev/null || e2e_skip "no python3 for the stand-in log"
  unshare -rm true 2>/dev/null ||
    e2e_skip "no system journal runs here, and no mount namespace can be made (unshare -rm) for a stand-in"
  # The rest runs in a mount namespace of its own (with folders of its own).
  status=0
  unshare -rm bash "${BASH_SOURCE[0]}" --inside || status=$?
  exit "$status"
fi

mount -t tmpfs none /run
mkdir -p "$(dirname "$journal_socket")"
# A /dev of its own, with the devices the program and the simulator use.
# The machine's /dev stays reachable under /run (never under a folder that
# the clean-up removes).
mkdir -p /run/host-dev
mount --rbind /dev /run/host-dev
mount -t tmpfs none /dev
for name in null zero random urandom tty; do
  touch "/dev/$name"
  mount --bind "/run/host-dev/$name" "/dev/$name"
done
mkdir /dev/pts
mount --rbind /run/host-dev/pts /dev/pts
ln -s pts/ptmx /dev/ptmx  # a new pseudo-terminal is found beside its pts
start_sim

# The journal: every field, the entry's number counted as the listing counts.
start_stand_in journal "$journal_socket" "$E2E_STATE/journal.json"
read_radio READ.DAT
wait_records "$E2E_STATE/journal.json" 1
check_fields "$E2E_STATE/journal.json" 1 read completed "$E2E_DIR/READ.DAT" ""
verify_radio
wait_records "$E2E_STATE/journal.json" 2
check_fields "$E2E_STATE/journal.json" 2 verify holds "$E2E_DIR/FIELD.DAT" 12345

# Turned off: the journal keeps the entry, the machine's log gets nothing.
QM590_SYSLOG=off read_radio READ.DAT
[ "$(wc -l <"$XDG_STATE_HOME/qm590/journal/journal.log")" -eq 3 ] || e2e_fail "the journal does not hold 3 entries"
sleep 0.5
[ "$(grep -vcx ready "$E2E_STATE/journal.json")" -eq 2 ] ||
  e2e_fail "QM590_SYSLOG=off still sent: $(tail -n 1 "$E2E_STATE/journal.json")"

# A journal that takes nothing: the transfer ends as it would, in time.
start_stand_in stuck "$journal_socket" "$E2E_STATE/stuck.out"
started=$SECONDS
timeout 30 "$QM590" read "$E2E_DIR/READ.DAT" --port "$device" --yes --force 2>"$E2E_STATE/stuck.err" ||
  e2e_fail "qm590 read with a stuck journal ended with $?: $(cat "$E2E_STATE/stuck.err")"
[ $((SECONDS - started)) -lt 15 ] || e2e_fail "the read with a stuck journal took $((SECONDS - started)) s"
[ "$(wc -l <"$XDG_STATE_HOME/qm590/journal/journal.log")" -eq 4 ] || e2e_fail "the journal does not hold 4 entries"

# No journal: syslog gets the line a person reads, under the program's name.
rm -f "$journal_socket"
start_stand_in syslog /dev/log "$E2E_STATE/syslog.json"
read_radio READ.DAT
wait_records "$E2E_STATE/syslog.json" 1
python3 - "$E2E_STATE/syslog.json" "$device" <<'PY' || e2e_fail "syslog got: $(cat "$E2E_STATE/syslog.json")"
import json, re, sys
line = json.loads(open(sys.argv[1]).read().splitlines()[1])
# <14>: user.info
if not re.match(r"<14>.* qm590\[\d+\]: 5  read  completed  " + re.escape(sys.argv[2]) + "  ", line):
    sys.exit(1)
PY
e2e_pass
