/*
 * Fetches one of the server's files into memory and shows it as text, as a picture, or as a
 * sentence saying why neither can be had. Whoever asks for the preview gives the window's token
 * along, and the answer comes back through the bridge to MessageReceived. A grant goes to Fetch,
 * which checks the sizes and starts a download job; the job's status, progress, alerts and end
 * arrive at the same MessageReceived. Fetched then takes the bytes, and ShowContent chooses the
 * page. While m_job is held a fetch has been begun, and further grants or refusals are passed
 * over.
 */
#include "files/HPreviewWindow.h"

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/WireText.h"
#include "kit/AlertRequest.h"
#include "store/HPrefs.h"
#include "transfer/MemoryDownloadJob.h"
#include "transfer/TransferMessages.h"
#include "widgets/MessageBridge.h"
#include "widgets/SizeWords.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

// Tokens of previews, counted across windows: a late grant never finds another's window.
uint32_t g_nextToken = 1;

}  // namespace

// The pages and their widgets are made here once; later steps only fill them and switch between
// them. The last two calls need what comes before: Show picks among all four pages, and
// PlaceOverOpener centres the size set by resize.
HPreviewWindow::HPreviewWindow(HPrefs& prefs, const std::string& name, const std::string& type,
                               QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_prefs(prefs),
      m_name(QString::fromStdString(name)),
      m_type(type),
      m_token(g_nextToken++)
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    // Closing destroys the window, and a running fetch with it, so whoever keeps a pointer needs a
    // guarded one, such as the QPointer in HFileWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("previewwindow"));
    setWindowTitle(tr("Preview of %1").arg(m_name));
    resize(640, 480);

    m_pages = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_progressPage = new QWidget(m_pages);
    auto* progress = new QVBoxLayout(m_progressPage);
    progress->addStretch();
    m_status = new QLabel(tr("Asking the server for %1...").arg(Quoted()), m_progressPage);
    m_status->setObjectName(QStringLiteral("previewstatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setTextFormat(Qt::PlainText);  // names come from the server
    m_bar = new QProgressBar(m_progressPage);
    m_bar->setObjectName(QStringLiteral("previewbar"));
    m_bar->setAccessibleName(tr("Preview progress"));
    // A range of 0 to 0 makes the bar a busy indicator, until MSG_TRANSFER_MAXIMUM brings a real
    // maximum.
    m_bar->setRange(0, 0);
    progress->addWidget(m_status);
    progress->addWidget(m_bar);
    progress->addStretch();
    m_pages->addWidget(m_progressPage);

    m_text = new QPlainTextEdit(m_pages);
    m_text->setObjectName(QStringLiteral("previewtext"));
    m_text->setAccessibleName(tr("Text of %1").arg(m_name));
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->installEventFilter(this);
    m_pages->addWidget(m_text);

    m_image = new QLabel(m_pages);
    m_image->setObjectName(QStringLiteral("previewimage"));
    m_image->setAccessibleName(tr("Picture of %1").arg(m_name));
    m_image->setAlignment(Qt::AlignCenter);
    // The label never asks for the picture's size: the window decides, the picture follows.
    m_image->setMinimumSize(1, 1);
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pages->addWidget(m_image);

    m_message = new QLabel(m_pages);
    m_message->setObjectName(QStringLiteral("previewmessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Left to itself a QLabel guesses the format, and a name or failure text with tags in it would
    // be drawn as rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setMargin(24);
    m_pages->addWidget(m_message);

    Show(Page::Progress);
    PlaceOverOpener();
}

// Centres the window on its opener's window, then pushes it back inside the screen's available
// area. It runs before the window is shown and again when a picture has changed its size. Without
// an opener the box starts at 0,0 and is only pushed inside.
void HPreviewWindow::PlaceOverOpener()
{
    // The frame as the window manager draws it once shown; before that, room for a title bar.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame =
        isVisible() && outer != inner
            ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom())
            : QMargins(4, 32, 4, 4);
    // Placed by its inside, which every platform places alike, the frame kept on the screen.
    QRect box(QPoint(), size());
    const QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    if (opener) box.moveCenter(opener->frameGeometry().center());
    if (const QScreen* on = opener ? opener->screen() : screen()) {
        const QRect room = on->availableGeometry().marginsRemoved(frame);
        // QRect::right() is the last pixel inside, hence the + 1. With room from 4 to 1915 and a
        // box 640 wide, the furthest left edge is 1276, so a box at 1500 moves there. The lower
        // bound is applied last: a box 2000 wide would get -84 and is put at 4, so that its left
        // edge, and likewise its top, stays in view.
        box.moveLeft(std::max(room.left(), std::min(box.left(), room.right() + 1 - box.width())));
        box.moveTop(std::max(room.top(), std::min(box.top(), room.bottom() + 1 - box.height())));
    }
    setGeometry(box);
}

// Members are destroyed only after this body has run, so the bridge that the job posts to still
// exists while the job is being ended.
HPreviewWindow::~HPreviewWindow()
{
    // The fetch stops with the window; its thread posts nothing more.
    m_job.reset();
}

kit::Messenger HPreviewWindow::Messenger() const
{
    return m_bridge->Messenger();
}

QString HPreviewWindow::Quoted() const
{
    return tr("\u201C%1\u201D", "a file's name in quotes").arg(m_name);
}

void HPreviewWindow::Show(Page page)
{
    // The page's number is the index, so this order must follow the enumerators of Page; a page
    // added there needs its widget at the same place here.
    QWidget* pages[] = {m_progressPage, m_text, m_image, m_message};
    m_pages->setCurrentWidget(pages[int(page)]);
    // With the focus in the text the arrow and page keys scroll at once; eventFilter still sees
    // Space and Escape first.
    if (page == Page::Text) m_text->setFocus();
}

// Read from the stack itself, so there is no second record of the page to keep in step.
HPreviewWindow::Page HPreviewWindow::Showing() const
{
    QWidget* current = m_pages->currentWidget();
    if (current == m_text) return Page::Text;
    if (current == m_image) return Page::Image;
    if (current == m_message) return Page::Message;
    return Page::Progress;
}

// The size of the picture as read, not as scaled for the window; an invalid QSize as long as no
// picture has been read.
QSize HPreviewWindow::ImageSize() const
{
    return m_picture.isNull() ? QSize() : m_picture.size();
}

void HPreviewWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case MSG_PREVIEW_GRANTED:
            // The token keeps out an answer meant for another window, and the test of m_job keeps
            // a second grant from replacing a fetch already begun.
            if (const auto* grant = message.Body<hl::PreviewGrant>();
                grant && grant->token == m_token && !m_job)
                Fetch(*grant);
            break;
        case MSG_PREVIEW_FAILED:
            if (const auto* failed = message.Body<hl::PreviewFailed>();
                failed && failed->token == m_token && !m_job) {
                ShowMessage(tr("%1 could not be previewed: %2.")
                                .arg(Quoted(), QString::fromStdString(failed->text)));
            }
            break;
        case hl::MSG_TRANSFER_STATUS:
            m_status->setText(Quoted() + QStringLiteral("  ") +
                              QString::fromStdString(message.GetString("text")));
            break;
        case hl::MSG_TRANSFER_MAXIMUM:
            // The bar counts in int, so a 64-bit maximum is cut to INT32_MAX instead of wrapping
            // to a negative number.
            m_bar->setRange(0, int(std::min<int64_t>(message.GetInt64("max_value"), INT32_MAX)));
            break;
        case hl::MSG_TRANSFER_ADVANCE:
            // QProgressBar ignores a value beyond its range, so 1200 done of 1000 is set as 1000;
            // otherwise the bar would stay where it was.
            m_bar->setValue(int(std::min<int64_t>(message.GetInt64("done"), m_bar->maximum())));
            break;
        case kit::kAlertRequest:
            // The fetch's own words for its failure; its end follows.
            m_alert = kit::AlertOf(message).text;
            break;
        case hl::MSG_TRANSFER_ENDED:
            Fetched(message);
            break;
        default:
            break;
    }
}

void HPreviewWindow::ShowTooLarge(uint64_t size)
{
    ShowMessage(
        tr("%1 is %2: larger than the %3 a preview may be. Download it to see it.")
            .arg(Quoted(), SizeWords::Of(size), SizeWords::Of(hl::FilePreview::kMostBytes)));
}

void HPreviewWindow::ShowMessage(const QString& text)
{
    m_message->setText(text);
    Show(Page::Message);
}

// Expects that no job is held, which MessageReceived has checked. It ends in one of three ways: a
// sentence that the file is too large, the content of an empty file at once, or a started job
// whose end leads to Fetched.
void HPreviewWindow::Fetch(const hl::PreviewGrant& grant)
{
    const uint64_t size = grant.fileSize.value_or(grant.transferSize);
    // Both limits are tested before transferSize is narrowed to 32 bits for the job below; a size
    // of 4294967396 would become 100 there.
    if (size > hl::FilePreview::kMostBytes || grant.transferSize > hl::FilePreview::kMostFetched)
        return ShowTooLarge(size);
    // Kept for Fetched, which needs it to get the file's data out of the bytes that came.
    m_fileSize = grant.fileSize;
    // With nothing to transfer no job is made and no end will arrive, so the content is shown from
    // here. There are no bytes to decode, hence no encoding is looked up.
    if (grant.transferSize == 0) return ShowContent(hl::FilePreview::Read({}, m_type, 0));
    hl::TransferJob::Params params;
    params.address = grant.address;
    params.port = grant.port;
    params.ref = grant.ref;
    params.settings = &m_prefs;
    params.silenceLimit = std::chrono::seconds(30);
    params.tlsFingerprint = grant.tlsFingerprint;
    const kit::Messenger self = Messenger();
    // Its alerts come here and are said in the window, never in a box of their own.
    m_job = std::make_unique<hl::MemoryDownloadJob>(params, uint32_t(grant.transferSize),
                                                    size_t(hl::FilePreview::kMostFetched),
                                                    hl::TransferTargets{self, self, self});
    if (!m_job->Start()) ShowMessage(tr("%1 could not be fetched.").arg(Quoted()));
}

void HPreviewWindow::Fetched(const kit::Message& ended)
{
    // Without a job there are no bytes to take, so such an end is dropped and the page stays as it
    // is.
    if (!m_job) return;
    const auto result = hl::TransferResult(ended.GetInt32("result"));
    // The job holds the bytes, so they are taken out before it is destroyed.
    std::vector<uint8_t> bytes = m_job->TakeBytes();
    m_job.reset();
    switch (result) {
        case hl::TransferResult::Done:
            break;
        case hl::TransferResult::Cancelled:
            return;
        case hl::TransferResult::Silent:
            return ShowMessage(
                tr("%1 could not be fetched: the server sent nothing for too long.").arg(Quoted()));
        case hl::TransferResult::Broken:
            return ShowMessage(
                tr("%1 could not be fetched: the connection broke off after %2 of %3.")
                    .arg(Quoted(), SizeWords::Of(uint64_t(ended.GetInt64("bytes"))),
                         SizeWords::Of(uint64_t(ended.GetInt64("total")))));
        // m_alert was filled by an alert that came before this end; without one the general
        // wording stands in.
        default: {
            const QString why = m_alert.empty() ? tr("the transfer could not start")
                                                : QString::fromStdString(m_alert);
            return ShowMessage(tr("%1 could not be fetched: %2").arg(Quoted(), why));
        }
    }
    const int32_t encoding = hl::WireText(m_prefs).Encoding();
    ShowContent(hl::FilePreview::Read(hl::FilePreview::DataOf(std::move(bytes), m_fileSize), m_type,
                                      encoding));
}

// Reached from Fetch for an empty file and from Fetched for the rest. Text and pictures return
// from their cases; what is left falls through to the sentence at the end.
void HPreviewWindow::ShowContent(hl::FilePreview::Content content)
{
    switch (content.kind) {
        case hl::FilePreview::Kind::Text:
            m_text->setPlainText(QString::fromStdString(content.text));
            Show(Page::Text);
            return;
        case hl::FilePreview::Kind::Image: {
            QImage image;
            if (!image.loadFromData(content.bytes.data(), int(content.bytes.size()),
                                    content.imageFormat.c_str())) {
                return ShowMessage(tr("%1 looks like a %2 picture but could not be read.")
                                       .arg(Quoted(), QString::fromStdString(content.imageFormat)));
            }
            // Set before the resize below, because resizeEvent scales from m_picture.
            m_picture = QPixmap::fromImage(std::move(image));
            // As large as the picture, within most of the screen; smaller ones are not blown up.
            QSize want = m_picture.size();
            // Each side is limited on its own: with 1920 by 1040 available, a picture of 4000 by
            // 3000 gives a window of 1536 by 832, and ScaleImage then fits the picture in by its
            // proportions.
            if (const QScreen* s = screen())
                want = want.boundedTo(s->availableGeometry().size() * 0.8);
            // A tiny picture still gets a usable window: 100 by 50 becomes 200 by 150, with the
            // picture centred at its own size.
            resize(want.expandedTo(QSize(200, 150)));
            PlaceOverOpener();
            Show(Page::Image);
            // Resizing to the size the window already has brings no resizeEvent, so the picture is
            // put into the label here as well.
            ScaleImage();
            return;
        }
        case hl::FilePreview::Kind::Other:
            break;
    }
    // A type of blanks alone counts as none, so the sentence never quotes an empty type.
    const QString type = QString::fromStdString(m_type).trimmed();
    ShowMessage(type.isEmpty()
                    ? tr("%1 is neither text nor a picture that can be previewed.").arg(Quoted())
                    : tr("%1 is neither text nor a picture that can be previewed (its type is "
                         "\u201C%2\u201D).")
                          .arg(Quoted(), type));
}

// Scales from the full picture each time, not from what the label holds, so a window made small
// and large again stays sharp. A picture of 1000 by 500 in a label of 640 by 480 is drawn at 640
// by 320.
void HPreviewWindow::ScaleImage()
{
    // Resize events also come before there is a picture, and in windows that show text or a
    // message.
    if (m_picture.isNull()) return;
    const QSize room = m_image->size();
    const bool fits = m_picture.width() <= room.width() && m_picture.height() <= room.height();
    m_image->setPixmap(
        fits ? m_picture : m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void HPreviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ScaleImage();
}

void HPreviewWindow::keyPressEvent(QKeyEvent* event)
{
    // Only the bare keys close the window; with a modifier held they go on to QWidget.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) &&
        event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The text view would take Space and Escape for itself.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Escape || key->key() == Qt::Key_Space) &&
            key->modifiers() == Qt::NoModifier) {
            close();
            // The event ends here, so the text view does not scroll on Space. The window is still
            // alive at this point, as Qt deletes a closed window later from the event loop.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
