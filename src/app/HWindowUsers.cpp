// The main window's commands on the selected user that need more than one step.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/HLMessages.h"
#include "engine/UserMessages.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"

#include <QMessageBox>
#include <QPushButton>

void HWindow::ConfirmKick()
{
    HUserItem* user = m_userList->SelectedUser();
    if (!user || !m_app.IsLoggedIn()) return;
    const uint16_t sock = user->Sock();
    // Not exec(): engine events keep arriving while the question is open.
    auto* ask =
        new QMessageBox(QMessageBox::Warning, tr("Kick"), tr("Disconnect %1?").arg(user->Nick()),
                        QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("kickquestion"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* yes = ask->addButton(tr("Disconnect"), QMessageBox::AcceptRole);

    ask->addButton(QMessageBox::Cancel);
    ask->setDefaultButton(yes);
    connect(ask, &QMessageBox::finished, this, [this, ask, yes, sock] {
        // The user the question named, even if the selection moved meanwhile.
        if (ask->clickedButton() != yes || !m_app.IsLoggedIn() || m_userList->IndexOfUser(sock) < 0)
            return;
        m_kickedSock = sock;
        m_app.EngineMessenger().SendMessage(kit::Message::Of(H_KICK_USER, hl::UserTarget{sock}));
    });
    ask->open();
}

void HWindow::KeepSelectionAfterRemoval(int index, bool wasSelected, uint16_t sock)
{
    const bool kicked = sock == m_kickedSock;
    if (kicked) m_kickedSock = -1;
    if (!wasSelected) return;
    // After a kick the next user is ready for the next command; any other departure leaves
    // nothing selected rather than whichever row the list picks.
    m_userList->clearSelection();
    if (!kicked || m_userList->count() == 0) return;
    const int next = std::min(index, m_userList->count() - 1);
    m_userList->setCurrentRow(next);
    m_userList->item(next)->setSelected(true);
}
