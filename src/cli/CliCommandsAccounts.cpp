// The account commands of the terminal client and the administrator's broadcast.

#include "cli/CliCommands.h"

#include "cli/CliPrinter.h"
#include "engine/AccessBits.h"
#include "engine/HLMessages.h"

namespace {

// The account event's index-th entry as the printer takes it.
void PrintAccount(CliPrinter& printer, const kit::Message& m, size_t index, bool detailed)
{
    printer.Account(m.GetString("login", {}, index), m.GetString("name", {}, index),
                    m.GetBool("has_password", false, index),
                    uint64_t(m.GetInt64("access", 0, index)), detailed);
}

}  // namespace

int CliCommands::Accounts(CliSession& session, CliPrinter& printer)
{
    const auto list = Request(session, kit::Message(MSG_ACCOUNT_LIST), MSG_ACCOUNT_LIST_RECEIVED);
    if (!list) return 1;
    for (size_t i = 0; i < list->CountValues("login"); ++i) PrintAccount(printer, *list, i, false);
    return 0;
}

std::optional<kit::Message> CliCommands::ReadAccount(CliSession& session)
{
    kit::Message read(MSG_ACCOUNT_GET);
    read.AddString("login", m_options.account);
    return Request(session, std::move(read), MSG_ACCOUNT_RECEIVED);
}

int CliCommands::Account(CliSession& session, CliPrinter& printer)
{
    const auto account = ReadAccount(session);
    if (!account) return 1;
    PrintAccount(printer, *account, 0, true);
    return 0;
}

int CliCommands::EditAccount(CliSession& session)
{
    const bool creating = m_options.command == CliOptions::Command::AccountNew;
    kit::Message edit(creating ? MSG_ACCOUNT_NEW : MSG_ACCOUNT_SET);
    AccessBits access;
    std::string name = m_options.accountName.value_or(m_options.account);
    if (!creating) {
        // What is not asked to change stays as the server has it.
        const auto account = ReadAccount(session);
        if (!account) return 1;
        access = AccessBits(uint64_t(account->GetInt64("access")));
        if (!m_options.accountName) name = account->GetString("name");
    }
    for (const int bit : m_options.allow) access = access.With(AccessBits::Bit(bit), true);
    for (const int bit : m_options.deny) access = access.With(AccessBits::Bit(bit), false);
    edit.AddString("login", m_options.account);
    edit.AddString("name", name);
    edit.AddInt64("access", int64_t(access.Word()));
    if (m_options.accountPassword) edit.AddString("password", *m_options.accountPassword);
    return PostAndConfirm(session, std::move(edit));
}
