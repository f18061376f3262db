#pragma once

#include <QByteArray>
#include <QLabel>
#include <QString>

#include <memory>

class QBuffer;
class QMovie;

// The server's banner across the top of the main window: a JPEG, PNG or GIF (animated ones
// play) at its own size, scaled down to the window's width when wider. A click opens the
// server's web address when it gave one. Bytes that are not such an image show nothing.
class BannerView : public QLabel {
    Q_OBJECT
public:
    // Banners larger than this are not shown.
    static constexpr qsizetype kMostBytes = 1024 * 1024;

    explicit BannerView(QWidget* parent = nullptr);
    ~BannerView() override;

    // False (and nothing shown) for bytes that are not a JPEG, PNG or GIF image.
    bool Show(const QByteArray& bytes, const QString& url);
    void Clear();
    bool IsShowing() const { return !isHidden(); }
    bool IsAnimated() const { return m_movie != nullptr; }
    const QString& Url() const { return m_url; }
    // The size the banner is shown at, for a given width it may take.
    QSize ShownSize(int width) const;

    // Opens a link; ShowURL unless replaced (tests see what would open).
    void SetOpener(std::function<bool(const QString&)> opener) { m_opener = std::move(opener); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A banner with a web address is reached by Tab, and Enter or Space opens the address.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Fit();

    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    QMovie* m_movie = nullptr;
    QPixmap m_picture;
    QSize m_natural;
    QString m_url;
    std::function<bool(const QString&)> m_opener;
};
