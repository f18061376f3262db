#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QDialog>

#include <memory>

class MessageBridge;
class QLabel;
class QProgressBar;

// A small floating window with one progress bar ("status") while long work runs, such as
// gathering every icon of the set. It cannot be closed by the user; the work closes it.
class HProgressWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 40;

    HProgressWindow(const QString& title, const QString& label, QWidget* parent = nullptr);
    ~HProgressWindow() override;

    kit::Messenger Messenger() const;
    // 'MRET' ("label"): starts again with that label; 'MSEM' ("value"): the bar's maximum;
    // 'UPRO': one step further; '_QRQ': closes.
    void MessageReceived(const kit::Message& message);

    QProgressBar* Bar() const { return m_bar; }
    QString Label() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<MessageBridge> m_bridge;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    bool m_closing = false;
};
