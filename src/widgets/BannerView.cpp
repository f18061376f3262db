#include "widgets/BannerView.h"

#include "widgets/ShowURL.h"

#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

bool IsBannerFormat(const QByteArray& format)
{
    return format == "jpeg" || format == "jpg" || format == "png" || format == "gif";
}

}  // namespace

BannerView::BannerView(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("banner"));
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QStringLiteral("Server banner"));
    // The window may shrink below the banner: it is scaled down, never the cause of a wide
    // window.
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_opener = [](const QString& url) { return ShowURL(url); };
    hide();
}

BannerView::~BannerView() = default;

bool BannerView::Show(const QByteArray& bytes, const QString& url)
{
    Clear();
    if (bytes.isEmpty() || bytes.size() > kMostBytes) return false;
    m_bytes = bytes;
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    // The bytes say what they are; what the server called them does not.
    QImageReader reader(m_buffer.get());
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (!IsBannerFormat(format)) {
        Clear();
        return false;
    }
    const bool animated = format == "gif" && reader.supportsAnimation() && reader.imageCount() != 1;
    m_buffer->seek(0);
    if (animated) {
        m_movie = new QMovie(m_buffer.get(), format, this);
        if (!m_movie->isValid() || !m_movie->jumpToFrame(0)) {
            Clear();
            return false;
        }
        m_natural = m_movie->currentImage().size();
        setMovie(m_movie);
        m_movie->start();
    } else {
        const QImage image = reader.read();
        if (image.isNull()) {
            Clear();
            return false;
        }
        m_picture = QPixmap::fromImage(image);
        m_natural = image.size();
    }
    m_url = url;
    setCursor(m_url.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setToolTip(m_url);
    setFocusPolicy(m_url.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    // The picture is all it shows: a screen reader hears what a click does.
    setAccessibleDescription(m_url.isEmpty() ? tr("The server's picture")
                                             : tr("The server's picture, a link to %1").arg(m_url));
    show();
    Fit();
    return true;
}

void BannerView::Clear()
{
    if (m_movie) {
        m_movie->stop();
        setMovie(nullptr);
        delete m_movie;
        m_movie = nullptr;
    }
    setPixmap(QPixmap());
    m_picture = QPixmap();
    m_buffer.reset();
    m_bytes.clear();
    m_natural = {};
    m_url.clear();
    setToolTip({});
    setFocusPolicy(Qt::NoFocus);
    setAccessibleDescription({});
    hide();
}

QSize BannerView::ShownSize(int width) const
{
    if (m_natural.isEmpty()) return {};
    if (width <= 0 || m_natural.width() <= width) return m_natural;
    return m_natural.scaled(width, m_natural.height(), Qt::KeepAspectRatio);
}

void BannerView::Fit()
{
    if (m_natural.isEmpty()) return;
    const QSize shown = ShownSize(parentWidget() ? parentWidget()->width() : width());
    setFixedHeight(shown.height());
    if (m_movie) {
        m_movie->setScaledSize(shown);
    } else {
        setPixmap(shown == m_natural
                      ? m_picture
                      : m_picture.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void BannerView::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Fit();
}

void BannerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_url.isEmpty() && m_opener) m_opener(m_url);
    QLabel::mouseReleaseEvent(event);
}

void BannerView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (!m_url.isEmpty() && m_opener &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        m_opener(m_url);
        return;
    }
    QLabel::keyPressEvent(event);
}

void BannerView::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}
