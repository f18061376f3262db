// The command line of account-set and account-new: LOGIN, then --name, --password-from-env and
// lists of rights. A password never comes from the command line itself, where every user of
// the machine can read it in the process list.

#include "cli/CliArguments.h"

#include "engine/AccessRights.h"

namespace {

// The bits of one word of an --allow or --deny list: "all", a right, or several joined by
// commas; false for a word that names none.
bool AddRights(std::string_view word, std::vector<int>* bits, std::string* bad)
{
    size_t start = 0;
    while (start <= word.size()) {
        const size_t comma = std::min(word.find(',', start), word.size());
        const std::string_view key = word.substr(start, comma - start);
        start = comma + 1;
        if (key.empty()) continue;
        if (key == "all") {
            for (const AccessRights::Right& right : AccessRights::All()) bits->push_back(right.bit);
            continue;
        }
        const auto bit = AccessRights::FromKey(key);
        if (!bit) {
            *bad = std::string(key);
            return false;
        }
        bits->push_back(*bit);
    }
    return true;
}

}  // namespace

std::string CliArguments::ParseAccountEdit(const std::vector<std::string>& rest, bool creating,
                                           const Environment& environment, CliOptions* o)
{
    const std::string command = creating ? "account-new" : "account-set";
    if (rest.empty() || rest[0].empty() || rest[0].starts_with("--"))
        return command + ": LOGIN comes first and may not be empty";
    o->account = rest[0];
    std::vector<int>* list = nullptr;  // the --allow or --deny that words go to
    for (size_t i = 1; i < rest.size(); ++i) {
        std::string name = rest[i];
        std::optional<std::string> value;
        if (name.starts_with("--")) {
            if (const size_t equals = name.find('='); equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.resize(equals);
            }
        } else if (list) {
            std::string bad;
            if (!AddRights(name, list, &bad))
                return command + ": unknown right \"" + bad + "\" (see --help for the words)";
            continue;
        } else {
            return command + ": unexpected \"" + name + "\"";
        }
        list = nullptr;
        if (name == "--allow" || (name == "--deny" && !creating)) {
            list = name == "--allow" ? &o->allow : &o->deny;
            std::string bad;
            if (value && !AddRights(*value, list, &bad))
                return command + ": unknown right \"" + bad + "\" (see --help for the words)";
            continue;
        }
        if (name == "--password") {
            return command +
                   ": a password is not taken on the command line; use --password-from-env VAR";
        }
        if (name != "--name" && name != "--password-from-env")
            return command + ": unknown option " + name;
        if (!value) {
            if (i + 1 >= rest.size()) return command + ": " + name + " needs a value";
            value = rest[++i];
        }
        if (name == "--name") {
            o->accountName = *value;
            continue;
        }
        const char* password = environment ? environment(value->c_str()) : nullptr;
        if (!password) return command + ": the environment variable " + *value + " is not set";
        o->accountPassword = std::string(password);
    }
    return {};
}
