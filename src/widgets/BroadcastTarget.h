#pragma once

#include "kit/Message.h"

// A top-level window that takes the application's notices to every open window, such as
// 'MSEF' (the chat font and colours changed). A window joins simply by deriving from this;
// nobody has to keep a list of them.
class BroadcastTarget {
public:
    virtual ~BroadcastTarget();

    virtual void BroadcastReceived(const kit::Message& message) = 0;

    // Hands the message to every top-level widget that is a BroadcastTarget, on the GUI thread.
    static void Broadcast(const kit::Message& message);
};
