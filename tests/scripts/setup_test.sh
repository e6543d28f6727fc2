#!/usr/bin/env bash
# scripts/setup for a user without root and without sudo: it names the
# missing packages and prints one command that, copied as it stands and run
# (su asks for root's password), installs every one of them.
#   setup_test.sh SOURCE_FOLDER
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir "$bin"
# Nothing is installed, the user is not root, and there is no sudo. The su
# and apt-get here run the command given and write down what apt-get was asked.
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\n[ "$1" = -c ] && exec /bin/bash -c "$2"\n' >"$bin/su"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/apt" >"$bin/apt-get"
chmod +x "$bin"/*
ln -s "$(command -v grep)" "$bin/grep"

status=0
PATH="$bin" /bin/bash "$root/scripts/setup" >"$work/out" 2>&1 || status=$?
if [ "$status" -ne 3 ]; then
  echo "setup ended with $status, not 3" >&2
  cat "$work/out" >&2
  exit 1
fi
command="$(grep -E "^ +su -c '" "$work/out" | sed -E 's/^ +//')" || true
if [ -z "$command" ]; then
  echo "setup printed no command to run" >&2
  cat "$work/out" >&2
  exit 1
fi
PATH="$bin" /bin/bash -c "$command"
packages="$(PATH=/usr/bin:/bin bash -c 'source <(sed -n "/^PACKAGES=(/,/^)/p" "$1"); echo "${PACKAGES[*]}"' _ "$root/scripts/setup")"
expected="$(printf 'update\ninstall --no-install-recommends %s\n' "$packages")"
if [ "$(cat "$work/apt")" != "$expected" ]; then
  echo "the printed command asked apt-get for:" >&2
  cat "$work/apt" >&2
  echo "instead of:" >&2
  echo "$expected" >&2
  exit 1
fi
