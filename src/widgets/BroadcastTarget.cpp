#include "widgets/BroadcastTarget.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

BroadcastTarget::~BroadcastTarget() = default;

void BroadcastTarget::Broadcast(const kit::Message& message)
{
    // A receiver may open or close windows; walk a guarded copy of the list.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
    for (const QPointer<QWidget>& w : windows) {
        if (auto* target = dynamic_cast<BroadcastTarget*>(w.data()))
            target->BroadcastReceived(message);
    }
}
