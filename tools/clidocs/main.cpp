// Writes the terminal client's manual page or bash completion from their template and the
// client's table of options and commands, at build time.
//   kob_cli_docs man TEMPLATE OUTPUT VERSION
//   kob_cli_docs completion TEMPLATE OUTPUT

#include "cli/CliDocs.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (!((kind == "man" && argc == 5) || (kind == "completion" && argc == 4))) {
        std::cerr << "usage: kob_cli_docs man TEMPLATE OUTPUT VERSION\n"
                     "       kob_cli_docs completion TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "kob_cli_docs: cannot read " << argv[2] << "\n";
        return 1;
    }
    const std::string out =
        kind == "man" ? CliDocs::ManPage(text.str(), argv[4]) : CliDocs::Completion(text.str());
    if (out.empty()) {
        std::cerr << "kob_cli_docs: " << argv[2] << " lacks a marker for the generated lines\n";
        return 1;
    }
    // Written aside and renamed, so that a failed run leaves no half file to install.
    const std::string part = std::string(argv[3]) + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file << out;
        if (!file.flush()) {
            std::cerr << "kob_cli_docs: cannot write " << part << "\n";
            return 1;
        }
    }
    if (std::rename(part.c_str(), argv[3]) != 0) {
        std::cerr << "kob_cli_docs: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
