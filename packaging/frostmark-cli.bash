# bash completion for frostmark-cli: its commands, each command's options, and
# files where a file is asked for. Installed where bash-completion looks for it.

_frostmark_cli() {
    local cur prev words cword split
    _init_completion -s || return

    # The command is the first word that is not an option; "--" after it ends
    # the options.
    local i command="" command_at=0 options_ended=""
    for ((i = 1; i < cword; i++)); do
        if [[ -z $command ]]; then
            [[ ${words[i]} != -* ]] && command=${words[i]} command_at=$i
        elif [[ ${words[i]} == -- ]]; then
            options_ended=1
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '-h --help -V --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'validate report dump help' -- "$cur"))
        fi
        return
    fi

    if [[ -z $options_ended ]]; then
        case $prev in
            --simulate)
                # A scenario file, or the built-in demo indicator.
                _filedir
                COMPREPLY+=($(compgen -W 'builtin' -- "$cur"))
                return
                ;;
            --device)
                # A serial number is known only to the indicator itself.
                return
                ;;
            -o | --output)
                _filedir
                return
                ;;
            --language)
                COMPREPLY=($(compgen -W 'en ru' -- "$cur"))
                return
                ;;
        esac
        $split && return
    fi

    local options
    case $command in
        validate) options='--json --quiet -q --language= --help -h' ;;
        report) options='--simulate= --device= --output= -o --force --open --language= --help -h' ;;
        dump) options='--simulate= --device= --json --language= --help -h' ;;
        help)
            ((cword == command_at + 1)) &&
                COMPREPLY=($(compgen -W 'validate report dump' -- "$cur"))
            return
            ;;
        *) return ;;
    esac

    if [[ -z $options_ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    [[ $command == validate ]] && _filedir
}
complete -F _frostmark_cli frostmark-cli
