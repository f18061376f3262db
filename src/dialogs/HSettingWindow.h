#pragma once

#include "dialogs/SettingContext.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QDialog>

#include <map>
#include <memory>
#include <string>

class HFireWallView;
class HFontSettingView;
class HOtherSettingView;
class HUserSettingView;
class MessageBridge;
class QDialogButtonBox;
class QTabWidget;

// "Preferences": four tabs over the settings with OK, Cancel, Apply and Restore Defaults. Apply
// writes them all into the settings store and tells the rest of the program what changed; OK
// applies and closes; Cancel (Escape, the close button) forgets every edit since the last
// Apply, the sounds chosen in its sounds dialog included. Restore Defaults puts the program's
// defaults into the controls, to be kept with OK or Apply. Modal and centred; it deletes itself
// when it closes.
class HSettingWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 480;

    explicit HSettingWindow(const SettingContext& context, QWidget* parent = nullptr);
    ~HSettingWindow() override;

    kit::Messenger Messenger() const;
    // 'MAPL' applies; the tabs' own messages go to their tab.
    void MessageReceived(const kit::Message& message);
    // Apply, in its order; false when it stopped at an invalid download folder (what came
    // before is stored, what comes after is not).
    bool Apply();
    // Fills the controls with the program's defaults (all but nick and icon); stores nothing.
    void RestoreDefaults();

    HUserSettingView* UserView() const { return m_user; }
    HFontSettingView* FontView() const { return m_font; }
    HFireWallView* FireWallView() const { return m_firewall; }
    HOtherSettingView* OtherView() const { return m_other; }
    QTabWidget* Tabs() const { return m_tabs; }

public Q_SLOTS:
    // OK: applies, and closes when that went through.
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowError(const QString& text);
    std::map<std::string, std::string> SoundValues() const;

    SettingContext m_context;
    std::unique_ptr<MessageBridge> m_bridge;
    QTabWidget* m_tabs = nullptr;
    HUserSettingView* m_user = nullptr;
    HFontSettingView* m_font = nullptr;
    HFireWallView* m_firewall = nullptr;
    HOtherSettingView* m_other = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    // The sound files as of opening or the last Apply, for Cancel to put back.
    std::map<std::string, std::string> m_sounds;
    bool m_restoreSounds = false;
    bool m_done = false;
};
