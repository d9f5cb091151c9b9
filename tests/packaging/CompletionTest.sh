#!/usr/bin/env bash
# Drives the bash completion of wib2-cli as bash-completion would, on a table of
# command lines, in a folder with definitions, other files and a subfolder.
set -u
completion=$1
source /usr/share/bash-completion/bash_completion || exit 1
source "$completion" || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub
touch -- a.wib B.WIB app.exe notes.txt -x.wib

failures=0
# Completes the line (the cursor at its end) and compares the sorted candidates.
check() {
    local line=$1 expected=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _wib2_cli 2>/dev/null
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$expected" ]]; then
        printf 'FAIL: "%s"\n  expected: %s\n  got:      %s\n' "$line" "$expected" "$got"
        failures=$((failures + 1))
    fi
}

all_options='-- --base --check --emit --help --json --mapped --module --namespace --output --pid --quiet --targets-from --utf8 --version -0 -h -o -q'
definitions='-x.wib B.WIB a.wib sub'
first_word='-x.wib B.WIB a.wib dump make modules repair sub'
make_options='-- --addresses-from --also --arch --base --data --follow --format --help --mapped --max-length --min-length --module --name --pid --quiet --rva --strict --syntax --utf8 --va --version --wildcards -h -q'
repair_options='-- --base --help --json --mapped --min-confidence --module --output --pid --quiet --utf8 --version -h -o -q'
any_file='-x.wib B.WIB a.wib app.exe notes.txt sub'

check 'wib2-cli -' "$all_options"
check 'wib2-cli --j' '--json'
check 'wib2-cli --emit t' 'toml'
check 'wib2-cli dump -' '-- --help --module --output --pid --quiet --utf8 -h -o -q'
check 'wib2-cli modules --pid ' ''
check 'wib2-cli --emit hpp ' "$definitions"
check 'wib2-cli --utf8 --ch' '--check'
check 'wib2-cli ' "$first_word"
check 'wib2-cli a' 'a.wib'
check 'wib2-cli --json ' "$definitions"
check 'wib2-cli a.wib ' "$any_file"
check 'wib2-cli a.wib app.exe ' "$any_file"
check 'wib2-cli -o ' "$any_file"
check 'wib2-cli --output n' 'notes.txt'
check 'wib2-cli --output=n' 'notes.txt'
check 'wib2-cli -o out.txt ' "$definitions"
check 'wib2-cli --json a.wib --targets-from ' "$any_file"
check 'wib2-cli --targets-from notes.txt --check ' "$definitions"
check 'wib2-cli -oout.txt --utf8 ' "$definitions"
check 'wib2-cli -- -' '-x.wib'
check 'wib2-cli -- a.wib -' '-x.wib'
check 'wib2-cli --version ' ''
check 'wib2-cli --help ' ''
check 'wib2-cli m' 'make modules'
check 'wib2-cli --json ma' ''
check 'wib2-cli make -' "$make_options"
check 'wib2-cli make --o' ''
check 'wib2-cli make ' "$any_file"
check 'wib2-cli make --name A ' "$any_file"
check 'wib2-cli make --data app.exe ' ''
check 'wib2-cli make --wildcards ' 'balanced loose tight'
check 'wib2-cli make --arch=x' 'x64 x86'
check 'wib2-cli make --addresses-from ' "$any_file"
check 'wib2-cli make --syntax ' '1 2'
check 'wib2-cli make --format ' 'all array c hex single wib'
check 'wib2-cli make --also a' 'a.wib app.exe'
check 'wib2-cli make --also app.exe --also a' 'a.wib app.exe'
check 'wib2-cli make --min-length ' ''
check 'wib2-cli make --min-length 8 ' "$any_file"
check 'wib2-cli make --strict --va ' "$any_file"
check 'wib2-cli make --mapped --base ' ''
check 'wib2-cli make --mapped --base 0x400000 ' "$any_file"
check 'wib2-cli --check --mapped --base 0x400000 ' "$definitions"
check 'wib2-cli repair --mapped --base 0x400000 ' "$definitions"
check 'wib2-cli repair -' "$repair_options"
check 'wib2-cli repair ' "$definitions"
check 'wib2-cli repair -o new.wib ' "$definitions"
check 'wib2-cli repair --output=n' 'notes.txt'
check 'wib2-cli repair a.wib ' "$any_file"
check 'wib2-cli repair a.wib app.exe ' "$any_file"
check 'wib2-cli repair a.wib app.exe app.exe ' ''
check 'wib2-cli repair --min-confidence ' ''
check 'wib2-cli -- make' ''

if ((failures > 0)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
