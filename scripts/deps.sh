#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing corvane
# needs. Idempotent: asks apt only when something is missing, and runs
# `apt-get update` only then. Works as root and through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev
  # interpreter and toolbox libraries
  libgc-dev libgmp-dev libgit2-dev libcurl4-openssl-dev libyaml-dev libre2-dev
  libarchive-dev libssl-dev zlib1g-dev nlohmann-json3-dev
  # test services: private Docker engine and busybox image, image registry,
  # Git over HTTP with basic authentication
  docker.io busybox-static docker-registry apache2-utils lighttpd curl openssl
  # Go test corpus and reference outputs
  golang-1.19-src golang-1.19-go
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps.sh: not root and no sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "deps.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
