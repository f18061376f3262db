#pragma once

#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "engine/AccountMessages.h"
#include "engine/NewsMessages.h"
#include "transfer/TransferManager.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class CliPrinter;
class HPrefs;

// Runs the one command of a command line: reads the settings, connects, logs in, does the
// command, disconnects, and gives the exit status (CliTable::Exit: 0 done, otherwise what kind
// of failure it was, with the reason on the error stream).
class CliCommands {
public:
    CliCommands(const CliOptions& options, std::ostream& out, std::ostream& err);

    int Run();

private:
    int RunCommand(CliSession& session, CliPrinter& printer);
    // False, said on the error stream, when a remote path cannot be sent as it is.
    bool RemotePathsSendable();
    // limit 0: the listen time the command line gave.
    int Listen(CliSession& session, CliPrinter& printer, std::chrono::milliseconds limit = {});
    // listen --reconnect (CliReconnect.cpp): connects, logs in and listens until the listen
    // time is over, connecting again after a loss that was not a kick, ban or refused login.
    int ListenReconnecting(HPrefs& prefs, CliPrinter& printer, const std::string& nick);
    int Whois(CliSession& session, CliPrinter& printer);
    int ChatCreate(CliSession& session, CliPrinter& printer);
    // Files and news (CliCommandsFiles.cpp).
    int List(CliSession& session, CliPrinter& printer);
    int FileInfo(CliSession& session, CliPrinter& printer);
    int MakeFolder(CliSession& session);
    int Move(CliSession& session);
    int News(CliSession& session, CliPrinter& printer);
    int NewsFolders(CliSession& session, CliPrinter& printer);
    int Articles(CliSession& session, CliPrinter& printer);
    int Article(CliSession& session, CliPrinter& printer);
    int PostArticle(CliSession& session);
    // Accounts (CliCommandsAccounts.cpp).
    int Accounts(CliSession& session, CliPrinter& printer);
    int Account(CliSession& session, CliPrinter& printer);
    // account-set (read, change, write back) and account-new.
    int EditAccount(CliSession& session);
    std::optional<hl::AccountEntry> ReadAccount(CliSession& session);
    // Trackers (CliCommandsTracker.cpp): needs no server.
    int Tracker(const HPrefs& prefs);
    // Transfers (CliCommandsTransfer.cpp).
    int Download(CliSession& session, CliPrinter& printer);
    // get -r (CliCommandsFolders.cpp).
    int DownloadFolder(CliSession& session, CliPrinter& printer);
    int Upload(CliSession& session, CliPrinter& printer);
    int UploadFolder(CliSession& session, CliPrinter& printer);
    // cat: a text file fetched into memory with the preview option and printed.
    int Cat(CliSession& session, CliPrinter& printer);
    // What every transfer takes from the command line.
    hl::TransferJobOptions JobOptions() const;
    // Hands the grant to a transfer manager, waits out the server's queue, shows the job's
    // progress and reports its end.
    int RunTransfer(CliSession& session, CliPrinter& printer, const kit::Message& grant,
                    const std::string& shownName, const hl::TransferJobOptions& options);
    // Posts a request and waits for its event (the first one of that code); nullopt after a
    // failure, which has been reported, its exit status in m_requestExit.
    // True when the parent folder lists the last level as a folder. A file found there has
    // its listed size put in `listedSize`.
    bool NamesAFolder(CliSession& session, const std::vector<std::string>& levels,
                      std::optional<uint64_t>* listedSize = nullptr,
                      std::string* listedType = nullptr);
    std::optional<kit::Message> Request(CliSession& session, kit::Message request, uint32_t answer);
    // The news path in the engine's form: levels in the wire encoding, joined by "/".
    hl::NewsPath NewsPath(const std::string& path) const;
    // Posts a command that the server answers with nothing to show, and waits for exactly that
    // answer (or, for the kinds servers answer only on failure, for its writing).
    int PostAndConfirm(CliSession& session, kit::Message command);
    // 0 for Ok; otherwise says why on the error stream and gives the failure's exit status.
    int Report(CliSession::Status status, const CliSession& session);
    void Complain(const std::string& text);
    // What is neither a result nor an error (a queue place, a tracker's note): left out by -q.
    void Note(const std::string& text);
    // -v: one step of the protocol.
    void Step(const std::string& text);
    // The session of this run, its steps told with -v.
    void Watch(CliSession& session);

    const CliOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    int32_t m_encoding = 0;     // the stored "encoding" in force for this run
    bool m_sentAway = false;    // listen: the server said the user was kicked or banned
    uint16_t m_icon = 0;        // the icon this run logs in with
    HPrefs* m_prefs = nullptr;  // the run's private settings, for the transfer jobs
    int m_requestExit = 1;      // what the last failed Request means for the exit status
};
