#pragma once

#include "kit/Geometry.h"
#include "kit/Messenger.h"

#include <QObject>

#include <filesystem>
#include <memory>

class HPrefs;
class HWindow;
class MessageBridge;

// The application: owns the settings and the long-lived windows, and is the switchboard for
// messages between the core and the windows. It needs a QApplication to exist; main() makes
// one, and tests make their own and build HApp over a settings folder of theirs.
class HApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::filesystem::path settingsDir;  // empty: the user's settings folder
    };

    explicit HApp(Options options = {});
    ~HApp() override;

    // Shows the windows that open at start.
    void Start();

    HPrefs& Prefs() { return *m_prefs; }
    kit::Messenger Messenger() const;

    std::string Nick() const;
    void SetNick(const std::string& nick);
    int32_t Icon() const;
    void SetIcon(int32_t icon);
    bool LoadRect(const char* key, kit::Rect* rect) const;
    void SaveRect(const char* key, const kit::Rect& rect);

    HWindow* MainWindow() const { return m_mainWindow.get(); }
    bool SoundOn() const { return m_soundOn; }

    void MessageReceived(const kit::Message& message);

private:
    void ShowAlert(const kit::Message& message);
    void QuitRequested();

    std::unique_ptr<HPrefs> m_prefs;
    std::unique_ptr<MessageBridge> m_bridge;
    std::unique_ptr<HWindow> m_mainWindow;
    bool m_soundOn = true;
};
