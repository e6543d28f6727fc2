#!/usr/bin/env bash
# scripts/setup for a user without root and without sudo: it names the
# missing packages and prints one command that, copied as it stands and run
# (su asks for root's password), installs every one of them; with nothing
# installed, and with one package missing alone. With every package installed
# but some out of date, it prints the command that upgrades them and goes on;
# as root it upgrades them itself.
#   setup_test.sh SOURCE_FOLDER
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir "$bin"
# The user is not root, and there is no sudo. dpkg-query finds installed the
# packages listed in $work/installed; su and apt-get run the command given
# and write down what apt-get was asked.
printf '#!/bin/sh\nfor p; do :; done\ngrep -qx "$p" "%s" && echo "install ok installed"\n' \
  "$work/installed" >"$bin/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\n[ "$1" = -c ] && exec /bin/bash -c "$2"\n' >"$bin/su"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/apt" >"$bin/apt-get"
# apt-cache finds the listed packages and one library they depend on
# installed; apt finds those in $work/outdated upgradable.
printf '#!/bin/sh\nfor p; do case "$p" in -*) ;; *) echo "$p"; echo "  Depends: libdep";; esac; done\necho libdep\n' >"$bin/apt-cache"
printf '#!/bin/sh\necho Listing...\nsed "s#\\$#/stable 2 amd64 [upgradable from: 1]#" "%s"\n' "$work/outdated" >"$bin/apt"
: >"$work/outdated"
chmod +x "$bin"/*
for tool in grep sed sort comm; do ln -s "$(command -v $tool)" "$bin/$tool"; done

packages=($(PATH=/usr/bin:/bin bash -c 'source <(sed -n "/^PACKAGES=(/,/^)/p" "$1"); echo "${PACKAGES[*]}"' _ "$root/scripts/setup"))

# setup_case NAME WORD MISSING...: setup with only the packages given missing
# says "installing WORD", and the command it prints installs them.
setup_case() {
  local name="$1" word="$2" status=0 command expected
  shift 2
  printf '%s\n' "${packages[@]}" | grep -vxF -f <(printf '%s\n' "$@") >"$work/installed" || true
  rm -f "$work/apt"
  PATH="$bin" /bin/bash "$root/scripts/setup" >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne 3 ]; then
    echo "$name: setup ended with $status, not 3" >&2
    cat "$work/out" >&2
    exit 1
  fi
  if ! grep -q "installing $word needs root" "$work/out"; then
    echo "$name: setup did not say \"installing $word\"" >&2
    cat "$work/out" >&2
    exit 1
  fi
  command="$(grep -E "^ +su -c '" "$work/out" | sed -E 's/^ +//')" || true
  if [ -z "$command" ]; then
    echo "$name: setup printed no command to run" >&2
    cat "$work/out" >&2
    exit 1
  fi
  PATH="$bin" /bin/bash -c "$command"
  expected="$(printf 'update\ninstall --no-install-recommends %s\n' "$*")"
  if [ "$(cat "$work/apt")" != "$expected" ]; then
    echo "$name: the printed command asked apt-get for:" >&2
    cat "$work/apt" >&2
    echo "instead of:" >&2
    echo "$expected" >&2
    exit 1
  fi
}

setup_case "nothing installed" them "${packages[@]}"
setup_case "one package missing" it "${packages[2]}"

# upgrade_case NAME USER: every package installed, one of them and a library
# they depend on out of date. As another user (1000) setup prints the command
# that upgrades them and ends with 0; as root (0) it runs it.
upgrade_case() {
  local name="$1" user="$2" status=0 command expected
  printf '%s\n' "${packages[@]}" >"$work/installed"
  printf '%s\n' libdep "${packages[3]}" >"$work/outdated"
  printf '#!/bin/sh\necho %s\n' "$user" >"$bin/id"
  rm -f "$work/apt"
  PATH="$bin" /bin/bash "$root/scripts/setup" >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name: setup ended with $status, not 0" >&2
    cat "$work/out" >&2
    exit 1
  fi
  upgrade="--only-upgrade --no-install-recommends $(printf '%s\n' libdep "${packages[3]}" | sort | tr '\n' ' ' | sed 's/ $//')"
  if [ "$user" -eq 0 ]; then
    upgrade="install -y -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold $upgrade"
  else
    upgrade="install $upgrade"
    command="$(grep -E "^ +su -c '" "$work/out" | sed -E 's/^ +//')" || true
    if [ -z "$command" ] || [ -e "$work/apt" ]; then
      echo "$name: setup printed no command to run, or ran apt-get itself" >&2
      cat "$work/out" >&2
      exit 1
    fi
    PATH="$bin" /bin/bash -c "$command"
  fi
  expected="$(printf 'update\n%s\n' "$upgrade")"
  if [ "$(cat "$work/apt")" != "$expected" ]; then
    echo "$name: apt-get was asked for:" >&2
    cat "$work/apt" >&2
    echo "instead of:" >&2
    echo "$expected" >&2
    exit 1
  fi
}

upgrade_case "out of date, another user" 1000
upgrade_case "out of date, root" 0
