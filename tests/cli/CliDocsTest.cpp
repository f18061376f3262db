// The help, the manual page and the bash completion name the same options and commands as the
// table the parser reads; a name added to one of them by hand shows up here.

#include "cli/CliArguments.h"
#include "cli/CliDocs.h"
#include "cli/CliTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Names = std::set<std::string>;

struct Named {
    Names options;
    Names commands;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(in.good()) << path;
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Entries sit at column 2: an option's head runs to the first double space, a command is the
// first word.
Named FromHelp(const std::string& help)
{
    Named named;
    enum { Before, Options, Commands, After } part = Before;
    for (const std::string& line : Lines(help)) {
        if (line.starts_with("Options")) {
            part = Options;
        } else if (line == "Commands:") {
            part = Commands;
        } else if (line.starts_with("Quote a TEXT")) {
            part = After;
        }
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
        if (part == Options) {
            for (std::string word : Words(line.substr(2, line.find("  ", 2) - 2))) {
                if (word.ends_with(',')) word.pop_back();
                if (word.starts_with("--")) named.options.insert(word);
            }
        } else if (part == Commands) {
            named.commands.insert(Words(line)[0]);
        }
    }
    return named;
}

std::string Unroff(std::string line)
{
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(^\.(B|I|BI|BR|IR|RB)\s+)"), "");
    return std::regex_replace(line, std::regex("\""), "");
}

// Every entry is a tagged paragraph: the line after .TP names it.
Named FromManPage(const std::string& page)
{
    Named named;
    enum { Other, Options, Commands } part = Other;
    bool tagged = false;
    for (const std::string& line : Lines(page)) {
        if (line.starts_with(".SH")) {
            part = line == ".SH OPTIONS" ? Options : line == ".SH COMMANDS" ? Commands : Other;
            continue;
        }
        if (line == ".TP") {
            tagged = true;
            continue;
        }
        if (!tagged) continue;
        tagged = false;
        const std::vector<std::string> words = Words(Unroff(line));
        if (words.empty()) continue;
        if (part == Options) {
            for (std::string word : words) {
                if (word.ends_with(',')) word.pop_back();
                if (word.starts_with("--")) named.options.insert(word);
            }
        } else if (part == Commands) {
            named.commands.insert(words[0]);
        }
    }
    return named;
}

Named FromCompletion(const std::string& script)
{
    Named named;
    auto list = [&](const char* variable) {
        std::smatch match;
        const std::regex pattern(std::string("local ") + variable + "=\"([^\"]*)\"");
        EXPECT_TRUE(std::regex_search(script, match, pattern)) << variable;
        return Words(match.size() > 1 ? match[1].str() : std::string());
    };
    for (const std::string& word : list("options")) named.options.insert(word);
    for (const std::string& word : list("commands")) named.commands.insert(word);
    for (const std::string& word : list("host_words")) named.commands.insert(word);
    return named;
}

Named FromTable()
{
    Named named;
    for (const CliTable::Option& option : CliTable::kOptions) named.options.insert(option.name);
    for (const CliTable::Command& command : CliTable::kCommands)
        named.commands.insert(command.name);
    return named;
}

void ExpectSame(const Named& named, const Named& table, const char* what)
{
    EXPECT_EQ(named.options, table.options) << what;
    EXPECT_EQ(named.commands, table.commands) << what;
}

const std::string kDocs = std::string(KOB_TEST_BUILD_DIR) + "/cli-docs/";
const std::string kTemplates = std::string(KOB_TEST_SOURCE_DIR) + "/resources/";

TEST(CliDocsTest, HelpManualPageAndCompletionNameWhatTheTableHolds)
{
    const Named table = FromTable();
    ASSERT_GT(table.options.size(), 10u);
    ASSERT_GT(table.commands.size(), 25u);
    ExpectSame(FromHelp(CliArguments::HelpText()), table, "help");
    // The files the build wrote, which are the ones installed and packaged.
    ExpectSame(FromManPage(ReadFile(kDocs + "kobaltrine-cli.1")), table, "manual page");
    ExpectSame(FromCompletion(ReadFile(kDocs + "kobaltrine-cli.bash")), table, "completion");
}

TEST(CliDocsTest, InstalledFilesAreWhatTheTemplatesAndTheTableGive)
{
    EXPECT_EQ(ReadFile(kDocs + "kobaltrine-cli.1"),
              CliDocs::ManPage(ReadFile(kTemplates + "man/kobaltrine-cli.1.in"), KOB_VERSION));
    EXPECT_EQ(ReadFile(kDocs + "kobaltrine-cli.bash"),
              CliDocs::Completion(ReadFile(kTemplates + "completion/kobaltrine-cli.bash.in")));
}

TEST(CliDocsTest, AnEntryWrittenIntoATemplateByHandIsCaught)
{
    const Named table = FromTable();
    std::string manTemplate = ReadFile(kTemplates + "man/kobaltrine-cli.1.in");
    manTemplate.replace(manTemplate.find(".SH COMMANDS\n"), 0,
                        ".TP\n.B \\-\\-frobnicate\nFrobnicate.\n");
    EXPECT_NE(FromManPage(CliDocs::ManPage(manTemplate, "1")).options, table.options);

    std::string script = ReadFile(kTemplates + "completion/kobaltrine-cli.bash.in");
    script.replace(script.find("%COMMANDS%"), 0, "frobnicate ");
    EXPECT_NE(FromCompletion(CliDocs::Completion(script)).commands, table.commands);

    // A template that lost its markers is refused rather than written without entries.
    EXPECT_EQ(CliDocs::ManPage(".TH X 1\n", "1"), "");
    EXPECT_EQ(CliDocs::Completion("complete -F f kobaltrine-cli\n"), "");
}

// The parser reads the same rows: every option is known with its kind, and every command tells
// its own synopsis when given one argument too many.
TEST(CliDocsTest, TheParserReadsTheTable)
{
    const auto parse = [](std::vector<std::string> args) {
        return CliArguments::Parse(args, [](const char*) -> const char* { return nullptr; });
    };
    for (const CliTable::Option& option : CliTable::kOptions) {
        SCOPED_TRACE(option.name);
        if (option.id == CliTable::OptionId::Help || option.id == CliTable::OptionId::Version)
            continue;
        const auto result =
            parse({option.takesValue ? std::string(option.name) : std::string(option.name) + "=x"});
        EXPECT_EQ(result.outcome, CliArguments::Outcome::BadUsage);
        EXPECT_EQ(result.error, std::string(option.name) +
                                    (option.takesValue ? " needs a value" : " takes no value"));
    }
    for (const CliTable::Command& command : CliTable::kCommands) {
        if (command.maxArgs > 8) continue;  // the account edits read their own options
        SCOPED_TRACE(command.name);
        std::vector<std::string> args;
        if (command.section != CliTable::Section::Trackers) args.push_back("example.org");
        args.push_back(command.name);
        args.resize(args.size() + command.maxArgs + 1, "1");
        const auto result = parse(args);
        EXPECT_EQ(result.outcome, CliArguments::Outcome::BadUsage);
        EXPECT_EQ(result.error, std::string("usage: ") + command.synopsis);
    }
}

}  // namespace
