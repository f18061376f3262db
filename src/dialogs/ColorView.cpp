#include "dialogs/ColorView.h"

#include "dialogs/SettingMessages.h"

#include <QAccessibleWidget>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A swatch is a button to assistive technology: pressing it opens the selector, and its
// description says the colour it shows.
class ColorViewAccessible : public QAccessibleWidget {
public:
    explicit ColorViewAccessible(ColorView* view) : QAccessibleWidget(view, QAccessible::PushButton)
    {
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) static_cast<ColorView*>(widget())->OpenSelector();
    }
};

QAccessibleInterface* ColorViewFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ColorView") && object && object->isWidgetType())
        return new ColorViewAccessible(static_cast<ColorView*>(object));
    return nullptr;
}

}  // namespace

ColorView::ColorView(const QString& name, int32_t rgb, QWidget* parent) : QWidget(parent)
{
    static const bool factory = [] {
        QAccessible::installFactory(ColorViewFactory);
        return true;
    }();
    (void)factory;
    setObjectName(name);
    setFixedSize(40, 18);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it and Space or Enter opens the selector, as on a button.
    setFocusPolicy(Qt::StrongFocus);
    SetColor(rgb);
}

int32_t ColorView::Color() const
{
    return int32_t((m_color.red() << 16) | (m_color.green() << 8) | m_color.blue());
}

void ColorView::SetColor(int32_t rgb)
{
    m_color = QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    setAccessibleDescription(tr("Colour %1").arg(m_color.name()));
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
    m_selector->setWindowTitle(tr("Color Selector"));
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
    QRect swatch = rect();
    if (hasFocus()) {
        // A ring in the highlight colour around a narrower swatch: seen on any colour.
        p.fillRect(rect(), palette().color(QPalette::Highlight));
        p.fillRect(rect().adjusted(2, 2, -2, -2), palette().color(QPalette::Base));
        swatch = rect().adjusted(3, 3, -3, -3);
    }
    p.fillRect(swatch, m_color);
    p.setPen(Qt::black);
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void ColorView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        OpenSelector();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ColorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenSelector();
}

void ColorView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void ColorView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
