#include "dialogs/ColorView.h"

#include "dialogs/SettingMessages.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

ColorView::ColorView(const QString& name, int32_t rgb, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setFixedSize(40, 18);
    setCursor(Qt::PointingHandCursor);
    SetColor(rgb);
}

int32_t ColorView::Color() const
{
    return int32_t((m_color.red() << 16) | (m_color.green() << 8) | m_color.blue());
}

void ColorView::SetColor(int32_t rgb)
{
    m_color = QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    update();
}

void ColorView::MessageReceived(const kit::Message& message)
{
    int32_t rgb;
    if (message.what == setmsg::kColorChosen && message.FindInt32("color", &rgb)) SetColor(rgb);
}

void ColorView::OpenSelector()
{
    if (m_selector) {
        m_selector->raise();
        return;
    }
    m_selector = new QColorDialog(m_color, this);
    m_selector->setWindowTitle(QStringLiteral("Color Selector"));
    m_selector->setOption(QColorDialog::DontUseNativeDialog);
    m_selector->setWindowModality(Qt::ApplicationModal);
    m_selector->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_selector, &QColorDialog::colorSelected, this, [this](const QColor& c) {
        kit::Message chosen(setmsg::kColorChosen);
        chosen.AddInt32("color", int32_t((c.red() << 16) | (c.green() << 8) | c.blue()));
        MessageReceived(chosen);
    });
    m_selector->show();
}

void ColorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenSelector();
}
