#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/HUserList.h"

#include <cstdint>
#include <memory>

class QMenu;

// The members of a private chat room. Beyond the user list's rows and drags: its own pop-up
// menu ("Send Message", "Get User Info"), and a user dropped on it from the main user list or
// from another room is invited into this room ('PLCI' to the application).
class HPrvChatList : public HUserList {
    Q_OBJECT
public:
    // window: gets the menu's 'PRSS' and 'PRGI'; application: gets the invitations.
    HPrvChatList(kit::Messenger window, kit::Messenger application, uint32_t pcref,
                 QWidget* parent = nullptr);

    // The pop-up menu named "RIGHT_CLICK"; its items are enabled only with a member selected.
    std::unique_ptr<QMenu> MakeMenu();
    // A dragged user (code 0x10000000 with "sock") invites that user here: true. Anything
    // else is not an invitation: false.
    bool WhenDropped(const kit::Message& message);
    // A drag from the main user list ("old_window") entering: that window steps back, this
    // one comes forward and the list takes the focus.
    void WhenDragEntered(const kit::Message& message);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The members' menu, where the keyboard opens one.
    void ShowMenu(const QPoint& globalPos) override;

private:
    kit::Messenger m_window;
    kit::Messenger m_application;
    uint32_t m_pcref;
};
