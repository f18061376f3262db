#include "files/HFileCaption.h"

#include "widgets/Pictures.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int kPoleWidth = 7;
constexpr int kPoleHeight = 6;
}  // namespace

HFileCaption::HFileCaption(Counter counter, QWidget* parent)
    : QWidget(parent), m_counter(std::move(counter))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("count"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ten pixels high, as a 10-point face is at 72 dots per inch: it then fits beside a
    // scroll bar, where the file windows put it.
    QFont font = m_text->font();
    font.setPixelSize(10);
    m_text->setFont(font);
    auto* layout = new QHBoxLayout(this);
    // Room for the indicator at the right end.
    layout->setContentsMargins(3, 0, 3 + kPoleWidth + 4, 0);
    layout->addWidget(m_text, 1);
    if (m_counter) SetNumber(0);

    m_pulse = new QTimer(this);
    connect(m_pulse, &QTimer::timeout, this, [this] { Pulse(); });
    m_pulse->start(100);
    StartBarberPole();
}

HFileCaption::~HFileCaption()
{
    delete m_pole;
}

QString HFileCaption::NumberText(int n)
{
    return tr("%n item(s)", "", n);
}

void HFileCaption::SetNumber(int n)
{
    m_shown = n;
    m_text->setToolTip({});
    m_full = NumberText(n);
    ShowText();
}

void HFileCaption::SetLabel(const QString& text)
{
    // The text stays until the count changes from what it is now.
    if (m_counter) m_shown = m_counter();
    m_full = text;
    m_text->setToolTip(text);
    ShowText();
}

QString HFileCaption::Label() const
{
    return m_full;
}

void HFileCaption::ShowText()
{
    // A long text (a server's reason) shows its beginning; the tool tip holds all of it.
    const QFontMetrics metrics(m_text->font());
    m_text->setText(metrics.horizontalAdvance(m_full) <= m_text->width()
                        ? m_full
                        : metrics.elidedText(m_full, Qt::ElideRight, m_text->width()));
}

void HFileCaption::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ShowText();
}

void HFileCaption::StartBarberPole()
{
    m_busy = true;
    update();
}

void HFileCaption::StopBarberPole()
{
    m_busy = false;
    update();
}

void HFileCaption::Pulse()
{
    if (m_counter) {
        const int n = m_counter();
        if (n != m_shown) SetNumber(n);
    }
    if (m_busy) update(PoleRect().adjusted(-1, -1, 1, 1));
}

QRect HFileCaption::PoleRect() const
{
    const QRect inner = rect().adjusted(3, 2, -3, -2);
    return QRect(inner.right() - kPoleWidth + 1, inner.top() + (inner.height() - kPoleHeight) / 2,
                 kPoleWidth, kPoleHeight);
}

void HFileCaption::paintEvent(QPaintEvent*)
{
    if (!m_busy) return;
    QPainter p(this);
    const QRect pole = PoleRect();
    if (!m_pole) m_pole = new QPixmap(Pictures::Pixmap("BMP:BARBERPOLE", kPoleHeight));
    p.save();
    p.setClipRect(pole);
    p.drawPixmap(pole.left() - m_phase, pole.top(), *m_pole);
    p.restore();
    const QRect frame = pole.adjusted(-1, -1, 0, 0);
    p.setPen(QColor(150, 150, 150));
    p.drawLine(frame.topLeft(), frame.topRight());
    p.drawLine(frame.topLeft(), frame.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(frame.bottomLeft() + QPoint(1, 1), frame.bottomRight() + QPoint(1, 1));
    p.drawLine(frame.topRight() + QPoint(1, 0), frame.bottomRight() + QPoint(1, 1));
    // Each drawing steps the stripes on by one pixel, 5 down to 0 and round again.
    m_phase = m_phase == 0 ? 5 : m_phase - 1;
}
