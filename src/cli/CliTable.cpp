/*
 * Finds options and commands by exact name, returning pointers into the constant tables.
 */
#include "cli/CliTable.h"

using namespace CliTable;

const Option* CliTable::FindOption(std::string_view name)
{
    // Alias may be null, and building a string_view from null is undefined, hence the check first.
    for (const Option& option : kOptions) {
        if (name == option.name || (option.alias && name == option.alias)) return &option;
    }
    return nullptr;
}

const Command* CliTable::FindCommand(std::string_view name)
{
    for (const Command& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}
