#include "dialogs/HProgressWindow.h"

#include "dialogs/SettingMessages.h"
#include "widgets/MessageBridge.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

HProgressWindow::HProgressWindow(const QString& title, const QString& label, QWidget* parent)
    : QDialog(parent)
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    setWindowTitle(title);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(1);
    m_label = new QLabel(label, this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("status"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(12);
    m_bar->setRange(0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    setFixedSize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
}

HProgressWindow::~HProgressWindow() = default;

kit::Messenger HProgressWindow::Messenger() const
{
    return m_bridge->Messenger();
}

QString HProgressWindow::Label() const
{
    return m_label->text();
}

void HProgressWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case setmsg::kProgressReset:
            m_label->setText(QString::fromStdString(message.GetString("label")));
            m_bar->setRange(0, 0);
            m_bar->setValue(0);
            break;
        case setmsg::kProgressTotal:
            m_bar->setRange(0, std::max(message.GetInt32("value"), 0));
            m_bar->setValue(0);
            break;
        case setmsg::kProgressStep:
            if (m_bar->value() < m_bar->maximum()) m_bar->setValue(m_bar->value() + 1);
            break;
        case setmsg::kQuitRequested:
            m_closing = true;
            close();
            break;
        default:
            break;
    }
}

void HProgressWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this one ends with its work.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void HProgressWindow::closeEvent(QCloseEvent* event)
{
    if (m_closing)
        event->accept();
    else
        event->ignore();
}
