#include "files/HFileList.h"

#include "files/FileMessages.h"
#include "files/HFileItem.h"
#include "files/HFileListModel.h"
#include "widgets/HUserList.h"
#include "widgets/Pictures.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

HFileList::HFileList(bool showModified, int nameWidth, kit::Messenger window, QWidget* parent)
    : QTreeView(parent),
      m_model(new HFileListModel(showModified, this)),
      m_window(std::move(window))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every row is one line high: the view need not measure 20,000 of them.
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setIconSize(QSize(16, 16));
    setSortingEnabled(true);
    header()->setSortIndicator(HFileItem::kNameColumn, Qt::AscendingOrder);
    // The name takes the room; sizes and dates take what they need, never cut.
    header()->setStretchLastSection(false);
    header()->resizeSection(HFileItem::kNameColumn, std::max(nameWidth, 40));
    header()->setSectionResizeMode(HFileItem::kNameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(HFileItem::kSizeColumn, QHeaderView::ResizeToContents);
    if (showModified)
        header()->setSectionResizeMode(HFileItem::kModifiedColumn, QHeaderView::ResizeToContents);
    setFocus(Qt::OtherFocusReason);

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { Expanded(i); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex&) {
        clearSelection();
        m_lastSelected = nullptr;
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) m_window.SendMessage(filemsg::kDownload);
    });
    // A removed row may be the remembered one.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { m_lastSelected = nullptr; });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_lastSelected = nullptr; });
}

HFileList::~HFileList() = default;

void HFileList::AddFileItem(std::unique_ptr<HFileItem> item)
{
    m_model->AddItem(nullptr, std::move(item));
}

void HFileList::AddFileItemUnder(std::unique_ptr<HFileItem> item, HFileItem* parent)
{
    m_model->AddItem(parent, std::move(item));
}

void HFileList::AddFileItems(std::vector<std::unique_ptr<HFileItem>> items, HFileItem* parent,
                             std::optional<HFileListModel::SortKey> sortedBy)
{
    m_model->AddItems(parent, std::move(items), sortedBy);
}

void HFileList::RemoveFileItem(HFileItem* item)
{
    m_model->RemoveItem(item);
}

int HFileList::RemoveChildItems(HFileItem* item)
{
    return m_model->RemoveChildren(item);
}

void HFileList::RemoveAll()
{
    m_model->RemoveAll();
}

HFileItem* HFileList::FindItem(uint32_t index) const
{
    return m_model->FindItem(index);
}

HFileItem* HFileList::ItemAt(const QPoint& point) const
{
    return m_model->ItemOf(indexAt(point));
}

HFileItem* HFileList::FindItem(const QPoint& point)
{
    HFileItem* item = ItemAt(point);
    if (item && (item->IsFolder() || item == m_lastSelected)) {
        setCurrentIndex(m_model->IndexOf(item));
    } else {
        clearSelection();
    }
    return item;
}

std::string HFileList::GetItemPath(const HFileItem* item)
{
    std::vector<const std::string*> names;
    for (; item && item->Parent(); item = item->Parent()) names.push_back(&item->Name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '\\';
        path += **it;
    }
    return path;
}

hl::WirePath HFileList::WirePathOf(std::string_view path)
{
    hl::WirePath levels;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        // Only the bytes: the engine decodes a level it has to show.
        if (end > start)
            levels.push_back(hl::WireName{std::string(path.substr(start, end - start)), {}});
        start = end + 1;
    }
    return levels;
}

bool HFileList::FindSameItem(const std::string& name, const HFileItem* parent) const
{
    const HFileItem* folder = parent ? parent : m_model->Root();
    const std::string partial = name + ".hpf";
    for (int i = 0; i < folder->ChildCount(); ++i) {
        const std::string& shown = folder->ChildAt(i)->DecodedName();
        if (shown == name || shown == partial) return true;
    }
    return false;
}

bool HFileList::FindSameItem(const std::string& name) const
{
    const HFileItem* root = m_model->Root();
    for (int i = 0; i < root->ChildCount(); ++i)
        if (root->ChildAt(i)->DecodedName() == name) return true;
    return false;
}

HFileItem* HFileList::SelectedItem() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->ItemOf(rows.first());
}

void HFileList::SelectItem(HFileItem* item)
{
    if (!item) {
        clearSelection();
        return;
    }
    setCurrentIndex(m_model->IndexOf(item));
    m_lastSelected = item;
}

void HFileList::ToggleExpanded(HFileItem* item)
{
    if (!item || !item->IsExpandable()) return;
    const QModelIndex index = m_model->IndexOf(item);
    setExpanded(index, !isExpanded(index));
}

bool HFileList::IsExpanded(const HFileItem* item) const
{
    return item && isExpanded(m_model->IndexOf(item));
}

int HFileList::NameColumnWidth() const
{
    return header()->sectionSize(HFileItem::kNameColumn);
}

int HFileList::CountItems() const
{
    return m_model->TotalCount();
}

void HFileList::Expanded(const QModelIndex& index)
{
    HFileItem* item = m_model->ItemOf(index);
    if (!item) return;
    RemoveChildItems(item);
    if (m_onExpand) m_onExpand(item);
    clearSelection();
    m_lastSelected = nullptr;
}

std::vector<HFileList::MenuEntry> HFileList::MenuEntries(const HFileItem* selected,
                                                         const CommandFilter& filter)
{
    const bool folderOrNone = !selected || selected->IsFolder();
    const bool file = selected && !selected->IsFolder();
    std::vector<MenuEntry> entries = {
        {QT_TR_NOOP("&New Folder…"), "BMP:FOLDER", filemsg::kMakeFolder, folderOrNone, {}},
        {nullptr, nullptr, 0, false, {}},
        {QT_TR_NOOP("&Upload…"), "BMP:UPLOAD", filemsg::kUpload, folderOrNone, {}},
        {QT_TR_NOOP("Upload &Folder…"), "BMP:UPLOAD", filemsg::kUploadFolder, folderOrNone, {}},
        {QT_TR_NOOP("&Download"),
         "BMP:DOWNLOAD",
         filemsg::kDownloadCommand,
         selected != nullptr,
         {}},
        {QT_TR_NOOP("Download &to…"),
         "BMP:DOWNLOAD",
         filemsg::kDownloadTo,
         selected != nullptr,
         {}},
        {QT_TR_NOOP("Get &Info"), "BMP:INFO", filemsg::kInfo, file, {}},
        {QT_TR_NOOP("&Preview"), "BMP:PREVIEW", filemsg::kPreview, file, {}},
        {nullptr, nullptr, 0, false, {}},
        {QT_TR_NOOP("De&lete…"), "BMP:TRASH", filemsg::kDelete, selected != nullptr, {}},
    };
    for (MenuEntry& e : entries) {
        if (!e.label || !filter) continue;
        e.whyNot = filter(e.what, selected);
        if (!e.whyNot.empty()) e.enabled = false;
    }
    return entries;
}

void HFileList::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QTreeView::mousePressEvent(event);
    m_lastSelected = SelectedItem();
}

void HFileList::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && SelectedItem()) {
        m_window.SendMessage(filemsg::kDownload);
        return;
    }
    // Space shows the file, as the desktop's file managers do.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && SelectedItem()) {
        m_window.SendMessage(filemsg::kPreview);
        return;
    }
    // Delete asks first, as the toolbar button does.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && SelectedItem()) {
        m_window.SendMessage(filemsg::kDelete);
        return;
    }
    // Up a level, as in a file manager; the tree window has no level to leave.
    if ((event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) ||
        (event->key() == Qt::Key_Up && event->modifiers() == Qt::AltModifier)) {
        m_window.SendMessage(filemsg::kParentFolder);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void HFileList::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint point = viewport()->mapFromGlobal(event->globalPos());
    HFileItem* item = event->reason() == QContextMenuEvent::Mouse ? ItemAt(point) : SelectedItem();
    // From the keyboard, the row the arrows are on when nothing is selected (a folder that was
    // just opened, say).
    if (!item && event->reason() != QContextMenuEvent::Mouse)
        item = m_model->ItemOf(currentIndex());
    SelectItem(item);

    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QFont font = menu->font();
    font.setPointSize(10);
    menu->setFont(font);
    const kit::Messenger window = m_window;
    for (const MenuEntry& e : MenuEntries(item, m_filter)) {
        if (!e.label) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(Pictures::Icon(e.picture), tr(e.label));
        a->setEnabled(e.enabled);
        if (!e.whyNot.empty()) a->setToolTip(QString::fromStdString(e.whyNot));
        const uint32_t what = e.what;
        connect(a, &QAction::triggered, menu, [window, what] { window.SendMessage(what); });
    }
    m_menu = menu;
    menu->popup(event->globalPos());
}

kit::Message HFileList::DragMessage(const HFileItem& item) const
{
    kit::Message m(kRowDragCode);
    m.AddInt32("dragged_item", int32_t(item.Index()));
    m.AddInt32("list_index", int32_t(item.Row()));
    m.AddInt64("window", HUserList::WindowId(window()));
    return m;
}

void HFileList::startDrag(Qt::DropActions)
{
    HFileItem* item = SelectedItem();
    if (!item) return;
    m_lastSelected = item;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(HUserList::kMessageMimeType),
                  QByteArray::fromStdString(DragMessage(*item).Flatten()));

    // The row's picture: the icon and the shown name, half transparent.
    const QString name = item->Text(HFileItem::kNameColumn);
    const QFontMetrics metrics(font());
    const int height = std::max(metrics.height(), 16) + 4;
    QPixmap picture(metrics.horizontalAdvance(name) + 35, height);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setOpacity(0.6);
        item->Bitmap().paint(&p, QRect(2, (height - 16) / 2, 16, 16));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(24, 0, picture.width() - 24, height), Qt::AlignVCenter, name);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, height / 2));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    RestoreSelection();
}

bool HFileList::AcceptsDrag(const QMimeData* mime) const
{
    kit::Message dragged;
    if (HUserList::MessageFromMime(mime, &dragged))
        return dragged.what == kRowDragCode &&
               dragged.GetInt64("window") == HUserList::WindowId(window());
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return true;
    return false;
}

void HFileList::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HFileList::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AcceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    FindItem(event->position().toPoint());
    event->acceptProposedAction();
}

void HFileList::dragLeaveEvent(QDragLeaveEvent* event)
{
    RestoreSelection();
    event->accept();
}

void HFileList::RestoreSelection()
{
    if (m_lastSelected) setCurrentIndex(m_model->IndexOf(m_lastSelected));
}

void HFileList::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!AcceptsDrag(mime)) {
        event->ignore();
        return;
    }
    kit::Message drop(filemsg::kSimpleData);
    kit::Message dragged;
    if (HUserList::MessageFromMime(mime, &dragged)) {
        drop.AddInt32("dragged_item", dragged.GetInt32("dragged_item"));
        drop.AddInt32("list_index", dragged.GetInt32("list_index"));
        const QPoint p = event->position().toPoint();
        drop.AddPoint("_drop_point_", {float(p.x()), float(p.y())});
    } else {
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) drop.AddString("refs", url.toLocalFile().toStdString());
    }
    event->acceptProposedAction();
    RestoreSelection();
    m_window.SendMessage(drop);
}
