#!/usr/bin/env bash
# The bash completion of frostmark-cli as a user at the prompt gets it: each
# line below is typed up to the cursor (the end), and the candidates offered
# are compared with the expected ones.
# Usage: completion-test.sh COMPLETION_FILE (the one written from the options
# table at build time)
set -u

. /usr/share/bash-completion/bash_completion || exit 1
# shellcheck source=/dev/null # the completion under test, named by the caller
. "$1" || exit 1
compopt() { :; }  # only meaningful inside a real completion

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" && touch a.pdf b.json && mkdir sub

failures=0
# expect LINE CANDIDATES...: the sorted candidates for LINE.
expect() {
    local line=$1
    shift
    COMP_LINE=$line
    COMP_POINT=${#line}
    # As readline splits: "=" is a word of its own.
    read -r -a COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _frostmark_cli frostmark-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got want
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    want=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
    if [[ $got != "$want" ]]; then
        echo "'$line': got [$got], expected [$want]"
        failures=$((failures + 1))
    fi
}

expect 'frostmark-cli ' validate report dump signing timestamp help
expect 'frostmark-cli r' report
expect 'frostmark-cli --v' --version
expect 'frostmark-cli help ' validate report dump signing timestamp
expect 'frostmark-cli help dump ' ''
expect 'frostmark-cli validate --' --json --csv --quiet --language= --require-signature --trust= --system-trust --help --version
expect 'frostmark-cli validate --trust ' a.pdf b.json sub
expect 'frostmark-cli validate ' a.pdf b.json sub
expect 'frostmark-cli validate -- --' ''
expect 'frostmark-cli report --f' --force
expect 'frostmark-cli report --o' --output= --open
expect 'frostmark-cli report --n' --no-sign
expect 'frostmark-cli report -o ' a.pdf b.json sub
expect 'frostmark-cli report --device ' ''
expect 'frostmark-cli report ' ''
expect 'frostmark-cli dump --simulate ' a.pdf b.json sub builtin
expect 'frostmark-cli dump --simulate b' b.json builtin
expect 'frostmark-cli dump --simulate=b' b.json builtin
expect 'frostmark-cli dump --language ' en ru
expect 'frostmark-cli dump --' --simulate= --device= --json --language= --help --version
expect 'frostmark-cli signing ' create import show export-certificate set remove
expect 'frostmark-cli signing e' export-certificate
expect 'frostmark-cli signing import ' a.pdf b.json sub
expect 'frostmark-cli signing create --' --subject= --days= --passphrase-file= --timestamp-url= --meaning= --help --version
expect 'frostmark-cli signing import x.p12 --passphrase-file ' a.pdf b.json sub

exit $((failures != 0))
