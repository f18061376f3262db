// The help, the manual page and the bash completion name the same options and commands as the
// table the parser reads; a name added to one of them by hand shows up here.

#include "cli/CliArguments.h"
#include "cli/CliDocs.h"
#include "cli/CliTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

// Every exit status the program can end with is explained in the help, the manual page and the
// README, each from the same table.
TEST(CliDocsTest, TheExitStatusesAreDocumentedEverywhere)
{
    const std::string help = CliArguments::HelpText();
    const std::string page = ReadFile(kDocs + "kobaltrine-cli.1");
    const size_t section = page.find(".SH EXIT STATUS");
    ASSERT_NE(section, std::string::npos);
    const std::string statuses = page.substr(section, page.find(".SH", section + 1) - section);
    const std::string readme = ReadFile(std::string(KOB_TEST_SOURCE_DIR) + "/README.md");
    std::set<int> codes;
    for (const CliTable::ExitStatus& status : CliTable::kExitStatuses) {
        const std::string code = std::to_string(status.code);
        SCOPED_TRACE(code);
        EXPECT_TRUE(codes.insert(status.code).second) << "twice in the table";
        EXPECT_NE(help.find("\n  " + code + std::string(22 - 2 - code.size(), ' ') +
                            std::string(status.help).substr(0, 10)),
                  std::string::npos);
        EXPECT_NE(statuses.find(".TP\n\\fB" + code + "\\fR\n"), std::string::npos) << statuses;
        EXPECT_TRUE(
            std::regex_search(readme, std::regex("\\| ([0-9]+, )*" + code + "(, [0-9]+)* \\|")));
    }
    for (const CliTable::Exit exit :
         {CliTable::Exit::Failed, CliTable::Exit::Usage, CliTable::Exit::Connect,
          CliTable::Exit::Certificate, CliTable::Exit::Login, CliTable::Exit::Refused,
          CliTable::Exit::Timeout, CliTable::Exit::Lost, CliTable::Exit::Transfer})
        EXPECT_TRUE(codes.contains(int(exit))) << int(exit);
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

// The completion, run by bash as a user's Tab runs it: what it offers after each line.
TEST(CliDocsTest, TheCompletionOffersTheWordsThatFitWhereTheCursorIs)
{
    const std::string library = "/usr/share/bash-completion/bash_completion";
    if (!std::filesystem::exists(library)) GTEST_SKIP() << "no " << library;
    struct Case {
        std::string line;  // the words typed, the last one being completed
        std::string offered;
    };
    const Case cases[] = {
        {"kobaltrine-cli --js", "--json"},
        {"kobaltrine-cli -q tra", "tracker"},
        {"kobaltrine-cli host.org --json us", "users"},
        // Options after HOST, and after the command, are no command or argument.
        {"kobaltrine-cli host.org users --qu", "--queue-timeout --quiet"},
        {"kobaltrine-cli host.org --timeout 5 account-new bob --allow send-chat news-d",
         "news-delete-article news-delete-category news-delete-folder"},
        {"kobaltrine-cli host.org account-set bob --d", "--deny"},
        {"kobaltrine-cli host.org get -r", "-r"},
        {"kobaltrine-cli host.org --encoding Mac", "MacRoman"},
        {"kobaltrine-cli tracker --ti", "--timeout"},
        // After "--" a word is no option.
        {"kobaltrine-cli host.org chat -- --js", ""},
    };
    std::string script = "source " + library + "\nsource " + kDocs + "kobaltrine-cli.bash\n" +
                         "t() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));"
                         " COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}; COMPREPLY=();"
                         " _kobaltrine_cli; echo \"${COMPREPLY[*]}\"; }\n";
    for (const Case& c : cases) script += "t " + c.line + "\n";
    const std::string file = ::testing::TempDir() + "kob-completion-test.sh";
    {
        std::ofstream out(file);
        out << script;
    }
    FILE* bash = popen(("bash --norc --noprofile " + file + " 2>&1").c_str(), "r");
    ASSERT_NE(bash, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, bash)) output.append(buffer, n);
    EXPECT_EQ(pclose(bash), 0) << output;
    const std::vector<std::string> lines = Lines(output);
    ASSERT_EQ(lines.size(), std::size(cases)) << output;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Compared as sets: the order is compgen's.
        const std::vector<std::string> got = Words(lines[i]), want = Words(cases[i].offered);
        EXPECT_EQ(Names(got.begin(), got.end()), Names(want.begin(), want.end())) << cases[i].line;
    }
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
