#!/usr/bin/env bash
# The services that integration tests talk to, all on loopback:
#   - a private Docker engine (own data root, exec root and socket under a
#     short temporary folder; no iptables, no bridge), listening on a unix
#     socket and on TCP with mutual TLS, holding the busybox image "bb:1"
#     imported offline;
#   - a local image registry;
#   - a Git HTTP(S) server (lighttpd + git http-backend) with basic
#     authentication and push enabled, serving bare repositories.
#
# Usage: test-services.sh start|stop [ENVFILE]
# start writes KEY=VALUE lines for the tests into ENVFILE (default
# build/test-services.env); stop ends every process start made, by pid.
set -euo pipefail
cd "$(dirname "$0")/.."
action=${1:?usage: $0 start|stop [ENVFILE]}
envfile=${2:-build/test-services.env}
mkdir -p "$(dirname "$envfile")"
envfile=$(cd "$(dirname "$envfile")" && pwd)/$(basename "$envfile")
statefile=$envfile.dir

GIT_USER=corvane
GIT_PASSWORD=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')

free_port() {
  local py
  py=$(which -a python3 2>/dev/null | grep -v '/shims/' | head -n 1); [ -n "$py" ] || py=python3
  "$py" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

wait_for() {  # wait_for PID WHAT LOG CMD...: poll CMD until it succeeds
  local pid=$1 what=$2 log=$3; shift 3
  for _ in $(seq 1 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$what exited during start-up:" >&2; tail -20 "$log" >&2; return 1
    fi
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "$what did not come up within 60 s" >&2; tail -20 "$log" >&2; return 1
}

make_ca() {  # make_ca DIR: throw-away EC CA, server cert for 127.0.0.1/localhost, client cert
  local d=$1
  mkdir -p "$d/docker-client"
  openssl ecparam -name prime256v1 -genkey -noout -out "$d/ca.key" 2>/dev/null
  openssl req -x509 -new -key "$d/ca.key" -subj /CN=corvane-test-ca -days 2 -out "$d/ca.crt" 2>/dev/null
  for who in server client; do
    openssl ecparam -name prime256v1 -genkey -noout -out "$d/$who.key" 2>/dev/null
    openssl req -new -key "$d/$who.key" -subj "/CN=$who" -out "$d/$who.csr" 2>/dev/null
  done
  # mbedTLS (libgit2) does not match IP SANs, so 127.0.0.1 is also a DNS name.
  printf 'subjectAltName=DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' > "$d/server.ext"
  printf 'extendedKeyUsage=clientAuth\n' > "$d/client.ext"
  for who in server client; do
    openssl x509 -req -in "$d/$who.csr" -CA "$d/ca.crt" -CAkey "$d/ca.key" -CAcreateserial \
      -days 2 -extfile "$d/$who.ext" -out "$d/$who.crt" 2>/dev/null
  done
  cp "$d/ca.crt" "$d/docker-client/ca.pem"
  cp "$d/client.crt" "$d/docker-client/cert.pem"
  cp "$d/client.key" "$d/docker-client/key.pem"
}

start_dockerd() {  # start_dockerd DIR CA TLSPORT
  local d=$1 ca=$2 port=$3
  mkdir -p "$d"
  echo '{}' > "$d/daemon.json"   # never read the host's /etc/docker/daemon.json
  local driver=()
  case $(stat -f -c %T "$d") in tmpfs|overlayfs) driver=(--storage-driver=vfs);; esac
  # Anything that names a non-local image goes to a closed loopback port
  # instead of the Internet.
  HTTP_PROXY=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9 NO_PROXY=localhost,127.0.0.1,::1 \
  http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=localhost,127.0.0.1,::1 \
  setsid dockerd --config-file "$d/daemon.json" --data-root "$d/data" --exec-root "$d/exec" \
    --pidfile "$d/dockerd.pid" --host "unix://$d/docker.sock" \
    --host "tcp://127.0.0.1:$port" --tlsverify --tlscacert "$ca/ca.crt" \
    --tlscert "$ca/server.crt" --tlskey "$ca/server.key" \
    --iptables=false --ip-masq=false --ip-forward=false --bridge=none "${driver[@]}" \
    </dev/null >"$d/dockerd.log" 2>&1 &
  echo $! > "$d/launch.pid"
  wait_for "$(cat "$d/launch.pid")" dockerd "$d/dockerd.log" \
    sh -c "[ \"\$(curl -s --max-time 1 --unix-socket '$d/docker.sock' http://d/_ping)\" = OK ]"
}

import_busybox() {  # import_busybox SOCKET WORKDIR: image bb:1 from busybox-static, offline
  local sock=$1 w=$2/rootfs bb
  bb=$(command -v busybox)
  mkdir -p "$w/bin" "$w/sbin" "$w/usr/bin" "$w/usr/sbin" "$w/etc" "$w/tmp" "$w/root" \
           "$w/proc" "$w/sys" "$w/dev" "$w/var" "$w/home"
  chmod 1777 "$w/tmp"
  cp "$bb" "$w/bin/busybox"
  "$bb" --list-full | while read -r p; do
    [ "$p" = bin/busybox ] || [ -e "$w/$p" ] || ln -s /bin/busybox "$w/$p"
  done
  printf 'root:x:0:0:root:/root:/bin/sh\nnobody:x:65534:65534:nobody:/nonexistent:/bin/false\n' > "$w/etc/passwd"
  printf 'root:x:0:\nnogroup:x:65534:\n' > "$w/etc/group"
  tar --numeric-owner --owner=0 --group=0 -C "$w" -cf "$2/bb.tar" .
  curl -fsS --unix-socket "$sock" -X POST -H 'Content-Type: application/x-tar' \
    --data-binary @"$2/bb.tar" 'http://d/v1.41/images/create?fromSrc=-&repo=bb&tag=1' >/dev/null
  rm -rf "$w"
}

start_registry() {  # start_registry DIR PORT
  local d=$1 port=$2
  mkdir -p "$d/storage"
  cat > "$d/config.yml" <<EOF
version: 0.1
log:
  level: warn
storage:
  filesystem:
    rootdirectory: $d/storage
  delete:
    enabled: true
http:
  addr: 127.0.0.1:$port
  secret: $(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
EOF
  setsid docker-registry serve "$d/config.yml" </dev/null >"$d/registry.log" 2>&1 &
  echo $! > "$d/launch.pid"
  wait_for "$(cat "$d/launch.pid")" registry "$d/registry.log" \
    curl -fs --max-time 1 "http://127.0.0.1:$port/v2/"
}

start_git() {  # start_git DIR HTTPPORT HTTPSPORT CA
  local d=$1 port=$2 tport=$3 ca=$4 backend
  backend=$(git --exec-path)/git-http-backend
  mkdir -p "$d/repos" "$d/www"
  printf '%s:%s\n' "$GIT_USER" "$(openssl passwd -apr1 "$GIT_PASSWORD")" > "$d/htpasswd"
  cat "$ca/server.crt" "$ca/server.key" > "$d/server.pem"
  cat > "$d/lighttpd.conf" <<EOF
server.modules = ( "mod_alias", "mod_setenv", "mod_auth", "mod_authn_file", "mod_cgi", "mod_openssl" )
server.document-root = "$d/www"
server.bind = "127.0.0.1"
server.port = $port
server.pid-file = "$d/lighttpd.pid"
server.errorlog = "$d/error.log"
server.max-request-size = 0
\$SERVER["socket"] == "127.0.0.1:$tport" {
  ssl.engine = "enable"
  ssl.pemfile = "$d/server.pem"
}
alias.url = ( "/git/" => "$backend/" )
\$HTTP["url"] =~ "^/git/" {
  cgi.assign = ( "" => "" )
  setenv.add-environment = ( "GIT_PROJECT_ROOT" => "$d/repos", "GIT_HTTP_EXPORT_ALL" => "1" )
}
auth.backend = "htpasswd"
auth.backend.htpasswd.userfile = "$d/htpasswd"
auth.require = ( "/git/" => ( "method" => "basic", "realm" => "git-test", "require" => "valid-user" ) )
EOF
  lighttpd -tt -f "$d/lighttpd.conf" >/dev/null
  setsid lighttpd -D -f "$d/lighttpd.conf" </dev/null >"$d/stdout.log" 2>&1 &
  echo $! > "$d/launch.pid"
  wait_for "$(cat "$d/launch.pid")" lighttpd "$d/error.log" \
    sh -c "[ \"\$(curl -s -o /dev/null -w '%{http_code}' --max-time 1 http://127.0.0.1:$port/git/)\" = 401 ]"
}

stop_pid() {  # stop_pid PIDFILE: TERM, wait, then KILL
  local f=$1 pid
  [ -f "$f" ] || return 0
  pid=$(cat "$f")
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}

stop_all() {
  [ -f "$statefile" ] || return 0
  local top
  top=$(cat "$statefile")
  [ -d "$top" ] || { rm -f "$statefile" "$envfile"; return 0; }
  if [ -S "$top/dk/docker.sock" ]; then
    # Running containers make dockerd's stop slow: remove them first.
    curl -s --max-time 5 --unix-socket "$top/dk/docker.sock" 'http://d/v1.41/containers/json?all=1' 2>/dev/null \
      | grep -o '"Id":"[0-9a-f]*"' | cut -d'"' -f4 | while read -r id; do
        curl -s --max-time 10 --unix-socket "$top/dk/docker.sock" -X DELETE \
          "http://d/v1.41/containers/$id?force=1&v=1" >/dev/null || true
      done || true
  fi
  stop_pid "$top/git/launch.pid"
  stop_pid "$top/reg/launch.pid"
  stop_pid "$top/dk/launch.pid"
  # dockerd bind-mounts its data root onto itself; leave no mount behind.
  awk -v d="$top/" 'index($2, d) == 1 { print $2 }' /proc/self/mounts | sort -r | while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done || true
  rm -rf "$top" "$statefile" "$envfile"
}

case $action in
start)
  stop_all
  if [ "$(id -u)" -ne 0 ]; then echo "test-services.sh: dockerd needs root" >&2; exit 1; fi
  top=$(mktemp -d /tmp/cvs.XXXXXX)   # short: unix socket paths are limited to 107 bytes
  echo "$top" > "$statefile"
  trap 'stop_all' ERR
  t0=$(date +%s%N)
  make_ca "$top/ca"
  dport=$(free_port); rport=$(free_port); gport=$(free_port); gtport=$(free_port)
  start_dockerd "$top/dk" "$top/ca" "$dport"
  import_busybox "$top/dk/docker.sock" "$top/dk"
  start_registry "$top/reg" "$rport"
  start_git "$top/git" "$gport" "$gtport" "$top/ca"
  cat > "$envfile" <<EOF
# written by scripts/test-services.sh start; removed by stop
DOCKER_HOST=unix://$top/dk/docker.sock
DOCKER_TLS_HOST=tcp://127.0.0.1:$dport
DOCKER_TLS_CERT_PATH=$top/ca/docker-client
DOCKER_BASE_IMAGE=bb:1
REGISTRY=127.0.0.1:$rport
GIT_BASE=http://127.0.0.1:$gport/git
GIT_TLS_BASE=https://127.0.0.1:$gtport/git
GIT_CA_FILE=$top/ca/ca.crt
GIT_REPOS=$top/git/repos
GIT_USER=$GIT_USER
GIT_PASSWORD=$GIT_PASSWORD
EOF
  echo "test services ready in $(( ($(date +%s%N) - t0) / 1000000 )) ms; environment in $envfile" >&2
  ;;
stop)
  stop_all
  ;;
*)
  echo "usage: $0 start|stop [ENVFILE]" >&2; exit 2;;
esac
