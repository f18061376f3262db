#include "dialogs/HBookmarksWindow.h"

#include "dialogs/HConnectWindow.h"
#include "store/BookmarkFile.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kNameRole = Qt::UserRole;

QString Shown(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

}  // namespace

HBookmarksWindow::HBookmarksWindow(kit::Messenger window, std::filesystem::path bookmarkDir,
                                   QWidget* parent, PasswordKeeper* keeper,
                                   kit::Messenger application)
    : QDialog(parent),
      m_window(std::move(window)),
      m_bookmarkDir(std::move(bookmarkDir)),
      m_keeper(keeper),
      m_application(std::move(application))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Edit Bookmarks"));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setAccessibleName(tr("Bookmarks"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    row->addWidget(m_list, 1);

    auto* side = new QVBoxLayout;
    auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    m_connect = button(tr("Connect"), "connect");
    m_edit = button(tr("Edit…"), "edit");
    m_delete = button(tr("Delete…"), "delete");
    side->addStretch(1);
    row->addLayout(side);
    layout->addLayout(row, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("close"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_connect, &QPushButton::clicked, this, &HBookmarksWindow::Connect);
    connect(m_edit, &QPushButton::clicked, this, &HBookmarksWindow::Edit);
    connect(m_delete, &QPushButton::clicked, this, &HBookmarksWindow::AskDelete);
    connect(m_list, &QListWidget::itemActivated, this, [this] { Connect(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &HBookmarksWindow::UpdateButtons);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QListWidgetItem* item = m_list->itemAt(at)) m_list->setCurrentItem(item);
        if (Selected().empty()) return;
        QMenu menu(this);
        menu.addAction(tr("&Connect"), this, &HBookmarksWindow::Connect);
        menu.addAction(tr("&Edit…"), this, &HBookmarksWindow::Edit);
        menu.addSeparator();
        menu.addAction(tr("&Delete…"), this, &HBookmarksWindow::AskDelete);
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
            &QWidget::close);
    // The window has no text to edit: Delete anywhere in it asks about the chosen bookmark.
    connect(new QShortcut(QKeySequence::Delete, this), &QShortcut::activated, this,
            &HBookmarksWindow::AskDelete);

    Refresh();
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    m_list->setFocus(Qt::OtherFocusReason);
    resize(QSize(420, 300).expandedTo(minimumSizeHint()));
}

void HBookmarksWindow::Refresh()
{
    const std::string kept = Selected();
    std::vector<std::string> names = BookmarkFile::List(m_bookmarkDir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Shown(a).compare(Shown(b), Qt::CaseInsensitive) < 0;
    });
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const std::string& name : names) {
            auto* item = new QListWidgetItem(Shown(name), m_list);
            item->setData(kNameRole, QByteArray::fromStdString(name));
        }
    }
    Select(kept);
    UpdateButtons();
}

void HBookmarksWindow::Select(const std::string& name)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(kNameRole).toByteArray().toStdString() == name) {
            m_list->setCurrentRow(i);
            return;
        }
    }
}

std::string HBookmarksWindow::Selected() const
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected()) return {};
    return item->data(kNameRole).toByteArray().toStdString();
}

void HBookmarksWindow::UpdateButtons()
{
    const bool any = !Selected().empty();
    for (QPushButton* b : {m_connect, m_edit, m_delete}) b->setEnabled(any);
}

void HBookmarksWindow::Connect()
{
    const std::string name = Selected();
    if (name.empty()) return;
    kit::Message open(HConnectWindow::MSG_BOOKMARK);
    open.AddString("name", name);
    m_window.SendMessage(open);
    close();
}

void HBookmarksWindow::Edit()
{
    const std::string name = Selected();
    if (name.empty()) return;
    auto* editor = new HConnectWindow(m_application, true, m_bookmarkDir, this, m_keeper);
    if (!editor->EditBookmark(name)) {
        delete editor;
        ShowError(tr("The bookmark \u201C%1\u201D cannot be read.").arg(Shown(name)));
        Refresh();
        return;
    }
    // The list shows the name it was saved under, chosen, once the editor closes.
    connect(editor, &HConnectWindow::BookmarkSaved, this,
            [this](const QByteArray& saved) { m_pick = saved.toStdString(); });
    connect(editor, &QObject::destroyed, this, [this] {
        Refresh();
        if (!m_pick.empty()) Select(m_pick);
        m_pick.clear();
    });
    editor->show();
}

void HBookmarksWindow::AskDelete()
{
    const std::string name = Selected();
    if (name.empty()) return;
    if (m_question) m_question->close();
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Delete Bookmark"),
                                tr("Delete the bookmark \u201C%1\u201D?").arg(Shown(name)),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("question"));
    box->setTextFormat(Qt::PlainText);
    // The keyring entry stays: another bookmark of the same server and login may use it.
    box->setInformativeText(
        tr("It leaves the Bookmarks menu and its file is removed. This cannot be "
           "undone."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = box->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("delete"));
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Cancel is the default: Enter keeps the bookmark.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::buttonClicked, this, [this, remove, name](QAbstractButton* b) {
        if (b != remove) return;
        std::string error;
        if (!BookmarkFile::Remove(m_bookmarkDir, name, &error))
            ShowError(QString::fromStdString(error));
        const int row = m_list->currentRow();
        Refresh();
        if (m_list->count() > 0) m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    });
    m_question = box;
    box->open();
}

void HBookmarksWindow::ShowError(const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Error"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("error"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
