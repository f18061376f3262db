#pragma once

#include "engine/WireName.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include "files/HFileListModel.h"

#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HFileItem;

// The list of a file window: a sortable column view over HFileListModel with one selected row
// at a time. It turns the mouse into window commands: the context menu, the invocation
// message on double click or Enter ('FICM'), the drag of a row, and drops (desktop files or a
// row dragged within the list), all posted to the window's messenger as 'DATA'. Expanding a
// folder row empties it and asks the window for its listing. GUI thread only.
class HFileList : public QTreeView {
    Q_OBJECT
public:
    // What a dragged row carries (under the in-process message type): "dragged_item" int32 the
    // row's index, "list_index" int32 its position, "window" int64 the list's WindowId.
    static constexpr uint32_t kRowDragCode = 0x10000001;

    // One entry of the context menu; separators have no label.
    struct MenuEntry {
        const char* label;
        const char* picture;
        uint32_t what;
        bool enabled;
        std::string whyNot;  // the tool tip of an item the rights disable
    };
    // Why a command may not be used on a row (null: none selected), "" when it may: the
    // user's access rights. Empty allows all.
    using CommandFilter = std::function<std::string(uint32_t what, const HFileItem* row)>;

    HFileList(bool showModified, int nameWidth, kit::Messenger window, QWidget* parent = nullptr);
    ~HFileList() override;

    HFileListModel* Model() const { return m_model; }

    void AddFileItem(std::unique_ptr<HFileItem> item);
    void AddFileItemUnder(std::unique_ptr<HFileItem> item, HFileItem* parent);
    // A whole listing under parent (null: the top level), sorted as the list is; rows already
    // sorted by sortedBy are not sorted again when the list still sorts that way.
    void AddFileItems(std::vector<std::unique_ptr<HFileItem>> items, HFileItem* parent,
                      std::optional<HFileListModel::SortKey> sortedBy = std::nullopt);
    void RemoveFileItem(HFileItem* item);
    int RemoveChildItems(HFileItem* item);
    void RemoveAll();
    HFileItem* FindItem(uint32_t index) const;
    // The row under a viewport point, or null.
    HFileItem* ItemAt(const QPoint& point) const;
    // While something is dragged over the list: selects the row under the point when it is a
    // folder row or the last selected row, else clears the selection; returns the row.
    HFileItem* FindItem(const QPoint& point);

    // The received names from the top-level ancestor down to the item, joined by "\".
    static std::string GetItemPath(const HFileItem* item);
    // The levels of such a path, as bytes, for a command to the engine.
    static hl::WirePath WirePathOf(std::string_view path);
    // A row below parent (null: the top level) shown as name or as name + ".hpf".
    bool FindSameItem(const std::string& name, const HFileItem* parent) const;
    // A top-level row shown as name.
    bool FindSameItem(const std::string& name) const;

    HFileItem* SelectedItem() const;
    void SelectItem(HFileItem* item);
    HFileItem* LastSelected() const { return m_lastSelected; }
    // Expands a folder row (which lists it) or collapses it.
    void ToggleExpanded(HFileItem* item);
    bool IsExpanded(const HFileItem* item) const;
    int NameColumnWidth() const;
    int CountItems() const;

    // Called when a folder row has been expanded and emptied: list it.
    void SetExpandHandler(std::function<void(HFileItem*)> handler)
    {
        m_onExpand = std::move(handler);
    }
    void SetCommandFilter(CommandFilter filter) { m_filter = std::move(filter); }
    std::string WhyNot(uint32_t what, const HFileItem* row) const
    {
        return m_filter ? m_filter(what, row) : std::string();
    }

    // The context menu for a selected row (null: none), as the table of enabled states says.
    static std::vector<MenuEntry> MenuEntries(const HFileItem* selected,
                                              const CommandFilter& filter = {});
    // The menu now open, if any (tests, screenshots).
    QMenu* OpenMenu() const { return m_menu; }
    // The message a drag of this row carries.
    kit::Message DragMessage(const HFileItem& item) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool AcceptsDrag(const QMimeData* mime) const;
    void RestoreSelection();
    void Expanded(const QModelIndex& index);

    HFileListModel* m_model = nullptr;
    kit::Messenger m_window;
    HFileItem* m_lastSelected = nullptr;
    std::function<void(HFileItem*)> m_onExpand;
    CommandFilter m_filter;
    QPointer<QMenu> m_menu;
};
