#include "accounts/HAccountsWindow.h"
#include "widgets/AccessWords.h"

#include "accounts/HAccountEditor.h"
#include "engine/AccountMessages.h"
#include "engine/HLMessages.h"
#include "engine/RequestMessages.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tickets of this window start here, well away from any other caller's.
constexpr int32_t kFirstTicket = 0x41430000;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

HAccountsWindow::HAccountsWindow(AccountsContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(std::move(context)), m_nextTicket(kFirstTicket)
{
    setWindowTitle(tr("Accounts"));
    setAttribute(Qt::WA_DeleteOnClose);
    WindowPlacement::Cascade(*this, QSize(900, 620));
    // Closing is Cancel: what is saved is on the server already.
    WindowKeys::AddCloseKeys(*this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("accountlist"));
    m_list->setAccessibleName(tr("Accounts"));
    m_list->setMinimumWidth(200);
    m_new = new QPushButton(tr("New"), this);
    m_delete = new QPushButton(tr("Delete…"), this);
    m_reload = new QPushButton(tr("Reload"), this);
    m_save = new QPushButton(tr("Save"), this);
    m_new->setObjectName(QStringLiteral("new"));
    m_delete->setObjectName(QStringLiteral("delete"));
    m_reload->setObjectName(QStringLiteral("reload"));
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    m_editor = new HAccountEditor(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_new, m_delete, m_reload}) buttons->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(buttons);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_save);
    auto* right = new QVBoxLayout;
    right->addWidget(m_editor, 1);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(m_new, &QPushButton::clicked, this, [this] { NewAccount(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { ConfirmDelete(); });
    connect(m_reload, &QPushButton::clicked, this, [this] { Reload(); });
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_editor, &HAccountEditor::Edited, this, [this] { UpdateCommands(); });
    UpdateCommands();
    Reload();
}

QPushButton* HAccountsWindow::Button(const char* name) const
{
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

bool HAccountsWindow::Allows(AccessBits::Bit right) const
{
    const std::optional<AccessBits> access =
        m_context.access ? m_context.access() : std::optional<AccessBits>();
    return !access || access->Allows(right);
}

QString HAccountsWindow::WhyNot(AccessBits::Bit right) const
{
    return Allows(right) ? QString() : AccessWords::Forbidden(right);
}

std::string HAccountsWindow::SelectedLogin() const
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected()) return {};
    return item->data(Qt::UserRole).toString().toStdString();
}

void HAccountsWindow::UpdateCommands()
{
    const bool selected = !SelectedLogin().empty();
    const bool creating = m_editor->IsNew();
    const auto set = [this](QPushButton* button, bool on, AccessBits::Bit right) {
        button->setEnabled(on && Allows(right));
        button->setToolTip(WhyNot(right));
    };
    set(m_new, true, AccessBits::CreateUser);
    set(m_delete, selected && !creating, AccessBits::DeleteUser);
    set(m_reload, true, AccessBits::OpenUser);
    if (creating) {
        set(m_save, !m_editor->Login().empty(), AccessBits::CreateUser);
    } else {
        set(m_save, selected && m_editor->isEnabled(), AccessBits::ModifyUser);
    }
}

void HAccountsWindow::ShowStatus(const QString& text, bool failure)
{
    m_status->setText(text);
    m_status->setStyleSheet(failure ? QStringLiteral("color: #c00000;") : QString());
}

void HAccountsWindow::Post(kit::Message request, Kind kind, const std::string& login)
{
    const int32_t ticket = m_nextTicket++;
    request.ticket = ticket;
    m_pending[ticket] = Pending{kind, login};
    if (!m_context.engine.SendMessage(std::move(request))) {
        m_pending.erase(ticket);
        ShowStatus(tr("The request could not be sent."), true);
    }
}

void HAccountsWindow::Reload()
{
    if (!Allows(AccessBits::OpenUser)) {
        ShowStatus(WhyNot(AccessBits::OpenUser), true);
        return;
    }
    Post(kit::Message(MSG_ACCOUNT_LIST), Kind::List, {});
}

void HAccountsWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case MSG_ACCOUNT_LIST_RECEIVED:
            ReceiveList(message);
            break;
        case MSG_ACCOUNT_RECEIVED:
            ReceiveAccount(message);
            break;
        case MSG_REQUEST_DONE:
            RequestDone(message);
            break;
        default:
            break;
    }
}

void HAccountsWindow::ReceiveList(const kit::Message& message)
{
    const auto* list = message.Body<hl::AccountList>();
    if (list == nullptr) return;
    const std::string keep = m_select.empty() ? SelectedLogin() : m_select;
    m_select.clear();
    QSignalBlocker quiet(m_list);
    m_list->clear();
    QListWidgetItem* again = nullptr;
    for (const hl::AccountEntry& account : list->accounts) {
        const std::string& login = account.login;
        const std::string& name = account.name;
        const QString shown = name.empty() || name == login
                                  ? Text(login)
                                  : Text(login) + QStringLiteral("  —  ") + Text(name);
        auto* item = new QListWidgetItem(shown, m_list);
        item->setData(Qt::UserRole, Text(login));
        if (login == keep) again = item;
    }
    // The first list opens with its first account shown, so that what looks selected is.
    if (!again && !m_listed && !m_editor->IsNew() && m_list->count() > 0) again = m_list->item(0);
    m_listed = true;
    if (again) {
        m_list->setCurrentItem(again);
        quiet.unblock();
        // Read again: the server's record is what the editor shows.
        SelectionChanged();
        return;
    }
    if (!m_editor->IsNew()) m_editor->Clear();
    UpdateCommands();
}

void HAccountsWindow::ReceiveAccount(const kit::Message& message)
{
    const auto* read = message.Body<hl::AccountRead>();
    // An answer for an account no longer selected changes nothing.
    if (read == nullptr || read->account.login != SelectedLogin()) return;
    const hl::AccountEntry& account = read->account;
    m_editor->SetAccount(account.login, account.name, account.hasPassword,
                         AccessBits(account.access));
    UpdateCommands();
}

void HAccountsWindow::RequestDone(const kit::Message& message)
{
    auto it = m_pending.find(message.ticket);
    const auto* done = message.Body<hl::RequestDone>();
    if (it == m_pending.end() || done == nullptr) return;
    const Pending pending = it->second;
    m_pending.erase(it);
    const QString login = Text(pending.login);
    if (done->Failed()) {
        static const char* const kDoing[] = {
            QT_TR_NOOP("Listing the accounts: %1"), QT_TR_NOOP("Reading %1: %2"),
            QT_TR_NOOP("Creating %1: %2"), QT_TR_NOOP("Saving %1: %2"),
            QT_TR_NOOP("Deleting %1: %2")};
        QString why = Text(done->failure);
        if (!why.endsWith(QLatin1Char('.')) && !why.endsWith(QLatin1Char('!')))
            why += QLatin1Char('.');
        // The server's words, as they came, inside the program's.
        QString doing = tr(kDoing[int(pending.kind)]);
        ShowStatus(pending.kind == Kind::List ? doing.arg(why) : doing.arg(login, why), true);
        return;
    }
    switch (pending.kind) {
        case Kind::Create:
            ShowStatus(tr("Created %1.").arg(login), false);
            m_select = pending.login;
            m_editor->Clear();
            Reload();
            break;
        case Kind::Save:
            ShowStatus(tr("Saved %1.").arg(login), false);
            Reload();
            break;
        case Kind::Delete:
            ShowStatus(tr("Deleted %1.").arg(login), false);
            m_editor->Clear();
            Reload();
            break;
        case Kind::List:
        case Kind::Read:
            break;
    }
    UpdateCommands();
}

void HAccountsWindow::SelectionChanged()
{
    const std::string login = SelectedLogin();
    if (login.empty()) {
        m_editor->Clear();
    } else {
        // Another account's fields go at once; the same account's stay until its record comes.
        if (m_editor->IsNew() || m_editor->Login() != login) m_editor->Clear();
        Post(kit::Message::Of(MSG_ACCOUNT_GET, hl::AccountGet{login}), Kind::Read, login);
    }
    UpdateCommands();
}

void HAccountsWindow::NewAccount()
{
    {
        const QSignalBlocker quiet(m_list);
        m_list->clearSelection();
    }
    m_editor->SetNew();
    ShowStatus(tr("Type the new account's login, name and password and choose its "
                  "rights, then Save."),
               false);
    UpdateCommands();
}

void HAccountsWindow::Save()
{
    const std::string login = m_editor->Login();
    if (login.empty()) return;
    const bool creating = m_editor->IsNew();
    const std::string password = m_editor->Password();
    const uint64_t access = m_editor->Access().Word();
    kit::Message edit =
        creating ? kit::Message::Of(MSG_ACCOUNT_NEW,
                                    hl::AccountNew{login, m_editor->Name(), access, password})
                 // An empty field leaves the password as it is.
                 : kit::Message::Of(
                       MSG_ACCOUNT_SET,
                       hl::AccountSet{
                           login, m_editor->Name(), access,
                           password.empty() ? std::nullopt : std::optional<std::string>(password)});
    Post(std::move(edit), creating ? Kind::Create : Kind::Save, login);
    ShowStatus(creating ? tr("Creating…") : tr("Saving…"), false);
}

void HAccountsWindow::ConfirmDelete()
{
    const std::string login = SelectedLogin();
    if (login.empty()) return;
    auto* box = new QMessageBox(
        QMessageBox::Question, tr("Delete Account"),
        tr("Delete the account \"%1\"? Whoever uses it can no longer log in with it.")
            .arg(Text(login)),
        QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("confirmdelete"));
    QPushButton* remove = box->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, remove, login](QAbstractButton* b) {
        if (b != remove) return;
        Post(kit::Message::Of(MSG_ACCOUNT_DELETE, hl::AccountDelete{login}), Kind::Delete, login);
    });
    box->open();
}
