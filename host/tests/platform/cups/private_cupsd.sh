# Sourced by scripts/test-host.sh: starts a CUPS scheduler of its own in a temporary folder,
# listening only on a local socket, with one raw queue whose device is a receipt-printer-like
# TCP sink on 127.0.0.1 that appends every job's bytes to a file.
# Sets CUPS_SERVER, TAWINDO_TEST_CUPS_QUEUE and TAWINDO_TEST_CUPS_OUTPUT; stop_private_cupsd
# ends both.

start_private_cupsd() {
  local root=$1
  mkdir -p "$root"/{etc,spool/tmp,cache,log,run,state}
  chmod 0755 "$root" "$root"/*
  chmod 1777 "$root/spool/tmp"
  : >"$root/output.bin"
  python3 - "$root/output.bin" "$root/sink.port" <<'PY' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
import os
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
while True:
    connection, _ = server.accept()
    with connection, open(sys.argv[1], "ab") as out:
        while chunk := connection.recv(65536):
            out.write(chunk)
PY
  PRIVATE_SINK_PID=$!
  cat >"$root/etc/cupsd.conf" <<CONF
Listen $root/run/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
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
  cat >"$root/etc/cups-files.conf" <<CONF
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
Sandboxing Relaxed
CONF
  /usr/sbin/cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" &
  PRIVATE_CUPSD_PID=$!
  export CUPS_SERVER="$root/run/cups.sock"
  local tries=0
  until lpstat -r 2>/dev/null | grep -q "is running"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$PRIVATE_CUPSD_PID" 2>/dev/null; then
      echo "The test CUPS scheduler did not start:" >&2
      cat "$root/log/error_log" >&2 2>/dev/null || true
      return 1
    fi
    sleep 0.1
  done
  # A queue without a model is a raw queue: the bytes reach the device unchanged.
  tries=0
  until [ -s "$root/sink.port" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "The test printer sink did not start" >&2; return 1; }
    sleep 0.1
  done
  lpadmin -p tawindo-test-raw -E -v "socket://127.0.0.1:$(cat "$root/sink.port")" 2>/dev/null
  export TAWINDO_TEST_CUPS_QUEUE=tawindo-test-raw
  export TAWINDO_TEST_CUPS_OUTPUT="$root/output.bin"
}

stop_private_cupsd() {
  if [ -n "${PRIVATE_SINK_PID:-}" ]; then
    kill "$PRIVATE_SINK_PID" 2>/dev/null || true
    wait "$PRIVATE_SINK_PID" 2>/dev/null || true
    PRIVATE_SINK_PID=
  fi
  if [ -n "${PRIVATE_CUPSD_PID:-}" ]; then
    kill "$PRIVATE_CUPSD_PID" 2>/dev/null || true
    wait "$PRIVATE_CUPSD_PID" 2>/dev/null || true
    PRIVATE_CUPSD_PID=
  fi
}
