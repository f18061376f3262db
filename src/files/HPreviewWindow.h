#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"
#include "transfer/FilePreview.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HPrefs;
class MessageBridge;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QStackedWidget;

namespace hl {
class MemoryDownloadJob;
struct PreviewGrant;
}  // namespace hl

// A file's preview: the text in the server's encoding, or the picture scaled to the window,
// fetched into memory and never written to disk. While it comes, a bar shows how far; what
// cannot be shown (too large, another kind, a failed fetch) is said in words. Escape or Space
// closes it. It is told its grant or its failure by the file window that asked for it, by the
// token it gave the request. GUI thread only; the window deletes itself when closed.
class HPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // name: the file's name as shown (UTF-8); type: its four-character type code.
    HPreviewWindow(HPrefs& prefs, const std::string& name, const std::string& type,
                   QWidget* parent = nullptr);
    ~HPreviewWindow() override;

    // What the request for it carries, so that its grant finds it.
    uint32_t Token() const { return m_token; }
    kit::Messenger Messenger() const;
    // MSG_PREVIEW_GRANTED, MSG_PREVIEW_FAILED, and the fetch's own messages.
    void MessageReceived(const kit::Message& message);

    // The file is larger than a preview may be: said so, with its size, and nothing fetched.
    void ShowTooLarge(uint64_t size);
    // A sentence in place of the preview.
    void ShowMessage(const QString& text);
    void ShowContent(hl::FilePreview::Content content);

    // What shows now (tests, screenshots).
    enum class Page { Progress, Text, Image, Message };
    Page Showing() const;
    QPlainTextEdit* TextView() const { return m_text; }
    QLabel* ImageView() const { return m_image; }
    QLabel* MessageView() const { return m_message; }
    QProgressBar* Bar() const { return m_bar; }
    QLabel* Status() const { return m_status; }
    // The picture at its own size (null while none shows).
    QSize ImageSize() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fetch(const hl::PreviewGrant& grant);
    void Fetched(const kit::Message& ended);
    void ScaleImage();
    // Centred over the window that opened it, and wholly on its screen.
    void PlaceOverOpener();
    void Show(Page page);
    // The file's name in quotation marks.
    QString Quoted() const;

    HPrefs& m_prefs;
    const QString m_name;
    const std::string m_type;
    const uint32_t m_token;
    std::unique_ptr<MessageBridge> m_bridge;
    std::unique_ptr<hl::MemoryDownloadJob> m_job;
    std::optional<uint64_t> m_fileSize;
    std::string m_alert;  // the fetch's own account of its failure
    QStackedWidget* m_pages = nullptr;
    QWidget* m_progressPage = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_message = nullptr;
    QPixmap m_picture;
};
