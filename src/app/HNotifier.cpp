#include "app/HNotifier.h"

#include "app/NotificationSink.h"
#include "store/HPrefs.h"

#include <QApplication>

HNotifier::HNotifier(const HPrefs& prefs, std::unique_ptr<NotificationSink> sink)
    : m_prefs(prefs),
      m_sink(std::move(sink)),
      m_active([] { return QApplication::activeWindow() != nullptr; })
{
}

HNotifier::~HNotifier() = default;

void HNotifier::SetSink(std::unique_ptr<NotificationSink> sink)
{
    m_sink = std::move(sink);
}

void HNotifier::PrivateMessage(const std::string& nick, const std::string& text, Target target)
{
    Notify(tr("Message from %1").arg(QString::fromStdString(nick)), text, std::move(target));
}

void HNotifier::Invitation(const std::string& nick, Target target)
{
    Notify(tr("Private chat invitation"),
           tr("%1 invites you to a private chat.").arg(QString::fromStdString(nick)).toStdString(),
           std::move(target));
}

void HNotifier::NickNamed(const std::string& line, QWidget* window)
{
    QPointer<QWidget> main(window);
    Notify(tr("Your nick in the chat"), line, [main]() -> QWidget* { return main; });
}

void HNotifier::Notify(const QString& summary, const std::string& body, Target target)
{
    if (!m_sink || !m_prefs.GetBool("notify") || (m_active && m_active())) return;
    const auto now = std::chrono::steady_clock::now();
    while (!m_recent.empty() && now - m_recent.front() >= kBurstPeriod) m_recent.pop_front();
    if (m_recent.size() >= kMaxBurst) return;
    m_recent.push_back(now);
    QString text = QString::fromStdString(body).simplified();
    if (text.size() > kMaxBodyChars) text = text.left(kMaxBodyChars - 1) + QChar(0x2026);
    m_sink->Show(summary, text, [target = std::move(target)] {
        if (QWidget* window = target ? target() : nullptr) BringForward(window);
    });
}

void HNotifier::BringForward(QWidget* window)
{
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
