#include "widgets/HUserList.h"

#include "kit/FourCC.h"
#include "widgets/AccessGate.h"
#include "widgets/HUserItem.h"
#include "widgets/Pictures.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

namespace {

// Draws each row the user item's own way.
class UserRowDelegate : public QStyledItemDelegate {
public:
    explicit UserRowDelegate(HUserList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const HUserItem* item = m_list->UserItemAt(index.row());
        if (!item) return QStyledItemDelegate::paint(painter, option, index);
        item->DrawItem(painter, option.rect, option.state & QStyle::State_Selected, option.palette);
        // The row the keyboard is on, as every other list shows it.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = option.palette.color(
                option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Base);
            const QWidget* view = option.widget;
            (view ? view->style() : QApplication::style())
                ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width() + HUserItem::kNickLeft,
                HUserItem::kRowHeight};
    }

private:
    HUserList* m_list;
};

}  // namespace

HUserList::HUserList(kit::Messenger window, QWidget* parent)
    : QListWidget(parent), m_window(std::move(window))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new UserRowDelegate(this));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // Drags are watched (not taken) so the list can give up the focus when one leaves it.
    setAcceptDrops(true);
    // The right button is ours (the pop-up menu), on press as the list has always done.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFocusPolicy(Qt::StrongFocus);
}

HUserList::~HUserList() = default;

void HUserList::AddUserItem(HUserItem* item)
{
    if (!item) return;
    addItem(item);
    m_rows.insert(item->Sock(), count() - 1);
}

HUserItem* HUserList::DeleteItem(int index)
{
    if (index < 0 || index >= count()) return nullptr;
    if (m_pressedRow == index) m_pressedRow = -1;
    auto* taken = static_cast<HUserItem*>(takeItem(index));
    // The rows below move up by one; a leave costs a pass over the hash, a lookup nothing.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.value() == index) {
            it = m_rows.erase(it);
        } else {
            if (it.value() > index) --it.value();
            ++it;
        }
    }
    // An older row of a reused id is that user's row again.
    if (taken && !m_rows.contains(taken->Sock())) {
        if (const int older = ScanForUser(taken->Sock()); older >= 0)
            m_rows.insert(taken->Sock(), older);
    }
    return taken;
}

void HUserList::RemoveAll()
{
    m_pressedRow = -1;
    m_rows.clear();
    clear();
}

HUserItem* HUserList::UserItemAt(int index) const
{
    // Every row is added through AddUserItem; anything else is not ours to cast.
    QListWidgetItem* row = item(index);
    return row && row->type() == HUserItem::kItemType ? static_cast<HUserItem*>(row) : nullptr;
}

int HUserList::IndexOfUser(uint32_t sock) const
{
    const auto it = m_rows.constFind(sock);
    return it == m_rows.cend() ? -1 : it.value();
}

int HUserList::ScanForUser(uint32_t sock) const
{
    for (int i = count() - 1; i >= 0; --i) {
        const HUserItem* user = UserItemAt(i);
        if (user && user->Sock() == sock) return i;
    }
    return -1;
}

uint16_t HUserList::FindUserIcon(uint32_t sock) const
{
    const int index = IndexOfUser(sock);
    return index < 0 ? 0 : UserItemAt(index)->IconNumber();
}

HUserItem* HUserList::SelectedUser() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty() || selected.first()->type() != HUserItem::kItemType) return nullptr;
    return static_cast<HUserItem*>(selected.first());
}

QStringList HUserList::Nicks() const
{
    QStringList nicks;
    for (int i = 0; i < count(); ++i)
        if (const HUserItem* user = UserItemAt(i)) nicks.append(user->Nick());
    return nicks;
}

kit::Message HUserList::DragMessage(const HUserItem& item) const
{
    kit::Message message(kUserDragCode);
    message.AddInt32("sock", item.Sock());
    message.AddInt64("old_window", WindowId(window()));
    message.AddString("nick", item.Nick().toStdString());
    return message;
}

int64_t HUserList::WindowId(const QWidget* window)
{
    // Only ever compared against windows that are open now, never followed.
    return int64_t(reinterpret_cast<intptr_t>(window));
}

QWidget* HUserList::FindWindow(int64_t id)
{
    if (id == 0) return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (WindowId(window) == id) return window;
    return nullptr;
}

bool HUserList::MessageFromMime(const QMimeData* mime, kit::Message* out)
{
    const QString type = QLatin1String(kMessageMimeType);
    if (!mime || !mime->hasFormat(type)) return false;
    const QByteArray flat = mime->data(type);
    return out->Unflatten(std::string_view(flat.constData(), size_t(flat.size())));
}

void HUserList::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QListWidgetItem* under = itemAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (under) {
            setCurrentItem(under, QItemSelectionModel::ClearAndSelect);
        } else {
            clearSelection();
        }
        event->accept();
        ShowMenu(event->globalPosition().toPoint());
        return;
    }
    // Only a row that was already selected can be dragged; the press that selects a row
    // does not start a drag.
    m_pressedRow = under ? row(under) : -1;
    m_pressedWasSelected = under && under->isSelected();
    QListWidget::mousePressEvent(event);
}

void HUserList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (QListWidgetItem* under = itemAt(event->position().toPoint())) Invoke(row(under));
}

bool HUserList::event(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        QListWidgetItem* current = currentItem();
        if (current && !current->isSelected()) current->setSelected(true);
        const QPoint at = current ? visualItemRect(current).center() : viewport()->rect().center();
        ShowMenu(viewport()->mapToGlobal(at));
        return true;
    }
    return QListWidget::event(event);
}

void HUserList::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentItem() &&
        currentItem()->isSelected()) {
        Invoke(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void HUserList::Invoke(int row)
{
    if (m_invocation.what == 0 || row < 0) return;
    kit::Message message = m_invocation;
    message.AddInt32("index", row);
    m_window.SendMessage(std::move(message));
}

namespace {

// The access bit a menu choice needs.
std::optional<AccessBits::Bit> MenuBit(uint32_t code)
{
    switch (code) {
        case kit::FourCC("CHSM"):
            return AccessBits::SendMessage;
        case kit::FourCC("UWCC"):
            return AccessBits::OpenChat;
        case kit::FourCC("UWGI"):
            return AccessBits::GetClientInfo;
        case kit::FourCC("MKIU"):
            return AccessBits::DisconnectUser;
        default:
            return std::nullopt;
    }
}

}  // namespace

void HUserList::ShowMenu(const QPoint& globalPos)
{
    struct Entry {
        const char* label;
        const char* picture;
        uint32_t code;
    };
    static constexpr Entry kEntries[] = {
        {QT_TR_NOOP("Send &Message…"), "BMP:MESSAGE", kit::FourCC("CHSM")},
        {QT_TR_NOOP("Create &Private Chat"), "BMP:PRVCHAT", kit::FourCC("UWCC")},
        {QT_TR_NOOP("Get &Info"), "BMP:INFO", kit::FourCC("UWGI")},
        {nullptr, nullptr, 0},
        {QT_TR_NOOP("&Kick User…"), "BMP:KICK", kit::FourCC("MKIU")},
    };

    QMenu menu(this);
    QFont font = QApplication::font();
    font.setBold(false);
    font.setPointSize(10);
    menu.setFont(font);
    menu.setToolTipsVisible(true);  // a forbidden choice says why
    const bool selected = SelectedUser() != nullptr;
    for (const Entry& entry : kEntries) {
        if (!entry.label) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(Pictures::Icon(entry.picture), tr(entry.label));
        action->setEnabled(selected);
        if (const auto bit = MenuBit(entry.code)) AccessGate::Apply(*action, Access(), *bit);
        if (entry.code == kit::FourCC("UWGI")) {
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
            // Shown in the menu only; the window's own item owns the key.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        const uint32_t code = entry.code;
        connect(action, &QAction::triggered, this,
                [this, code] { m_window.SendMessage(kit::Message(code)); });
    }
    menu.exec(globalPos);
}

void HUserList::startDrag(Qt::DropActions)
{
    if (!m_pressedWasSelected || m_pressedRow < 0) return;
    const HUserItem* user = UserItemAt(m_pressedRow);
    if (!user || !user->isSelected()) return;

    auto* mime = new QMimeData;
    const std::string flat = DragMessage(*user).Flatten();
    mime->setData(QLatin1String(kMessageMimeType), QByteArray(flat.data(), qsizetype(flat.size())));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QRect rowRect = visualItemRect(user);
    const QPixmap image = user->DragImage(rowRect.size(), devicePixelRatioF());
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(rowRect.width() / 2, rowRect.height() / 2));
    ExecDrag(drag);
}

void HUserList::ExecDrag(QDrag* drag)
{
    // Qt deletes the drag once it is over.
    drag->exec(Qt::CopyAction);
}

void HUserList::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken only to hear when the drag leaves; nothing can be dropped here.
    event->accept();
}

void HUserList::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void HUserList::dragLeaveEvent(QDragLeaveEvent* event)
{
    clearFocus();
    event->accept();
}

void HUserList::dropEvent(QDropEvent* event)
{
    event->ignore();
}

void HUserList::MarkOwnUser(uint32_t sock)
{
    for (int i = 0; i < count(); ++i) {
        if (HUserItem* item = UserItemAt(i)) item->SetOwn(sock != 0 && item->Sock() == sock);
    }
}

int HUserList::OwnRow() const
{
    for (int i = 0; i < count(); ++i) {
        if (const HUserItem* item = UserItemAt(i); item && item->IsOwn()) return i;
    }
    return -1;
}
