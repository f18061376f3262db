#pragma once

#include "app/URLTextView.h"
#include "kit/Messenger.h"

#include <QTextCharFormat>

#include <cstdint>
#include <string>
#include <vector>

class HPrefs;

// A chat log: lines are appended at its end, links in them are coloured with "url_color" as
// they arrive, and a user dropped on it from a user list is greeted in that chat.
class ChatLogView : public URLTextView {
    Q_OBJECT
public:
    // Where a style starts, in bytes of the UTF-8 text being inserted; it lasts up to the next
    // run or the end of the text.
    struct TextRun {
        size_t offset = 0;
        QTextCharFormat format;
    };

    // Links start no earlier than this byte of an inserted text, so the speaker's part of a
    // chat line (its nick and colon) is never taken for a link.
    static constexpr size_t kFirstLinkByte = 14;

    // application: where the greeting goes ('CHIC', or 'PCSM' for a private chat).
    ChatLogView(const HPrefs& prefs, kit::Messenger application, QWidget* parent = nullptr);

    // 0 (the default) for the public chat, else the private chat this log belongs to.
    void SetPrivateChatReference(int32_t pcref) { m_pcref = pcref; }
    int32_t PrivateChatReference() const { return m_pcref; }

    // Appends UTF-8 text at the end with the given styles (the format at the end of the log
    // where no run covers the start), then colours its links.
    void InsertText(const std::string& text, const std::vector<TextRun>& runs = {});
    void ScrollToEnd();

    // A message carrying a string "nick" greets that user and returns true; anything else is
    // left alone (false).
    bool WhenDropped(const kit::Message& message);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const HPrefs& m_prefs;
    kit::Messenger m_application;
    int32_t m_pcref = 0;
};
