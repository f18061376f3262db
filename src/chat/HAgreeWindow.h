#pragma once

#include "kit/Messenger.h"

#include <QDialog>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

class HPrefs;
class QPushButton;
class QTimer;
class URLTextView;

// A read-only text window for what the server says once: its agreement after login, or a
// message from the server itself. Links in the text open when clicked. "OK" (also Enter)
// closes it; there is no close box. It deletes itself when it closes.
//
// An agreement that the server waits to have answered has "Disagree" and "Agree" (the default
// button) instead of "OK": each posts its answer (chatmsg::kDisagree or chatmsg::kAgree) to
// the messenger given and closes the window; Escape does nothing there, since the server
// lists the user only after an answer (closing it by other means answers nothing).
class HAgreeWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 100;

    // text is UTF-8 with line feeds. With `answer`, the window asks for an answer and sends it
    // there.
    HAgreeWindow(const HPrefs& prefs, const QString& title, std::string_view text, QSize size,
                 QWidget* parent = nullptr, std::optional<kit::Messenger> answer = std::nullopt);

    // "Agreement", 350 by 300, centred.
    static HAgreeWindow* Agreement(const HPrefs& prefs, std::string_view text,
                                   QWidget* parent = nullptr);
    // The same with "Disagree" and "Agree", which answer to `answer`.
    static HAgreeWindow* AgreementToAnswer(const HPrefs& prefs, std::string_view text,
                                           kit::Messenger answer, QWidget* parent = nullptr);
    // "Administrator message", 300 by 200, centred. Later messages go into the same window
    // with AddMessage.
    static HAgreeWindow* AdminMessage(const HPrefs& prefs, std::string_view text,
                                      QWidget* parent = nullptr);

    // The most an administrator message window holds: past it the oldest text leaves, so a
    // server that sends them without end costs a window of this size and no more.
    static constexpr int kMaxCharacters = 200000;
    static constexpr int kMaxBlocks = 4000;
    // Appends one more message (UTF-8) below the others, newest last, after an empty
    // line, and shows the end. Messages that come in a burst go in together at the next turn
    // of the event loop, so a flood costs one layout per turn and the window keeps answering.
    void AddMessage(std::string_view text);
    // Messages waiting for that turn.
    size_t WaitingMessages() const { return m_waiting.size(); }

    // Appends UTF-8 text and one line feed after it.
    void InsertAgreeMessage(std::string_view text);

    URLTextView* View() const { return m_view; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* AnswerButton(const QString& label, const char* name, uint32_t what);
    void InsertWaiting();

    const HPrefs& m_prefs;
    URLTextView* m_view;
    std::optional<kit::Messenger> m_answer;
    std::deque<std::string> m_waiting;  // texts for AddMessage's next turn
    size_t m_waitingBytes = 0;
    QTimer* m_nextTurn = nullptr;
};
