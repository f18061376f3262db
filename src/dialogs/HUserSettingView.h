#pragma once

#include "dialogs/IconGatherThread.h"
#include "dialogs/SettingContext.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class HIconView;
class HUserList;
class MessageBridge;
class QLineEdit;
class QPushButton;

// The "User" tab: the nick name, the icon, and the icon chooser, a grid that fills with every
// icon of the set as soon as the tab is made. When it goes away it asks the application to drop
// the pictures the chooser decoded ('MRES').
class HUserSettingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 44;
    static constexpr int kCellHeight = 28;

    HUserSettingView(const SettingContext& context, QWidget* parent = nullptr);
    ~HUserSettingView() override;

    kit::Messenger Messenger() const;
    // 'MGIM', 'MLIC', 'MADI' ("icon" int16, one or more), 'MEND'.
    void MessageReceived(const kit::Message& message);

    // The nick name as typed (UTF-8) and the icon shown.
    std::string Nick() const;
    uint32_t Icon() const;
    // Stops any gathering and empties the chooser.
    void EmptyList();

    HUserList* IconList() const { return m_list; }
    HIconView* IconView() const { return m_iconView; }
    bool IsGathering() const { return m_gather.IsRunning(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartGathering();

    SettingContext m_context;
    std::unique_ptr<MessageBridge> m_bridge;
    QLineEdit* m_nick = nullptr;
    HIconView* m_iconView = nullptr;
    HUserList* m_list = nullptr;
    IconGatherThread m_gather;
};
