// The transfer list's side of the connection: which server its rows belong to, and the
// connection a paused row needs before it can go on.
//
// A row resumed while its server is not the one logged in to: with no connection at all the
// program connects to it at once, as the user asked for the transfer and nothing is in the
// way; while connected elsewhere it asks first, since connecting ends that session (its chat
// and its transfers). Rows left waiting go on whenever their server is logged in to next.

#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "store/BookmarkFile.h"
#include "transfer/TransferList.h"
#include "transferui/HTaskWindow.h"

#include <QMessageBox>
#include <QPushButton>

#include <optional>
#include <utility>

namespace {

// The bookmark of that server and login, by name: it knows a password the keyring may not.
std::optional<std::pair<std::string, Bookmark>> BookmarkFor(const std::filesystem::path& folder,
                                                            const hl::TransferServer& server)
{
    for (const std::string& name : BookmarkFile::List(folder)) {
        Bookmark b;
        if (BookmarkFile::Load(folder / name, &b) == BookmarkFile::LoadStatus::Ok &&
            b.address == server.address && b.port == server.port && b.login == server.login)
            return std::make_pair(name, b);
    }
    return std::nullopt;
}

}  // namespace

hl::TransferServer HApp::CurrentTransferServer() const
{
    hl::TransferServer server{m_address, m_port, m_login, m_connection.IsTls(), {}};
    if (auto bookmark = BookmarkFor(m_bookmarkDir, server))
        server.name = bookmark->first;
    else
        server.name = ServerName();
    return server;
}

void HApp::TransferServerWanted(const kit::Message& message)
{
    if (m_quitting) return;
    const hl::TransferServer wanted{message.GetString("address"),
                                    uint16_t(message.GetInt32("port")), message.GetString("login"),
                                    message.GetBool("tls"), message.GetString("name")};
    if (!wanted.Known()) return;
    const bool same =
        m_address == wanted.address && m_port == wanted.port && m_login == wanted.login;
    const bool busy =
        m_connection.phase() != ConnectionState::Phase::Disconnected || ReconnectPending();
    // On its way there already: the rows go on at the login.
    if (same && busy) return;
    if (!busy) {
        ConnectForTransfers(wanted);
        return;
    }
    if (m_transferServerQuestion) return;  // one question at a time
    const QString there = QString::fromStdString(wanted.Shown());
    auto* box =
        new QMessageBox(QMessageBox::Question, HTaskWindow::tr("Resume Transfers"),
                        HTaskWindow::tr("Connect to %1 to resume its transfers?").arg(there),
                        QMessageBox::NoButton, m_taskWindow.get());
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(
        HTaskWindow::tr("This ends the connection to %1 and the transfers running there. "
                        "Otherwise they wait until you connect to %2.")
            .arg(QString::fromStdString(CurrentTransferServer().Shown()), there));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* connectButton =
        box->addButton(HTaskWindow::tr("Connect"), QMessageBox::AcceptRole);
    QPushButton* later = box->addButton(HTaskWindow::tr("Not Now"), QMessageBox::RejectRole);
    box->setDefaultButton(later);
    box->setEscapeButton(later);
    connect(box, &QMessageBox::buttonClicked, this,
            [this, connectButton, wanted](QAbstractButton* clicked) {
                if (clicked == connectButton && !m_quitting) ConnectForTransfers(wanted);
            });
    m_transferServerQuestion = box;
    box->open();
}

void HApp::ConnectForTransfers(const hl::TransferServer& server)
{
    Bookmark request;
    if (auto bookmark = BookmarkFor(m_bookmarkDir, server)) {
        request = bookmark->second;
    } else {
        // No password here: a login without one takes the keyring's.
        request.address = server.address;
        request.login = server.login;
        request.port = server.port;
        request.tls = server.tls;
    }
    Messenger().SendMessage(kit::Message::Of(appmsg::kConnectRequest, request));
}
