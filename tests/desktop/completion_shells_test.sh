#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# zsh and fish completion for quillmar-cli: commands with what they do, convert's options as its
# usage names them, and "convert --format" offering each code with its format's name. fish is
# asked as a user's fish would be (complete -C); zsh's completion function runs with the
# completion system's offering functions standing in, printing what they are given.
set -uo pipefail
zsh_file=$1 fish_file=$2 cli=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$(realpath "$cli")" "$work/bin/quillmar-cli"
export PATH="$work/bin:$PATH"
fail=0
check() {  # check WHAT GOT WANTED: every line of WANTED is a line of GOT
  local missing
  missing=$(grep -vxFf <(printf '%s\n' "$2") <<<"$3" | head -3)
  [ -z "$missing" ] || { echo "$1: missing [${missing//$'\n'/, }] in [$(head -5 <<<"$2" | tr '\n' ' ')...]" >&2; fail=1; }
}
formats=$(quillmar-cli formats | awk -F '\t' '$1 ~ /^[0-9]+$/ { print $1 "\t" $3 }')
[ "$(wc -l <<<"$formats")" -gt 100 ] || { echo "too few formats: $formats" >&2; exit 1; }
options=$(quillmar-cli convert 2>&1 >/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u)

if command -v fish >/dev/null; then
  fish_complete() { HOME=$work fish --no-config -c "source $fish_file; complete -C '$1'"; }
  check "fish: quillmar-cli convert --format <TAB>" "$(fish_complete 'quillmar-cli convert --format ')" "$formats"
  check "fish: quillmar-cli <TAB>" "$(fish_complete 'quillmar-cli ' | cut -f1)" "$(printf '%s\n' convert formats help info play version)"
  check "fish: quillmar-cli convert --<TAB>" "$(fish_complete 'quillmar-cli convert --' | cut -f1)" "$options"
  got=$(fish_complete 'quillmar-cli help ')
  [ -z "$got" ] || { echo "fish: help takes nothing, offered $got" >&2; fail=1; }
else
  echo "fish is not installed (scripts/setup.sh installs it)" >&2; fail=1
fi

if command -v zsh >/dev/null; then
  zsh_complete() {  # zsh_complete CURRENT WORD...: what the completion function offers
    local current=$1; shift
    zsh -f -c '
      _describe() { local name=$4; print -rl -- "${(@P)name}" }
      compadd() { [[ $1 == -- ]] && shift; print -rl -- "$@" }
      _files() { print -r -- "(files)" }
      _directories() { print -r -- "(folders)" }
      _message() { print -r -- "(message)" }
      CURRENT=$1; shift; words=("$@"); PREFIX=${words[CURRENT]}
      source "$ZSH_FILE"' zsh "$current" "$@"
  }
  export ZSH_FILE=$zsh_file
  check "zsh: quillmar-cli convert --format <TAB>" "$(zsh_complete 4 quillmar-cli convert --format '' | tr ':' '\t' | sed 's/\\\t/:/g')" "$formats"
  check "zsh: quillmar-cli <TAB>" "$(zsh_complete 2 quillmar-cli '' | cut -d: -f1)" "$(printf '%s\n' convert formats help info play version)"
  got=$(zsh_complete 2 quillmar-cli '' | grep '^help:')
  [ "$got" = "help:print this list of commands" ] || { echo "zsh: help is offered as [$got]" >&2; fail=1; }
  got=$(zsh_complete 2 quillmar-cli '' | grep '^convert:' | head -1)
  [ "$got" = "convert:convert files with the stored (or given) format, as many at" ] ||
    { echo "zsh: convert is offered as [$got]" >&2; fail=1; }
  check "zsh: quillmar-cli convert --<TAB>" "$(zsh_complete 3 quillmar-cli convert --)" "$options"
  check "zsh: quillmar-cli convert --output-dir <TAB>" "$(zsh_complete 4 quillmar-cli convert --output-dir '')" "(folders)"
else
  echo "zsh is not installed (scripts/setup.sh installs it)" >&2; fail=1
fi
exit $fail
