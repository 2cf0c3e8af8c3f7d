# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for quillmar-cli: commands, the options of each command, the values an option
# takes (format codes from "quillmar-cli formats"), and files.

_quillmar_cli_format_codes() {
    # The program as typed (a build tree's, say), else the one on the PATH.
    local program=${COMP_WORDS[0]/#\~/$HOME}
    command -v "$program" >/dev/null 2>&1 || program=quillmar-cli
    "$program" formats 2>/dev/null | awk '$1 ~ /^[0-9]+$/ { print $1 }'
}

_quillmar_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    if (( COMP_CWORD == 1 )); then
        mapfile -t COMPREPLY < <(compgen -W "check convert engine formats help info play submit version watch" -- "$cur")
        return 0
    fi

    local options=""
    case ${COMP_WORDS[1]} in
    convert | submit | watch)
        case $prev in
        --format)
            mapfile -t COMPREPLY < <(compgen -W "$(_quillmar_cli_format_codes)" -- "$cur")
            return 0 ;;
        --output-dir | --state)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return 0 ;;
        --zoom)
            mapfile -t COMPREPLY < <(compgen -W "full lbox pan center" -- "$cur")
            return 0 ;;
        --blend)
            mapfile -t COMPREPLY < <(compgen -W "1 2" -- "$cur")
            return 0 ;;
        --crop | --jobs)
            mapfile -t COMPREPLY < <(compgen -W "auto" -- "$cur")
            return 0 ;;
        --audio)
            mapfile -t COMPREPLY < <(compgen -W "all" -- "$cur")
            return 0 ;;
        --subtitles)
            mapfile -t COMPREPLY < <(compgen -W "none keep burn" -- "$cur")
            return 0 ;;
        --settings | --image | --subtitle-file)
            ;;  # a file, below
        --trim-start | --trim-length | --brightness | --contrast | --saturation | \
        --exposure | --text | --font | --text-pos | --image-pos | --alpha | --slurm-opt | --chunk | --settle)
            return 0 ;;  # a value of the user's own
        esac
        options="--format --output-dir --settings --jobs --resume --trim-start --trim-length --zoom --crop
                 --brightness --contrast --saturation --exposure --text --font --text-pos --image
                 --image-pos --alpha --blend --audio --subtitles --subtitle-file"
        case ${COMP_WORDS[1]} in
        submit) options=${options/--jobs /}" --slurm-opt --chunk --no-wait" ;;
        watch) options=${options/--resume/}" --recursive --settle --state" ;;
        esac ;;
    check)
        if [[ $prev == --format ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$(_quillmar_cli_format_codes)" -- "$cur")
            return 0
        fi
        options="--format" ;;
    play)
        case $prev in
        --seek | --for | --volume) return 0 ;;
        esac
        options="--start-paused --seek --for --mute --volume" ;;
    info | engine) ;;
    *) return 0 ;;  # help, version, formats take nothing
    esac

    if [[ $cur == -* && -n $options ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
    return 0
}

complete -o filenames -F _quillmar_cli quillmar-cli
