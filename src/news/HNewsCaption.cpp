#include "news/HNewsCaption.h"

#include "widgets/Pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kPoleWidth = 36;
constexpr int kPoleHeight = 6;

}  // namespace

HNewsCaption::HNewsCaption(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setTextFormat(Qt::PlainText);
    QFont small = m_label->font();
    small.setPointSize(std::max(small.pointSize() - 1, 8));
    m_label->setFont(small);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, kPoleWidth + 10, 1);
    layout->addWidget(m_label, 1);
    setFixedHeight(std::max(m_label->sizeHint().height() + 2, kPoleHeight + 6));

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_phase = m_phase == 0 ? 5 : m_phase - 1;
        update(PoleRect());
    });
}

void HNewsCaption::SetLabel(const QString& text)
{
    m_label->setText(text);
}

QString HNewsCaption::Label() const
{
    return m_label->text();
}

void HNewsCaption::StartBarberPole()
{
    m_busy = true;
    m_timer->start(100);
    update();
}

void HNewsCaption::StopBarberPole()
{
    m_busy = false;
    m_timer->stop();
    update();
}

QRect HNewsCaption::PoleRect() const
{
    const int top = (height() - kPoleHeight) / 2;
    return QRect(width() - kPoleWidth - 6, top, kPoleWidth, kPoleHeight).adjusted(-1, -1, 1, 1);
}

void HNewsCaption::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_busy) return;
    if (m_stripes.isNull()) m_stripes = Pictures::Pixmap("BMP:BARBERPOLE", kPoleHeight);
    QPainter p(this);
    const QRect frame = PoleRect();
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    p.setPen(QColor(150, 150, 150));
    p.drawLine(frame.topLeft(), frame.topRight());
    p.drawLine(frame.topLeft(), frame.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(frame.bottomLeft(), frame.bottomRight());
    p.drawLine(frame.topRight(), frame.bottomRight());
    if (!m_stripes.isNull())
        p.drawTiledPixmap(inside, m_stripes, QPoint(m_phase, 0));
    else
        p.fillRect(inside, palette().highlight());
}
