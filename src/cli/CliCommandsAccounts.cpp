// The account commands of the terminal client and the administrator's broadcast.

#include "cli/CliCommands.h"

#include "cli/CliPrinter.h"
#include "engine/AccessBits.h"
#include "engine/AccountMessages.h"
#include "engine/HLMessages.h"

namespace {

void PrintAccount(CliPrinter& printer, const hl::AccountEntry& account, bool detailed)
{
    printer.Account(account.login, account.name, account.hasPassword, account.access, detailed);
}

}  // namespace

int CliCommands::Accounts(CliSession& session, CliPrinter& printer)
{
    const auto list = Request(session, kit::Message(MSG_ACCOUNT_LIST), MSG_ACCOUNT_LIST_RECEIVED);
    const auto* accounts = list ? list->Body<hl::AccountList>() : nullptr;
    if (accounts == nullptr) return m_requestExit;
    for (const hl::AccountEntry& account : accounts->accounts)
        PrintAccount(printer, account, false);
    return 0;
}

std::optional<hl::AccountEntry> CliCommands::ReadAccount(CliSession& session)
{
    const auto reply =
        Request(session, kit::Message::Of(MSG_ACCOUNT_GET, hl::AccountGet{m_options.account}),
                MSG_ACCOUNT_RECEIVED);
    const auto* read = reply ? reply->Body<hl::AccountRead>() : nullptr;
    if (read == nullptr) return std::nullopt;
    return read->account;
}

int CliCommands::Account(CliSession& session, CliPrinter& printer)
{
    const auto account = ReadAccount(session);
    if (!account) return m_requestExit;
    PrintAccount(printer, *account, true);
    return 0;
}

int CliCommands::EditAccount(CliSession& session)
{
    const bool creating = m_options.command == CliOptions::Command::AccountNew;
    AccessBits access;
    std::string name = m_options.accountName.value_or(m_options.account);
    if (!creating) {
        // What is not asked to change stays as the server has it.
        const auto account = ReadAccount(session);
        if (!account) return m_requestExit;
        access = AccessBits(account->access);
        if (!m_options.accountName) name = account->name;
    }
    for (const int bit : m_options.allow) access = access.With(AccessBits::Bit(bit), true);
    for (const int bit : m_options.deny) access = access.With(AccessBits::Bit(bit), false);
    if (creating) {
        return PostAndConfirm(
            session, kit::Message::Of(MSG_ACCOUNT_NEW,
                                      hl::AccountNew{m_options.account, name, access.Word(),
                                                     m_options.accountPassword.value_or("")}));
    }
    return PostAndConfirm(
        session,
        kit::Message::Of(MSG_ACCOUNT_SET, hl::AccountSet{m_options.account, name, access.Word(),
                                                         m_options.accountPassword}));
}
