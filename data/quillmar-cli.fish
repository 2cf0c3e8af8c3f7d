# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for quillmar-cli: commands with what they do, each command's options as its
# usage names them, format codes with their names (from "quillmar-cli formats"), and files.

# The program as typed (a build tree's, say), else the one on the PATH.
function __quillmar_cli_program
    set -l program (commandline -opc)[1]
    set program (string replace -r '^~' $HOME -- $program)
    command -q -- $program; or set program quillmar-cli
    echo $program
end

function __quillmar_cli_commands
    set -l program (__quillmar_cli_program)
    $program help 2>/dev/null | awk '
      /^  [a-z]/ { name = $1; if (seen[name]++) { name = ""; next } text = substr($0, 30, 2) == "  " ? substr($0, 32) : ""
                   if (text != "") { print name "\t" text; name = "" } next }
      /^        +[^ ]/ && name != "" { text = $0; sub(/^ +/, "", text); print name "\t" text; name = "" }'
end

function __quillmar_cli_formats
    set -l program (__quillmar_cli_program)
    $program formats 2>/dev/null | awk -F '\t' '$1 ~ /^[0-9]+$/ { print $1 "\t" $3 }'
end

# Every option the command's usage names.
function __quillmar_cli_options -a command
    set -l program (__quillmar_cli_program)
    $program $command 2>&1 >/dev/null | string match -ar -- '--[a-z][a-z-]*' | sort -u
end

# True when the word before the cursor is one of the arguments.
function __quillmar_cli_after
    contains -- (commandline -opc)[-1] $argv
end

function __quillmar_cli_option_wanted -a command
    __fish_seen_subcommand_from $command; and string match -q -- '-*' (commandline -ct)
end

complete -c quillmar-cli -f
complete -c quillmar-cli -n __fish_use_subcommand -a '(__quillmar_cli_commands)'
complete -c quillmar-cli -n 'not __fish_use_subcommand; and not __fish_seen_subcommand_from help version formats' -F
for command in convert play info engine
    complete -c quillmar-cli -n "__quillmar_cli_option_wanted $command" -a "(__quillmar_cli_options $command)"
end
complete -c quillmar-cli -n '__fish_seen_subcommand_from convert; and __quillmar_cli_after --format' -x -a '(__quillmar_cli_formats)'
complete -c quillmar-cli -n '__fish_seen_subcommand_from convert; and __quillmar_cli_after --output-dir' -x -a '(__fish_complete_directories)'
complete -c quillmar-cli -n '__fish_seen_subcommand_from convert; and __quillmar_cli_after --zoom' -x -a 'full lbox pan center'
complete -c quillmar-cli -n '__fish_seen_subcommand_from convert; and __quillmar_cli_after --blend' -x -a '1 2'
complete -c quillmar-cli -n '__fish_seen_subcommand_from convert; and __quillmar_cli_after --crop' -x -a auto
complete -c quillmar-cli -n '__fish_seen_subcommand_from convert; and __quillmar_cli_after --audio' -x -a all
complete -c quillmar-cli -n '__fish_seen_subcommand_from convert; and __quillmar_cli_after --subtitles' -x -a 'none keep burn'
