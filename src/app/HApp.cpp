#include "app/HApp.h"

#include "app/HWindow.h"
#include "kit/AlertRequest.h"
#include "store/HPrefs.h"
#include "widgets/MessageBridge.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>

namespace {

HPrefs::Environment DesktopEnvironment()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    HPrefs::Environment env;
    env.fixedFontFamily = fixed.family().toStdString();
    const QString style = fixed.styleName();
    env.fixedFontStyle = style.isEmpty() ? std::string("Regular") : style.toStdString();
    return env;
}

}  // namespace

HApp::HApp(Options options)
{
    m_bridge = std::make_unique<MessageBridge>(
        [this](const kit::Message& m) { MessageReceived(m); });

    // The store may complain before the event loop runs; its alert waits in the queue.
    const kit::Messenger self = m_bridge->Messenger();
    auto alert = [self](const std::string& title, const std::string& text) {
        self.SendMessage(kit::MakeAlertRequest(title, text));
    };
    m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", DesktopEnvironment(),
                                       options.settingsDir);
    m_prefs->SetAlertHandler(alert);
    m_prefs->LoadPrefs();
    m_soundOn = m_prefs->GetBool("sound");

    m_mainWindow = std::make_unique<HWindow>(*this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { QuitRequested(); });
}

void HApp::Start() { m_mainWindow->show(); }

HApp::~HApp()
{
    m_mainWindow.reset();
    m_prefs.reset();  // stores the settings one last time
}

kit::Messenger HApp::Messenger() const { return m_bridge->Messenger(); }

void HApp::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
    case kit::kAlertRequest:
        ShowAlert(message);
        break;
    default:
        break;
    }
}

void HApp::ShowAlert(const kit::Message& message)
{
    const QString title = QString::fromStdString(message.GetString("title"));
    const QString text = QString::fromStdString(message.GetString("text"));
    const auto kind = kit::AlertKind(message.GetInt32("kind"));
    QMessageBox box(kind == kit::AlertKind::Stop      ? QMessageBox::Critical
                    : kind == kit::AlertKind::Warning ? QMessageBox::Warning
                                                      : QMessageBox::Information,
                    title.isEmpty() ? QStringLiteral("Kobaltrine") : title, text,
                    QMessageBox::Ok, m_mainWindow.get());
    box.exec();
}

void HApp::QuitRequested() { m_prefs->StorePrefs(); }

std::string HApp::Nick() const { return m_prefs->GetString("nick"); }

void HApp::SetNick(const std::string& nick)
{
    m_prefs->SetData("nick", nick);
    m_prefs->StorePrefs();
}

int32_t HApp::Icon() const { return m_prefs->GetInt32("icon"); }

void HApp::SetIcon(int32_t icon)
{
    m_prefs->SetData("icon", icon);
    m_prefs->StorePrefs();
}

bool HApp::LoadRect(const char* key, kit::Rect* rect) const { return m_prefs->GetData(key, rect); }

void HApp::SaveRect(const char* key, const kit::Rect& rect)
{
    m_prefs->SetData(key, rect);
    m_prefs->StorePrefs();
}
