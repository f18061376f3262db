#pragma once

#include "kit/FourCC.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/MessageReceiver.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class HPrefs;
class QLineEdit;
class QPushButton;

// The one-line input dialog: a labelled text field, Cancel and a button. It holds a message to
// complete; the button (or Enter) adds the typed text as "text" (converted to the wire
// encoding, or UTF-8 for a command whose text the engine encodes) and posts the message to its
// target, then closes. An empty field does nothing.
// Floating, modal to the application, fixed in size; Cancel, Escape and Ctrl-W close it
// without posting. It deletes itself when it closes. Given a maker instead of a message, it
// posts what the maker builds from the typed text, in UTF-8.
class HDialog : public QDialog, public MessageReceiver {
    Q_OBJECT
public:
    static constexpr uint32_t kOkCode = kit::FourCC("DIOK");
    enum class TextForm { Wire, Utf8 };

    // Opens size, centred on the screen.
    HDialog(const HPrefs& prefs, const QString& title, kit::Message message, const QString& label,
            const QString& buttonLabel, kit::Messenger target, QSize size,
            QWidget* parent = nullptr, TextForm form = TextForm::Wire);
    using Maker = std::function<kit::Message(const std::string& typed)>;
    HDialog(const HPrefs& prefs, const QString& title, Maker maker, const QString& label,
            const QString& buttonLabel, kit::Messenger target, QSize size,
            QWidget* parent = nullptr);
    ~HDialog() override;

    void MessageReceived(const kit::Message& message) override;

    QLineEdit* TextField() const { return m_text; }
    QPushButton* Button() const { return m_button; }
    QPushButton* CancelButton() const { return m_cancel; }
    const kit::Message& PendingMessage() const { return m_message; }

private:
    void Accept();

    const HPrefs& m_prefs;
    kit::Message m_message;
    Maker m_maker;
    kit::Messenger m_target;
    QLineEdit* m_text = nullptr;
    QPushButton* m_button = nullptr;
    QPushButton* m_cancel = nullptr;
    TextForm m_form = TextForm::Wire;
    bool m_done = false;
};
