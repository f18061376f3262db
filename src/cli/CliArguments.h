#pragma once

#include "cli/CliOptions.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads the terminal client's command line: options, HOST[:PORT] (or a hotline:// address),
// then the command and its arguments, with options after HOST too. After HOST only a word that
// is exactly an option counts as one, so a chat text that starts with "-" needs no quoting
// trick; after "--" no word does. Nothing here touches the network.
class CliArguments {
public:
    enum class Outcome { Run, Help, Version, BadUsage };

    struct Result {
        Outcome outcome = Outcome::BadUsage;
        CliOptions options;
        std::string error;  // for BadUsage: one line that says what is wrong
    };

    // Looks up an environment variable; nullptr when it is not set.
    using Environment = std::function<const char*(const char*)>;

    static constexpr const char* kProgramName = "kobaltrine-cli";
    // Keeps the password out of the process list.
    static constexpr const char* kPasswordVariable = "KOBALTRINE_PASSWORD";
    static constexpr const char* kSocksPasswordVariable = "KOBALTRINE_SOCKS_PASSWORD";
    static constexpr double kMaxTimeoutSeconds = 86400;
    static constexpr double kMaxListenSeconds = 366 * 86400;

    // args are the words after the program name.
    static Result Parse(const std::vector<std::string>& args, const Environment& environment);
    static std::string HelpText();
    static std::string UsageLine();

    // HOST, HOST:PORT, [IPV6]:PORT, a bare IPv6 address, or hotline://[login[:password]@]host
    // [:port]. The URL's login and password fill *login and *password when given. A
    // hotlines:// address is the same over TLS: *tls (when given) says which it was.
    static bool ParseHost(std::string_view word, std::string* host, uint16_t* port,
                          std::string* login, std::string* password, bool* tls = nullptr);
    // Plain decimal digits within [min, max].
    static bool ParseNumber(std::string_view word, long min, long max, long* out);
    // LOGIN and the options of account-set and account-new (CliAccountArguments.cpp); an error
    // line, or "" when all is well.
    static std::string ParseAccountEdit(const std::vector<std::string>& rest, bool creating,
                                        const Environment& environment, CliOptions* options);
    // A positive number of seconds, with an optional fraction ("2", "0.5"), at most max.
    static bool ParseSeconds(std::string_view word, double max, std::chrono::milliseconds* out);
};
