#!/usr/bin/env bash
# A private print server for tests: its own configuration, spool and logs in
# one directory, a Unix socket to reach it (CUPS_SERVER=DIR/cups.sock), and
# queues whose device is a file, fed through a pass-through filter.
#   cups_server.sh run DIR            write the configuration, run the scheduler in the foreground
#   cups_server.sh serve DIR          as run, then remove DIR when the scheduler or this script ends
#   cups_server.sh wait DIR           wait until the scheduler answers
#   cups_server.sh queue DIR NAME [PAPER]
#                                     add the queue NAME, printing into DIR/NAME.out; PAPER
#                                     is a4 or letter (with margins), else A4 to the edges;
#                                     a4-pdf and letter-pdf print the text filter's PDF
#   cups_server.sh idle DIR           wait until no job is left to print
#   cups_server.sh start DIR          run in the background, wait, add the default queue "sheet"
#   cups_server.sh stop DIR           stop a server that start began
set -euo pipefail

command=$1
dir=$(cd "$2" && pwd)
export CUPS_SERVER=$dir/cups.sock

fail() {
  echo "cups_server: $*" >&2
  [ -f "$dir/log/error_log" ] && tail -n 30 "$dir/log/error_log" >&2
  exit 1
}

write_configuration() {
  mkdir -p "$dir/conf" "$dir/bin/filter" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/options"
  chmod 1777 "$dir/options"  # written by the filter, which runs as another user under root
  # The scheduler runs filters through its own helpers; only the filters are ours.
  ln -sfn /usr/lib/cups/daemon "$dir/bin/daemon"
  # The job as it came: the file named last, else standard input; its options
  # are kept in DIR/options/QUEUE.
  cat >"$dir/bin/filter/passthru" <<FILTER
#!/bin/sh
printf '%s\\n' "\$5" >"$dir/options/\$PRINTER"
exec cat \${6:+"\$6"}
FILTER
  chmod 755 "$dir/bin/filter/passthru"
  # Where the text filter is installed, queues of the "-pdf" papers lay text
  # out with it, as a printer's queue does, and print its PDF.
  if [ -x /usr/lib/cups/filter/texttopdf ]; then ln -sfn /usr/lib/cups/filter/texttopdf "$dir/bin/filter/texttopdf"; fi
  cat >"$dir/conf/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel debug
WebInterface No
Browsing Off
DefaultShared No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$dir/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $dir/conf
ServerBin $dir/bin
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
CONF
  # A queue with a file device needs a driver description; text goes through
  # as it is. One paper each: A4 to the edges, and A4 and Letter with margins
  # (left bottom right top of the printable area, in points).
  local pass='text/plain 0 passthru' pdf='application/pdf 0 -'
  write_ppd text A4 "595 842" "0 0 595 842" "$pass"
  write_ppd a4 A4 "595 842" "14 28 581 814" "$pass"
  write_ppd letter Letter "612 792" "18 36 594 756" "$pass"
  write_ppd a4-pdf A4 "595 842" "14 28 581 814" "$pdf"
  write_ppd letter-pdf Letter "612 792" "18 36 594 756" "$pdf"
  # Filters run as an unprivileged user: they must reach their files.
  chmod -R a+rX "$dir"
}

write_ppd() {
  local name=$1 size=$2 dimension=$3 area=$4 filter=$5
  cat >"$dir/$name.ppd" <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TEXT.PPD"
*Manufacturer: "Test"
*Product: "(Text)"
*ModelName: "Text printer"
*ShortNickName: "Text printer"
*NickName: "Text printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "$filter"
*OpenUI *PageSize: PickOne
*DefaultPageSize: $size
*PageSize $size: "<</PageSize[$dimension]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: $size
*PageRegion $size: "<</PageSize[$dimension]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: $size
*ImageableArea $size: "$area"
*DefaultPaperDimension: $size
*PaperDimension $size: "$dimension"
PPD
}

wait_ready() {
  for _ in $(seq 200); do
    if lpstat -r 2>/dev/null | grep -q "is running"; then return 0; fi
    sleep 0.05
  done
  fail "the scheduler in $dir did not start"
}

case $command in
  run)
    write_configuration
    exec cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf"
    ;;
  serve)
    write_configuration
    cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" &
    pid=$!
    # Ended by a signal (also when the test process that started it dies) or
    # by the scheduler itself: stop it and take the directory away.
    trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"; exit 0' TERM INT HUP
    wait "$pid" || true
    rm -rf "$dir"
    ;;
  wait)
    wait_ready
    ;;
  queue)
    name=$3
    ppd=$dir/${4:-text}.ppd
    [ -f "$ppd" ] || fail "no paper ${4:-}"
    lpadmin -p "$name" -E -v "file://$dir/$name.out" -P "$ppd" 2>"$dir/lpadmin.err" ||
      fail "lpadmin: $(cat "$dir/lpadmin.err")"
    ;;
  idle)
    for _ in $(seq 400); do
      if [ -z "$(lpstat -o 2>/dev/null)" ]; then exit 0; fi
      sleep 0.05
    done
    fail "jobs still waiting in $dir: $(lpstat -o)"
    ;;
  start)
    "$0" run "$dir" >"$dir/cupsd.stdout" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    wait_ready
    "$0" queue "$dir" sheet
    lpadmin -d sheet
    ;;
  stop)
    [ -f "$dir/cupsd.pid" ] || exit 0
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/cupsd.pid"
    ;;
  *)
    fail "unknown command $command"
    ;;
esac
