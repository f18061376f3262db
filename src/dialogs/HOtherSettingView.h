#pragma once

#include "dialogs/FolderPanel.h"
#include "dialogs/SettingValues.h"
#include "kit/Message.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

class HPrefs;
class NumberControl;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The "Others" tab: the behaviour switches in four groups (Chat, Files and transfers,
// Notifications, Connection), the keep-alive interval, the download folder and the way to the
// sound settings.
class HOtherSettingView : public QWidget {
    Q_OBJECT
public:
    HOtherSettingView(HPrefs& prefs, std::filesystem::path soundDir,
                      std::function<void(const kit::Message&)> window, QWidget* parent = nullptr);
    ~HOtherSettingView() override;

    // Shows these values (as stored, or the defaults) in the controls.
    void Load(const SettingValues& values);

    // 'MKAC', 'MBOT', 'MSIG'.
    void MessageReceived(const kit::Message& message);

    bool LogLogin() const { return Checked("chatlog"); }
    bool Preload() const { return Checked("preload"); }
    bool EnableSound() const { return Checked("sound"); }
    bool RefuseChat() const { return Checked("refusechat"); }
    bool QueueDownload() const { return Checked("queue_download"); }
    bool TimeStamp() const { return Checked("time_stamp"); }
    bool TaskIconfy() const { return Checked("taskiconfy"); }
    bool MessageChat() const { return Checked("msgchat"); }
    bool SingleWindow() const { return Checked("filewindow"); }
    bool KeepAlive() const { return Checked("keepalive"); }
    bool ChatHistory() const { return Checked("chat_history"); }
    bool Notify() const { return Checked("notify"); }
    bool AutoReconnect() const { return Checked("auto_reconnect"); }
    bool ShowBanner() const { return Checked("banner"); }
    int32_t Interval() const;
    // How many lines of a chat's history are shown again when it opens.
    int32_t HistoryLines() const;
    static constexpr int32_t kMaxHistoryLines = 10000;
    std::string DownloadPath() const;

    // What the groups need to show without scrolling.
    QSize ContentSize() const;

    QCheckBox* Box(const char* name) const;
    FolderPanel* Panel() const { return m_panel; }

private:
    bool Checked(const char* name) const;

    HPrefs& m_prefs;
    std::filesystem::path m_soundDir;
    std::function<void(const kit::Message&)> m_window;
    std::map<std::string, QCheckBox*> m_boxes;
    std::map<std::string, std::string> m_keys;  // box name -> settings key
    NumberControl* m_interval = nullptr;
    QSpinBox* m_historyLines = nullptr;
    QLineEdit* m_path = nullptr;
    QPointer<FolderPanel> m_panel;
    QWidget* m_page = nullptr;
};
