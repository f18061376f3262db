/*
 * Turns the client's tables of options, commands, sections and exit statuses into three texts: the
 * terminal help, the man page and the shell completion script. Help lays its entries out in
 * columns and adds fixed prose, while ManPage and Completion put generated parts into a template
 * in place of markers. Because the tables are shared, a new option or command shows up in each of
 * the three without a change here. The helpers for the man page escape plain text for roff, so
 * text must pass through them exactly once. ManPage and Completion return an empty string when a
 * required marker is not in the template.
 */
#include "cli/CliDocs.h"

#include "cli/CliArguments.h"
#include "cli/CliTable.h"
#include "engine/AccessRights.h"
#include "store/TextUtils.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

using namespace CliTable;

// Help texts start after this many characters, and heads and word lists wrap at kWidth. The help
// lines themselves are not wrapped: their breaks are set in the tables.
constexpr size_t kTextColumn = 22;
constexpr size_t kWidth = 80;

// A word onto a list, after a separator unless it is the first.
void Append(std::string* list, std::string_view separator, std::string_view word)
{
    if (!list->empty()) list->append(separator);
    list->append(word);
}

// Splits at line breaks and gives at least one line, also for empty text; HelpEntry relies on that
// when it takes lines[0]. A break at the end counts: "a\n" gives "a" and an empty line.
std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// With alias "-x", name "--name" and placeholder "N" this gives "-x, --name N"; alias and
// placeholder may be null.
std::string OptionHead(const Option& option)
{
    std::string head = option.alias ? std::string(option.alias) + ", " + option.name : option.name;
    if (option.placeholder) head += std::string(" ") + option.placeholder;
    return head;
}

// One entry of the help: the head at column 2, wrapped under its first word when too long, and
// the text from the text column on, on the head's line when it leaves room.
std::string HelpEntry(std::string_view head, std::string_view help)
{
    // Where continuation lines of a long head start. For "get PATH" the space is at 3, so they are
    // indented by 6, which is just behind "  get ". A head of one word gives 2.
    const size_t space = head.find(' ');
    const size_t hang = 2 + (space == std::string_view::npos ? 0 : space + 1);
    std::string text;
    std::string line = "  ";
    size_t start = 0;
    while (start < head.size()) {
        const size_t end = std::min(head.find(' ', start), head.size());
        const std::string_view word = head.substr(start, end - start);
        // The first word is never wrapped, which would leave a blank line before it. A single word
        // wider than the line is not split and may stick out.
        if (start > 0 && line.size() + 1 + word.size() > kWidth) {
            text += line + "\n";
            line = std::string(hang, ' ');
        } else if (start > 0) {
            line += ' ';
        }
        line += word;
        start = end + 1;
    }
    const std::vector<std::string> lines = Lines(help);
    // A line of 21 characters still gets one space before the text; at 22 nothing would part them,
    // so the text moves to the next line.
    if (line.size() < kTextColumn) {
        text += line + std::string(kTextColumn - line.size(), ' ') + lines[0] + "\n";
    } else {
        text += line + "\n" + std::string(kTextColumn, ' ') + lines[0] + "\n";
    }
    for (size_t i = 1; i < lines.size(); ++i)
        text += std::string(kTextColumn, ' ') + lines[i] + "\n";
    return text;
}

std::string HelpEncodings()
{
    std::string text;
    std::string line;
    for (const EncodingMenuEntry& entry : TextUtils::EncodingMenu()) {
        const std::string word = std::string(entry.label) + ",";
        // Counts the indent, the line so far, a space and the new word with its comma. The
        // empty-line test keeps an overlong word from producing a blank line.
        if (!line.empty() && kTextColumn + line.size() + 1 + word.size() > kWidth) {
            text += std::string(kTextColumn, ' ') + line + "\n";
            line.clear();
        }
        Append(&line, " ", word);
    }
    // Drops the comma after the last label. The line cannot be empty here as long as the menu has
    // an entry, because each wrap is followed by adding a word.
    line.pop_back();
    return text + std::string(kTextColumn, ' ') + line + "\n";
}

// Every right's word, grouped and wrapped under the text column.
std::string HelpRights()
{
    std::string text;
    for (const AccessRights::Group group : AccessRights::Groups()) {
        std::string line = std::string(kTextColumn, ' ') + AccessRights::GroupName(group) + ":";
        for (const AccessRights::Right& right : AccessRights::All()) {
            if (right.group != group) continue;
            // Key lists that wrap go on two columns further in than the group's name, so that a
            // new group stands out.
            if (line.size() + 1 + std::strlen(right.key) > kWidth) {
                text += line + "\n";
                line = std::string(kTextColumn + 2, ' ');
            }
            line += std::string(" ") + right.key;
        }
        text += line + "\n";
    }
    return text;
}

std::string HelpAppendix(Appendix appendix)
{
    switch (appendix) {
        case Appendix::None:
            return {};
        case Appendix::Encodings:
            return HelpEncodings();
        case Appendix::Rights:
            return HelpRights();
    }
    // Reached only for a value outside the enumeration; the switch has no default, so a compiler
    // can warn about a new kind left out.
    return {};
}

// Text as roff shows it literally: backslashes and hyphens escaped.
std::string Roff(std::string_view text)
{
    // Built into a new string, character by character, so that an added backslash is not escaped
    // again: "-r" becomes "\-r".
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// A paragraph in lines of about 90 columns; a line that would begin with a control character is
// guarded, so that "... 60 s" is not read as a request.
std::string RoffParagraph(std::string_view text)
{
    std::string out;
    std::string line;
    auto flush = [&] {
        if (line.empty()) return;
        // "\&" prints nothing but takes the first place in the line, where roff looks for a dot or
        // an apostrophe as the start of a request.
        if (line[0] == '.' || line[0] == '\'') line.insert(0, "\\&");
        out += line + "\n";
        line.clear();
    };
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        // Escaped before it is measured, so the 90 columns count the source line, not the printed
        // one. Text that already holds roff escapes must not come here, or they would be printed
        // literally.
        const std::string word = Roff(text.substr(start, end - start));
        if (!line.empty() && line.size() + 1 + word.size() > 90) flush();
        if (!line.empty()) line += ' ';
        line += word;
        start = end + 1;
    }
    flush();
    return out;
}

// The help's lines as one sentence: capitalised unless it starts with the commands it is
// about ("put: ...", "get, put: ..."), with a full stop.
std::string Sentence(std::string_view help)
{
    std::string text;
    for (const std::string& line : Lines(help)) Append(&text, " ", line);
    // Without a space the position is npos, and substr then takes the whole text as the first
    // word.
    const size_t space = text.find(' ');
    const std::string_view first = std::string_view(text).substr(0, space);
    if (!first.ends_with(':') && !first.ends_with(',') && !text.empty())
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    // "show the users" becomes "Show the users."; a text that ends in a colon or a full stop is
    // left as it ends.
    if (!text.empty() && text.back() != '.' && text.back() != ':') text += '.';
    return text;
}

// A synopsis with the command and options in bold and what the user fills in in italics.
std::string RoffSynopsis(std::string_view synopsis)
{
    // Spaces and brackets are copied plain, and each word between them gets its own font: "get
    // [-r] PATH" becomes "\fBget\fR [\fB\-r\fR] \fIPATH\fR".
    std::string out;
    bool first = true;
    size_t i = 0;
    while (i < synopsis.size()) {
        const char c = synopsis[i];
        if (c == ' ' || c == '[' || c == ']') {
            out += c;
            ++i;
            continue;
        }
        // The search starts on a character that is no separator, so the word has at least one
        // character and the loop moves on.
        size_t end = synopsis.find_first_of(" []", i);
        if (end == std::string_view::npos) end = synopsis.size();
        const std::string_view word = synopsis.substr(i, end - i);
        // The first word is the command itself; after it only words with a leading hyphen are
        // typed as they stand.
        const bool bold = first || word.starts_with('-');
        out += (bold ? "\\fB" : "\\fI") + Roff(word) + "\\fR";
        first = false;
        i = end;
    }
    return out;
}

// One tagged paragraph of the man page. The head must already be roff, as it goes out unchanged;
// help, appendix and the further text are plain and are escaped here. The appendix gets its full
// stop added, while the further text must bring its own.
std::string ManEntry(const std::string& head, std::string_view help, std::string appendix = {},
                     const char* more = nullptr)
{
    std::string sentence = Sentence(help);
    if (!appendix.empty()) sentence += " " + appendix + ".";
    if (more) sentence += std::string(" ") + more;
    return ".TP\n" + head + "\n" + RoffParagraph(sentence);
}

// The labels in one line, unlike HelpEncodings; RoffParagraph wraps them later together with the
// option's help.
std::string EncodingList()
{
    std::string labels;
    for (const EncodingMenuEntry& entry : TextUtils::EncodingMenu()) {
        if (!labels.empty()) labels += ", ";
        labels += entry.label;
    }
    return labels;
}

std::string ManOptions()
{
    std::string out;
    for (const Option& option : kOptions) {
        std::string head;
        if (option.alias) head = "\\fB" + Roff(option.alias) + "\\fR, ";
        head += "\\fB" + Roff(option.name) + "\\fR";
        if (option.placeholder) head += " \\fI" + Roff(option.placeholder) + "\\fR";
        // Only the encodings are attached to an option here. The rights are written out by
        // ManCommands under their section.
        out += ManEntry(head, option.help,
                        option.appendix == Appendix::Encodings ? EncodingList() : std::string(),
                        option.manMore);
    }
    return out;
}

std::string ManCommands()
{
    // Left-aligned, so that a long synopsis is not stretched across the line.
    std::string out = ".ad l\n";
    for (const SectionInfo& section : kSections) {
        out += ".SS " + Roff(section.manTitle) + "\n";
        // The help's parenthesis under a heading says what the section's words mean.
        const std::string_view title = section.title;
        if (const size_t open = title.find(" ("); open != std::string_view::npos) {
            // Takes what stands between the parentheses. In "Foo (bar baz)" the match is at 3 and
            // the length 13, so 7 characters from 5 on are taken: "bar baz". The closing
            // parenthesis must be the title's last character.
            out += RoffParagraph(Sentence(title.substr(open + 2, title.size() - open - 3)));
        }
        for (const Command& command : kCommands) {
            if (command.section != section.id) continue;
            // A command with a recursive form gets two entries, the plain form here and the other
            // below. The full synopsis serves only where no plain form is set.
            out += ManEntry(RoffSynopsis(command.plainForm ? command.plainForm : command.synopsis),
                            command.help);
            if (command.recursiveForm) {
                out += ManEntry(RoffSynopsis(command.recursiveForm), command.recursiveHelp);
            }
        }
        if (section.footer) {
            std::string footer = Sentence(section.footer);
            out += ".PP\n" + RoffParagraph(footer);
        }
        // One paragraph for each group of rights, the group's name in italics before its words.
        // The name is escaped here, while the words are escaped by RoffParagraph.
        if (section.appendix == Appendix::Rights) {
            for (const AccessRights::Group group : AccessRights::Groups()) {
                std::string words;
                for (const AccessRights::Right& right : AccessRights::All()) {
                    if (right.group != group) continue;
                    Append(&words, ", ", right.key);
                }
                out += ".PP\n\\fI" + Roff(AccessRights::GroupName(group)) + ":\\fR\n" +
                       RoffParagraph(words);
            }
        }
    }
    // Turns justified text back on for what follows in the template.
    return out + ".ad b\n";
}

std::string ManExitStatuses()
{
    std::string out;
    for (const ExitStatus& status : kExitStatuses)
        out += ManEntry("\\fB" + std::to_string(status.code) + "\\fR", status.help);
    return out;
}

// Replaces the first occurrence only and tells whether there was one; without a match the text is
// unchanged. Callers use the result to find a template without its marker, or loop on it to
// replace each occurrence.
bool Replace(std::string* text, std::string_view marker, std::string_view with)
{
    const size_t at = text->find(marker);
    if (at == std::string::npos) return false;
    text->replace(at, marker.size(), with);
    return true;
}

}  // namespace

// Follows the order in which a user needs things: usage, options, commands by section, exit
// statuses, examples. An appendix comes directly after the option or section that it belongs to.
std::string CliDocs::Help()
{
    std::string text = CliArguments::UsageLine() + "\n";
    text +=
        "\n"
        "A terminal client for Hotline servers: logs in, runs one command, and disconnects.\n"
        "\n"
        "HOST is a name or an address; PORT defaults to 5500. An IPv6 address with a port\n"
        "goes in brackets ([::1]:5500). A hotline://[login[:password]@]host[:port] address\n"
        "is taken too; hotlines:// is the same over TLS (port 5600 unless one is named).\n"
        "\n"
        "Options (before HOST, or after it as whole words up to a \"--\"):\n";
    for (const Option& option : kOptions) {
        text += HelpEntry(OptionHead(option), option.help) + HelpAppendix(option.appendix);
    }
    for (const SectionInfo& section : kSections) {
        text += std::string("\n") + section.title + ":\n";
        for (const Command& command : kCommands) {
            if (command.section != section.id) continue;
            // The same choice of forms as in ManCommands, so the help and the man page show the
            // same entries.
            text +=
                HelpEntry(command.plainForm ? command.plainForm : command.synopsis, command.help);
            if (command.recursiveForm)
                text += HelpEntry(command.recursiveForm, command.recursiveHelp);
        }
        if (section.footer) {
            for (const std::string& line : Lines(section.footer))
                text += std::string(kTextColumn, ' ') + line + "\n";
        }
        text += HelpAppendix(section.appendix);
    }
    text +=
        "\n"
        "Quote a TEXT of several words. Text goes to the server in the chosen encoding with\n"
        "its line breaks as the server expects them, and comes back as UTF-8.\n"
        "\n"
        "Settings are read from the settings file of the desktop program\n"
        "($XDG_CONFIG_HOME/kobaltrine/Kobaltrine-Prefs, default ~/.config/kobaltrine/);\n"
        "the options above apply to this run only, and the file is never written.\n"
        "\n"
        "Exit status (the reason of a failure goes to standard error; a signal ends any\n"
        "command within a second):\n";
    for (const ExitStatus& status : kExitStatuses)
        text += HelpEntry(std::to_string(status.code), status.help);
    text +=
        "\n"
        "Examples:\n"
        "  kobaltrine-cli hotline.example.org users\n"
        "  KOBALTRINE_PASSWORD=secret kobaltrine-cli --login admin example.org:5600 kick 12\n"
        "  kobaltrine-cli --nick Ada --json 127.0.0.1 listen 60\n"
        "  kobaltrine-cli -q example.org get Uploads/song.mp3 ~/Music || echo \"failed: $?\"\n";
    return text;
}

std::string CliDocs::ManPage(std::string_view manTemplate, std::string_view version)
{
    std::string page(manTemplate);
    // Each marker is a whole line that roff itself treats as a comment, and the line break is
    // replaced with it because the generated text ends in its own. A missing marker gives an empty
    // page instead of one without a section.
    if (!Replace(&page, ".\\\" %OPTIONS%\n", ManOptions()) ||
        !Replace(&page, ".\\\" %COMMANDS%\n", ManCommands()) ||
        !Replace(&page, ".\\\" %EXIT_STATUS%\n", ManExitStatuses()))
        return {};
    // The version may occur any number of times, also not at all. The search starts from the
    // beginning each time, so the version must not contain the marker itself.
    while (Replace(&page, "@PROJECT_VERSION@", version)) {
    }
    return page;
}

std::string CliDocs::Completion(std::string_view completionTemplate)
{
    std::string options, valueOptions, flagOptions, hostWords, commands;
    for (const Option& option : kOptions) {
        Append(&options, " ", option.name);
        // Options with and without a value go into separate shell patterns joined by " | ".
        // Aliases are added to these patterns, so they are recognised on the command line, but not
        // to the list of option names.
        std::string& pattern = option.takesValue ? valueOptions : flagOptions;
        Append(&pattern, " | ", option.name);
        if (option.alias) Append(&pattern, " | ", option.alias);
    }
    std::string commandWords;
    for (const CommandWords& own : kCommandWords) {
        // Each command becomes one branch of a shell case statement, indented by eight spaces,
        // that sets "own" to its words.
        commandWords += std::string("        ") + own.command + ") own=\"" + own.words + "\" ;;\n";
    }
    std::string rights;
    for (const AccessRights::Right& right : AccessRights::All()) Append(&rights, " ", right.key);
    // "all" is no right of the table but is offered along with them.
    Append(&rights, " ", "all");
    for (const Command& command : kCommands) {
        // Commands of the Trackers section go into the list for %HOST_WORDS% and the others into
        // that for %COMMANDS%, so a name is in one list only.
        std::string& list = command.section == Section::Trackers ? hostWords : commands;
        Append(&list, " ", command.name);
    }
    std::string encodings;
    for (const EncodingMenuEntry& entry : TextUtils::EncodingMenu())
        Append(&encodings, " ", entry.label);

    std::string script(completionTemplate);
    // The chain stops at the first missing marker, which is harmless because the script is then
    // thrown away. "%OPTIONS%" does not match inside "%FLAG_OPTIONS%", as its leading percent sign
    // is part of the search. The last marker takes its indent and line break with it, since the
    // generated branches bring their own.
    bool found =
        Replace(&script, "%OPTIONS%", options) && Replace(&script, "%HOST_WORDS%", hostWords) &&
        Replace(&script, "%COMMANDS%", commands) && Replace(&script, "%ENCODINGS%", encodings) &&
        Replace(&script, "%RIGHTS%", rights) && Replace(&script, "%FLAG_OPTIONS%", flagOptions) &&
        Replace(&script, "        %COMMAND_WORDS%\n", commandWords);
    // The value options are a case pattern in two places.
    if (!Replace(&script, "%VALUE_OPTIONS%", valueOptions)) found = false;
    // The check above makes sure of one occurrence, and this loop replaces the remaining ones.
    while (Replace(&script, "%VALUE_OPTIONS%", valueOptions)) {
    }
    return found ? script : std::string();
}
