# bash completion for wib2-cli                             -*- shell-script -*-

_wib2_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -o | --output | --targets-from)
            _filedir
            return
            ;;
        -h | --help | --version)
            return
            ;;
    esac
    $split && return

    # The definition is the first argument that is not an option; targets follow.
    local i positional=0 ended=false
    for ((i = 1; i < cword; i++)); do
        if ! $ended; then
            case ${words[i]} in
                --)
                    ended=true
                    continue
                    ;;
                -o | --output | --targets-from)
                    ((i++))
                    continue
                    ;;
                -?*)
                    continue
                    ;;
            esac
        fi
        ((positional++))
    done

    if ! $ended && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-o --output --utf8 --json --check --targets-from -0 -h --help
            --version --' \
            -- "$cur"))
        return
    fi
    if ((positional == 0)); then
        _filedir wib
    else
        _filedir
    fi
} &&
    complete -F _wib2_cli wib2-cli

# ex: filetype=sh
