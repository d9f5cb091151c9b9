# bash completion for wib2-cli                             -*- shell-script -*-

_wib2_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    # The command: make or repair as the first argument, else the search.
    local command=search first=1
    if ((cword > 1)); then
        case ${words[1]} in
            make | repair | modules | dump)
                command=${words[1]}
                first=2
                ;;
        esac
    fi

    # Each command's options, and those of them that take a value.
    local options valued
    case $command in
        search)
            options='-o --output --utf8 -q --quiet --json --check --emit --namespace --targets-from -0
                --mapped --base --pid --module -h --help --version --'
            valued='-o|--output|--targets-from|--base|--emit|--namespace|--pid|--module'
            ;;
        make)
            options='--name --wildcards --max-length --min-length --strict --also --addresses-from --follow
                --rva --va --syntax --mapped --base --pid --module --arch --data --format --utf8 -q --quiet -h --help
                --version --'
            valued='--name|--wildcards|--max-length|--min-length|--also|--addresses-from|--base|--arch|--format|--syntax|--pid|--module'
            ;;
        modules)
            options='--pid --utf8 -h --help --'
            valued='--pid'
            ;;
        dump)
            options='--pid --module -o --output --utf8 -q --quiet -h --help --'
            valued='--pid|--module|-o|--output'
            ;;
        repair)
            options='-o --output --json --min-confidence --mapped --base --pid --module --utf8 -q --quiet -h --help
                --version --'
            valued='-o|--output|--min-confidence|--base|--pid|--module'
            ;;
    esac

    case $prev in
        -o | --output | --targets-from | --also | --addresses-from)
            _filedir
            return
            ;;
        --wildcards)
            [[ $command == make ]] && COMPREPLY=($(compgen -W 'tight balanced loose' -- "$cur"))
            return
            ;;
        --arch)
            [[ $command == make ]] && COMPREPLY=($(compgen -W 'x86 x64' -- "$cur"))
            return
            ;;
        --syntax)
            [[ $command == make ]] && COMPREPLY=($(compgen -W '1 2' -- "$cur"))
            return
            ;;
        --emit)
            [[ $command == search ]] &&
                COMPREPLY=($(compgen -W 'hpp cs rs zig py json toml yaml' -- "$cur"))
            return
            ;;
        --format)
            [[ $command == make ]] &&
                COMPREPLY=($(compgen -W 'wib hex single c array all' -- "$cur"))
            return
            ;;
        --pid | --module | --name | --namespace | --max-length | --min-length | --min-confidence | --base | -h | --help | --version)
            return
            ;;
    esac
    $split && return

    # The arguments that are not options, before the one completed.
    local i positional=0 ended=false
    for ((i = first; i < cword; i++)); do
        if ! $ended; then
            case ${words[i]} in
                --)
                    ended=true
                    continue
                    ;;
                -?*)
                    [[ ${words[i]} == @($valued) ]] && ((i++))
                    continue
                    ;;
            esac
        fi
        ((positional++))
    done

    if ! $ended && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        search)
            # The definition first (or the name of a command), then targets.
            if ((positional == 0)); then
                ((cword == 1)) && COMPREPLY=($(compgen -W 'make repair modules dump' -- "$cur"))
                _filedir wib
            else
                _filedir
            fi
            ;;
        make)
            # TARGET, then an ADDRESS, which no file names.
            ((positional == 0)) && _filedir
            ;;
        repair)
            # DEFINITION, OLD_BUILD, NEW_BUILD.
            if ((positional == 0)); then
                _filedir wib
            elif ((positional < 3)); then
                _filedir
            fi
            ;;
    esac
} &&
    complete -F _wib2_cli wib2-cli

# ex: filetype=sh
