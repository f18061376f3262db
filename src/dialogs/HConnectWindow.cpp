#include "dialogs/HConnectWindow.h"

#include "dialogs/NumberControl.h"
#include "dialogs/PassControl.h"
#include "kit/AlertRequest.h"
#include "store/BookmarkFile.h"
#include "widgets/PasswordKeeper.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <vector>

namespace {

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QLabel* FixedLabel(const QString& text, int width, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(width);
    return label;
}

}  // namespace

HConnectWindow::HConnectWindow(kit::Messenger application, bool saveMode,
                               std::filesystem::path bookmarkDir, QWidget* parent,
                               PasswordKeeper* keeper)
    : QDialog(parent),
      m_application(std::move(application)),
      m_saveMode(saveMode),
      m_bookmarkDir(std::move(bookmarkDir)),
      m_keeper(keeper)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(saveMode ? tr("Add to Bookmarks") : tr("Connect"));
    BuildControls();
    InitBookmarks();

    const uint32_t enter = saveMode ? MSG_SAVE : MSG_CONNECT;
    for (QKeyCombination keys :
         {QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
          QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter),
          QKeyCombination(Qt::ControlModifier, Qt::Key_Enter)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, enter] { MessageReceived(kit::Message(enter)); });
    }
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
            [this] { MessageReceived(kit::Message(MSG_QUIT_REQUESTED)); });

    const QSize size(kWidth, kHeight + (saveMode ? kNameRowHeight : 0));
    setFixedSize(size.expandedTo(minimumSizeHint()));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
    m_address->setFocus();
}

void HConnectWindow::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    const int labelWidth = fontMetrics().horizontalAdvance(tr("Password:")) + 2;
    auto addRow = [&](const QString& label, int width, QWidget* field, QWidget* extra = nullptr) {
        auto* row = new QHBoxLayout;
        row->addWidget(FixedLabel(label, width, this));
        row->addWidget(field, 1);
        if (extra) row->addWidget(extra);
        layout->addLayout(row);
    };

    if (m_saveMode) {
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("name"));
        m_name->setAccessibleName(tr("Bookmark name"));
        addRow(tr("Name:"), 50, m_name);
    }
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setAccessibleName(tr("Server address"));
    m_bookmarks = new QToolButton(this);
    m_bookmarks->setObjectName(QStringLiteral("Bookmarks"));
    m_bookmarks->setText(tr("Bookmarks"));
    m_bookmarks->setPopupMode(QToolButton::InstantPopup);
    m_bookmarkMenu = new QMenu(m_bookmarks);
    m_bookmarks->setMenu(m_bookmarkMenu);
    addRow(tr("Address:"), labelWidth, m_address, m_bookmarks);

    m_port = new NumberControl(kDefaultPort, this);
    m_port->setObjectName(QStringLiteral("port"));
    m_port->setAccessibleName(tr("Port"));
    addRow(tr("Port:"), labelWidth, m_port);
    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("login"));
    m_login->setAccessibleName(tr("Login"));
    addRow(tr("Login:"), labelWidth, m_login);
    m_password = new PassControl(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(tr("Password"));
    addRow(tr("Password:"), labelWidth, m_password);
    m_tls = new QCheckBox(tr("Secure connection (TLS)"), this);
    m_tls->setObjectName(QStringLiteral("tls"));
    m_tls->setToolTip(
        tr("For servers that offer TLS, usually on port 5600; transfers go over TLS as well."));
    layout->addWidget(m_tls);
    m_keepHistory = new QCheckBox(tr("Keep chat history for this server"), this);
    m_keepHistory->setObjectName(QStringLiteral("keep_history"));
    m_keepHistory->setChecked(true);
    layout->addWidget(m_keepHistory);

    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_ok = new QPushButton(m_saveMode ? tr("Save") : tr("Connect"), this);
    m_ok->setObjectName(m_saveMode ? QStringLiteral("add") : QStringLiteral("connect"));
    // Enter anywhere in the window connects (or saves), as Ctrl+Enter does.
    for (QPushButton* button : {m_cancel, m_ok}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    m_ok->setDefault(true);
    layout->addLayout(buttons);

    // Tab follows the controls as they stand, top to bottom, then the button that connects.
    std::vector<QWidget*> order;
    if (m_name) order.push_back(m_name);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_address, m_bookmarks, m_port, m_login, m_password, m_tls,
                                         m_keepHistory, m_ok, m_cancel})
        order.push_back(w);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    m_bookmarks->setFocusPolicy(Qt::StrongFocus);

    // What a pasted or typed address says shows in the fields once the field is left.
    connect(m_address, &QLineEdit::editingFinished, this, [this] { TakeAddressParts(true); });
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { MessageReceived(kit::Message(MSG_QUIT_REQUESTED)); });
    const uint32_t what = m_saveMode ? MSG_SAVE : MSG_CONNECT;
    connect(m_ok, &QPushButton::clicked, this,
            [this, what] { MessageReceived(kit::Message(what)); });
}

void HConnectWindow::Fill(const kit::Message& request)
{
    const std::optional<Bookmark> b = BookmarkFile::FromMessage(request);
    if (!b) return;
    SetAddress(b->address);
    SetPort(std::to_string(b->port));
    SetLogin(b->login);
    SetPassword(b->password);
    SetTls(b->tls);
    SetKeepHistory(b->keepHistory);
}

bool HConnectWindow::EditBookmark(std::string_view name)
{
    if (!m_saveMode || !LoadServer(name)) return false;
    m_editing = std::string(name);
    SetName(name);
    setWindowTitle(tr("Edit Bookmark"));
    return true;
}

void HConnectWindow::FocusField(std::string_view name)
{
    auto* field = findChild<QWidget*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (!field) return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
}

void HConnectWindow::SetName(std::string_view name)
{
    if (m_name) m_name->setText(FromUtf8(name));
}

void HConnectWindow::SetAddress(std::string_view address)
{
    m_address->setText(FromUtf8(address));
}
void HConnectWindow::SetPort(std::string_view port)
{
    m_port->setText(FromUtf8(port));
}
void HConnectWindow::SetLogin(std::string_view login)
{
    m_login->setText(FromUtf8(login));
}
void HConnectWindow::SetPassword(std::string_view password)
{
    m_password->SetText(password);
}
void HConnectWindow::SetTls(bool tls)
{
    m_tls->setChecked(tls);
}
void HConnectWindow::SetKeepHistory(bool keep)
{
    m_keepHistory->setChecked(keep);
}

void HConnectWindow::InitBookmarks()
{
    m_bookmarkMenu->clear();
    for (const std::string& name : BookmarkFile::List(m_bookmarkDir)) {
        QString label = QFile::decodeName(QByteArray::fromStdString(name));
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));  // not a mnemonic
        m_bookmarkMenu->addAction(label, this, [this, name] {
            kit::Message m(MSG_BOOKMARK);
            m.AddString("name", name);
            MessageReceived(m);
        });
    }
    m_bookmarks->setEnabled(!m_bookmarkMenu->isEmpty());
}

bool HConnectWindow::SaveServer(std::string_view name, const Bookmark& bookmark, std::string* error)
{
    return BookmarkFile::Save(m_bookmarkDir, name, bookmark, error);
}

bool HConnectWindow::LoadServer(std::string_view name)
{
    // Names come from the menu, but a message may carry anything: stay inside the folder.
    if (!BookmarkFile::CheckName(name).empty()) return false;
    Bookmark bookmark;
    const auto status = BookmarkFile::Load(m_bookmarkDir / std::string(name), &bookmark);
    if (status == BookmarkFile::LoadStatus::BadPort)
        ShowError(tr("Bad bookmark file %1: The port must be a number from 1 to 65535.")
                      .arg(FromUtf8(name)));
    if (status != BookmarkFile::LoadStatus::Ok) return false;
    SetAddress(bookmark.address);
    SetPort(std::to_string(bookmark.port));
    SetLogin(bookmark.login);
    SetPassword(bookmark.password);
    SetTls(bookmark.tls);
    SetKeepHistory(bookmark.keepHistory);
    const int load = ++m_loads;
    if (m_keeper && bookmark.password.empty() && !bookmark.login.empty()) {
        QPointer<HConnectWindow> self(this);
        m_keeper->Read(bookmark.address, bookmark.port, bookmark.login,
                       [self, load](bool found, const std::string& password) {
                           if (self && found && load == self->m_loads) self->SetPassword(password);
                       });
    }
    return true;
}

void HConnectWindow::SaveWithKeyring(const std::string& name, Bookmark bookmark)
{
    setEnabled(false);  // until the keyring answers
    QPointer<HConnectWindow> self(this);
    m_keeper->Write(bookmark.address, bookmark.port, bookmark.login, bookmark.password,
                    [self, name, bookmark](bool kept) mutable {
                        if (!self) return;
                        self->setEnabled(true);
                        if (kept) bookmark.password.clear();
                        self->FinishSave(name, bookmark);
                    });
}

void HConnectWindow::FinishSave(const std::string& name, const Bookmark& bookmark)
{
    std::string error;
    if (!SaveServer(name, bookmark, &error)) {
        // Kept open, so the user can pick another name instead of losing what was typed.
        ShowError(QString::fromStdString(error));
        if (m_name) m_name->setFocus();
        return;
    }
    if (!bookmark.password.empty() && m_keeper && m_keeper->FirstFallback()) {
        const QString file = QString::fromStdString((m_bookmarkDir / name).string());
        m_application.SendMessage(kit::MakeAlertRequest(
            tr("Password").toStdString(), PasswordKeeper::FallbackText(file).toStdString(),
            kit::AlertKind::Info));
    }
    // Renamed: the new file is written whole before the old one goes.
    if (!m_editing.empty() && name != m_editing) BookmarkFile::Remove(m_bookmarkDir, m_editing);
    Q_EMIT BookmarkSaved(QByteArray::fromStdString(name));
    close();
}

bool HConnectWindow::ReadBookmark(Bookmark* bookmark)
{
    if (!TakeAddressParts()) return false;
    const int32_t value = m_port->Value();
    if (!BookmarkFile::IsPort(value)) {
        ShowError(tr("The port must be a number from 1 to 65535."));

        m_port->setFocus();
        return false;
    }
    bookmark->address = m_address->text().toStdString();
    bookmark->login = m_login->text().toStdString();
    bookmark->password = m_password->actualText();
    bookmark->port = uint16_t(value);
    bookmark->tls = m_tls->isChecked();
    bookmark->keepHistory = m_keepHistory->isChecked();
    return true;
}

bool HConnectWindow::TakeAddressParts(bool quiet)
{
    // Server lists give "host:port", and people paste whole addresses: both fill in the
    // fields instead of being looked up as a host name that cannot exist.
    const std::string typed = m_address->text().trimmed().toStdString();
    const bool isUrl = typed.find("://") != std::string::npos;
    if (!isUrl && typed.find(':') == std::string::npos) return true;
    std::string portError;
    const std::optional<Bookmark> parts =
        BookmarkFile::ParseUrl(isUrl ? typed : "hotline://" + typed, &portError);
    if (!portError.empty()) {
        if (quiet) return false;  // said when the user connects
        ShowError(tr("The port must be a number from 1 to 65535."));

        m_address->setFocus();
        return false;
    }
    if (!parts) return true;  // a bare IPv6 address, say: the port field says where
    SetAddress(parts->address);
    const bool namesPort = isUrl || typed.back() != ':';
    if (namesPort) SetPort(std::to_string(parts->port));
    if (!isUrl) return true;
    SetTls(parts->tls);
    if (!parts->login.empty()) SetLogin(parts->login);
    if (!parts->password.empty()) SetPassword(parts->password);
    return true;
}

void HConnectWindow::ShowError(const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Error"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void HConnectWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case MSG_CONNECT: {
            Bookmark bookmark;
            if (!ReadBookmark(&bookmark)) return;
            m_application.SendMessage(kit::Message::Of(MSG_CONNECT, bookmark));
            close();
            return;
        }
        case MSG_SAVE: {
            Bookmark bookmark;
            if (!ReadBookmark(&bookmark)) return;
            const std::string name = m_name ? m_name->text().toStdString() : std::string();
            // A name the folder refuses is said before the keyring is asked anything.
            if (const std::string refused = BookmarkFile::CheckName(name); !refused.empty()) {
                ShowError(QString::fromStdString(refused));
                if (m_name) m_name->setFocus();
                return;
            }
            // A guest bookmark has nothing for the keyring.
            if (m_keeper && !(bookmark.login.empty() && bookmark.password.empty())) {
                SaveWithKeyring(name, bookmark);
                return;
            }
            FinishSave(name, bookmark);
            return;
        }
        case MSG_BOOKMARK:
            LoadServer(message.GetString("name"));
            return;
        case MSG_QUIT_REQUESTED:
            close();
            return;
        default:
            return;
    }
}
