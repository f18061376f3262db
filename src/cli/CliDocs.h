#pragma once

#include <string>
#include <string_view>

// The help, the manual page and the bash completion, all written from CliTable. The manual page
// and the completion fill a hand-written template: its prose stays as it is, and the lines that
// name options and commands come from the table only.
namespace CliDocs {

std::string Help();

// The template's ".\" %OPTIONS%", ".\" %COMMANDS%" and ".\" %EXIT_STATUS%" lines become the
// page's entries and @PROJECT_VERSION@ the version. Empty when a marker is missing.
std::string ManPage(std::string_view manTemplate, std::string_view version);

// %OPTIONS%, %VALUE_OPTIONS% and %FLAG_OPTIONS% (case patterns, aliases too), %HOST_WORDS%,
// %COMMANDS%, %ENCODINGS%, %RIGHTS% and the %COMMAND_WORDS% line (a case per command with words
// of its own) become the table's words. Empty when a marker is missing.
std::string Completion(std::string_view completionTemplate);

}  // namespace CliDocs
