#pragma once

#include "dialogs/SettingValues.h"
#include "kit/Message.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class HPrefs;
class NumberControl;
class PassControl;
class QCheckBox;
class QLineEdit;

// The "Firewall" tab: connecting through a SOCKS5 firewall, with or without a user name and
// password. The password shows masked and is only ever read back as the settings hold it.
class HFireWallView : public QWidget {
    Q_OBJECT
public:
    HFireWallView(const HPrefs& prefs, std::function<void(const kit::Message&)> window,
                  QWidget* parent = nullptr);

    // Shows these values (as stored, or the defaults) in the controls.
    void Load(const SettingValues& values);

    // 'MSO5' (the SOCKS5 box changed), 'AURQ' (the authentication box changed).
    void MessageReceived(const kit::Message& message);

    std::string Server() const;
    // The port text as a decimal number.
    int32_t Port() const;
    std::string Username() const;
    const std::string& Password() const;
    bool Socks5() const { return m_socks5; }
    bool Auth() const { return m_auth; }

private:
    std::function<void(const kit::Message&)> m_window;
    bool m_socks5 = false;
    bool m_auth = false;
    QCheckBox* m_socksBox = nullptr;
    QLineEdit* m_server = nullptr;
    NumberControl* m_port = nullptr;
    QCheckBox* m_authBox = nullptr;
    QLineEdit* m_user = nullptr;
    PassControl* m_password = nullptr;
};
