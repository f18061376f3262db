#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/MessageReceiver.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class HPrefs;
class QLabel;
class QPushButton;

// An invitation into another user's private chat room: "Join" or "Decline", answered straight
// to the engine. It cannot be closed any other way; it deletes itself once answered.
class InvitationWindow : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 80;

    // name: the inviter's (UTF-8). Opens kWidth by kHeight, centred.
    InvitationWindow(const std::string& name, uint32_t pcref, kit::Messenger engine,
                     QWidget* parent = nullptr);
    ~InvitationWindow() override;

    // 'MJOI' joins, 'MREF' declines; either closes the window.
    void MessageReceived(const kit::Message& message) override;

    uint32_t PrivateChatReference() const { return m_pcref; }
    QLabel* TitleLabel() const { return m_title; }
    QLabel* TimeLabel() const { return m_time; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Answer(uint32_t engineCode);

    uint32_t m_pcref;
    kit::Messenger m_engine;
    QLabel* m_title = nullptr;
    QLabel* m_time = nullptr;
    bool m_answered = false;
};
