#pragma once

#include "engine/AccessBits.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QHash>
#include <QListWidget>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class HUserItem;
class QDrag;
class QMimeData;

// The list of users: rows of HUserItem, a pop-up menu on the right button, the invocation
// message on double click, and a selected user can be dragged onto chat views and member
// lists. Menu choices and the invocation message go to the window's messenger. Like every
// widget it is used from the GUI thread only.
class HUserList : public QListWidget {
    Q_OBJECT
public:
    // Our in-process drags carry one flattened kit::Message under this type.
    static constexpr const char* kMessageMimeType = "application/x-kobaltrine-message";
    // The code of a dragged user: "sock" (int32), "old_window" (int64), "nick" (UTF-8 string).
    // "old_window" names the source window by WindowId, since pointers are never flattened;
    // FindWindow turns it back into the window while that window is still open.
    static constexpr uint32_t kUserDragCode = 0x10000000;

    explicit HUserList(kit::Messenger window, QWidget* parent = nullptr);
    ~HUserList() override;

    // Posted on double click, with "index" (int32) of the row added ('CHSM' in the main
    // window). Nothing is posted while it is empty (code 0).
    void SetInvocationMessage(kit::Message message) { m_invocation = std::move(message); }

    // The list owns what it holds; DeleteItem hands the row back to the caller.
    void AddUserItem(HUserItem* item);
    HUserItem* DeleteItem(int index);
    void RemoveAll();
    HUserItem* UserItemAt(int index) const;
    int CountItems() const { return count(); }
    // The row of that user, or -1; the newest entry of a reused id wins. A hash lookup, so
    // thousands of joins and changes never walk the list.
    int IndexOfUser(uint32_t sock) const;
    // The icon number of that user, or 0.
    uint16_t FindUserIcon(uint32_t sock) const;
    HUserItem* SelectedUser() const;
    // Marks the row of that user as one's own (and no other); 0 marks none.
    void MarkOwnUser(uint32_t sock);
    // The row marked as one's own, or -1.
    int OwnRow() const;
    // The nicks in list order, for nick completion.
    QStringList Nicks() const;

    kit::Message DragMessage(const HUserItem& item) const;

    // What the server lets the user do, for the pop-up menu (nothing is forbidden while unset
    // or while the server has sent no access bits).
    using AccessSource = std::function<std::optional<AccessBits>()>;
    void SetAccessSource(AccessSource source) { m_access = std::move(source); }
    std::optional<AccessBits> Access() const { return m_access ? m_access() : std::nullopt; }

    static int64_t WindowId(const QWidget* window);
    static QWidget* FindWindow(int64_t id);
    // The message of one of our drags, false for anything else or damaged data.
    static bool MessageFromMime(const QMimeData* mime, kit::Message* out);

protected:
    // The Menu key (and Shift+F10) opens the pop-up menu at the current user: the mouse's
    // own context menu events are prevented, as its right button opens the menu on press.
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Enter on the current user does what a double click does.
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Runs the drag and owns it from here on.
    virtual void ExecDrag(QDrag* drag);
    // The pop-up menu at that point, from the right button or the keyboard.
    virtual void ShowMenu(const QPoint& globalPos);

private:
    void Invoke(int row);
    // The newest row of `sock` by walking the list from the end: -1 when there is none.
    int ScanForUser(uint32_t sock) const;

    // User id to row, kept by AddUserItem, DeleteItem and RemoveAll.
    QHash<uint32_t, int> m_rows;

    kit::Messenger m_window;
    kit::Message m_invocation;
    AccessSource m_access;
    int m_pressedRow = -1;
    bool m_pressedWasSelected = false;
};
