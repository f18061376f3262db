# bash completion for kobaltrine-cli

_kobaltrine_cli()
{
    local cur prev words cword
    _init_completion || return

    local options="--login --password --nick --icon --encoding --json --resume --reconnect --tls --accept-new-certificate --timeout --queue-timeout
        --socks5 --socks-user --help --version"
    local commands="info users chat msg whois nick kick ban listen chat-create ls stat mkdir rm
        mv get put news post bundles articles article article-post article-rm accounts account
        account-new account-set account-rm broadcast"
    local encodings="UTF-8 ISO-8859-1 ISO-8859-2 ISO-8859-3 ISO-8859-4 ISO-8859-5 ISO-8859-6
        ISO-8859-7 ISO-8859-8 ISO-8859-9 ISO-8859-10 MacRoman Shift-JIS EUC JIS EUC-kr KOI8-R"

    case $prev in
        --encoding)
            COMPREPLY=($(compgen -W "$encodings" -- "$cur"))
            return ;;
        --login | --password | --nick | --icon | --timeout | --queue-timeout | --socks5 | --socks-user)
            return ;;
    esac

    # Options come before HOST; the word after HOST is the command.
    local i host=0 command=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --login | --password | --nick | --icon | --encoding | --timeout | --queue-timeout | --socks5 | --socks-user)
                ((i++)) ;;
            -*) ;;
            *)
                if ((host == 0)); then
                    host=$i
                else
                    command=${words[i]}
                    break
                fi ;;
        esac
    done

    if ((host == 0)); then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
        else
            _known_hosts_real -- "$cur"
        fi
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    else
        case $command in
            get)
                # The local folder comes second, after -r when given.
                if (( cword - i == 1 )) && [[ $cur == -* ]]; then
                    COMPREPLY=($(compgen -W "-r" -- "$cur"))
                elif [[ ${words[i+1]} == -r ]]; then
                    (( cword - i == 3 )) && _filedir -d
                else
                    (( cword - i == 2 )) && _filedir -d
                fi ;;
            put)
                # A whole folder after -r.
                if (( cword - i == 1 )) && [[ $cur == -* ]]; then
                    COMPREPLY=($(compgen -W "-r" -- "$cur"))
                elif [[ ${words[i+1]} == -r ]]; then
                    (( cword - i == 2 )) && _filedir -d
                else
                    (( cword - i == 1 )) && _filedir
                fi ;;
        esac
    fi
} &&
    complete -F _kobaltrine_cli kobaltrine-cli
