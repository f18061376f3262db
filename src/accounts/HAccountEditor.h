#pragma once

#include "engine/AccessBits.h"

#include <QWidget>

#include <map>
#include <string>

class QCheckBox;
class QLineEdit;

// One account as an administrator edits it: login, name, a new password (the old one is never
// shown: an empty field leaves it as it is), and every access right as a named check box in
// its group. Bits that no check box shows keep the value the account had.
class HAccountEditor : public QWidget {
    Q_OBJECT
public:
    explicit HAccountEditor(QWidget* parent = nullptr);

    // An account read from the server (login and name in UTF-8).
    void SetAccount(const std::string& login, const std::string& name, bool hasPassword,
                    AccessBits access);
    // An empty form for a new account: the login can be typed.
    void SetNew();
    void Clear();
    bool IsNew() const { return m_new; }

    std::string Login() const;
    std::string Name() const;
    // What was typed; "" means unchanged (or, for a new account, none).
    std::string Password() const;
    AccessBits Access() const;
    QCheckBox* RightBox(AccessBits::Bit bit) const;

Q_SIGNALS:
    void Edited();

private:
    QLineEdit* m_login = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    std::map<int, QCheckBox*> m_boxes;
    AccessBits m_base;
    bool m_new = false;
};
