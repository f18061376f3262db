// kobaltrine-cli: the terminal client. Reads the command line, then hands over to CliCommands.

#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/CliInterrupt.h"
#include "cli/CliPassword.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const CliArguments::Result parsed =
        CliArguments::Parse(args, [](const char* name) { return std::getenv(name); });
    switch (parsed.outcome) {
        case CliArguments::Outcome::Help:
            std::cout << CliArguments::HelpText();
            return std::cout ? 0 : 1;
        case CliArguments::Outcome::Version:
            std::cout << CliArguments::kProgramName << " " << KOB_VERSION_STRING << "\n";
            return std::cout ? 0 : 1;
        case CliArguments::Outcome::BadUsage:
            std::cerr << CliArguments::kProgramName << ": " << parsed.error << "\n"
                      << CliArguments::UsageLine() << "\n"
                      << "Try '" << CliArguments::kProgramName << " --help' for more.\n";
            return 2;
        case CliArguments::Outcome::Run:
            break;
    }
    CliOptions options = parsed.options;
    CliPassword::FillFromKeyring(options, std::cerr);
    CliInterrupt::Install();
    return CliCommands(options, std::cout, std::cerr).Run();
}
