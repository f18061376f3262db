#pragma once

#include "dialogs/SettingContext.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QDialog>

#include <memory>

class HFireWallView;
class HFontSettingView;
class HOtherSettingView;
class HUserSettingView;
class MessageBridge;
class QPushButton;
class QTabWidget;

// "Preferences": four tabs over the settings and one "Apply" that writes them all into the
// settings store and tells the rest of the program what changed. Modal, fixed at 430 × 350,
// centred; it stays open after Apply and deletes itself when it closes. Closing without Apply
// forgets every edit.
class HSettingWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 430;
    static constexpr int kHeight = 350;
    static constexpr int kStripHeight = 35;

    explicit HSettingWindow(const SettingContext& context, QWidget* parent = nullptr);
    ~HSettingWindow() override;

    kit::Messenger Messenger() const;
    // 'MAPL' applies; the tabs' own messages go to their tab.
    void MessageReceived(const kit::Message& message);
    // Apply, in its order; false when it stopped at an invalid download folder (what came
    // before is stored, what comes after is not).
    bool Apply();

    HUserSettingView* UserView() const { return m_user; }
    HFontSettingView* FontView() const { return m_font; }
    HFireWallView* FireWallView() const { return m_firewall; }
    HOtherSettingView* OtherView() const { return m_other; }
    QTabWidget* Tabs() const { return m_tabs; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowError(const QString& text);

    SettingContext m_context;
    std::unique_ptr<MessageBridge> m_bridge;
    QTabWidget* m_tabs = nullptr;
    HUserSettingView* m_user = nullptr;
    HFontSettingView* m_font = nullptr;
    HFireWallView* m_firewall = nullptr;
    HOtherSettingView* m_other = nullptr;
    QPushButton* m_apply = nullptr;
};
