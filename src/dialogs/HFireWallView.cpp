#include "dialogs/HFireWallView.h"

#include "dialogs/NumberControl.h"
#include "dialogs/PassControl.h"
#include "dialogs/SettingMessages.h"
#include "store/HPrefs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

HFireWallView::HFireWallView(const HPrefs& prefs, std::function<void(const kit::Message&)> window,
                             QWidget* parent)
    : QWidget(parent), m_window(std::move(window))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(6);

    m_socksBox = new QCheckBox(tr("Use SOCKS5 firewall"), this);
    m_socksBox->setObjectName(QStringLiteral("sock5"));
    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setAccessibleName(tr("SOCKS5 server"));
    m_port = new NumberControl(0, this);
    m_port->setObjectName(QStringLiteral("port"));
    m_port->setAccessibleName(tr("SOCKS5 port"));
    m_port->setMaxLength(5);
    m_authBox = new QCheckBox(tr("Authentication Required"), this);
    m_authBox->setObjectName(QStringLiteral("auth"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("username"));
    m_user->setAccessibleName(tr("SOCKS5 user name"));
    m_password = new PassControl(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(tr("SOCKS5 password"));

    grid->addWidget(m_socksBox, 0, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Server:"), this), 1, 0);
    grid->addWidget(m_server, 1, 1);
    grid->addWidget(new QLabel(tr("Port:"), this), 2, 0);
    grid->addWidget(m_port, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_authBox, 3, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Username:"), this), 4, 0);
    grid->addWidget(m_user, 4, 1);
    grid->addWidget(new QLabel(tr("Password:"), this), 5, 0);
    grid->addWidget(m_password, 5, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);
    m_port->setFixedWidth(m_port->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);

    Load(SettingValues(prefs));

    connect(m_socksBox, &QCheckBox::toggled, this,
            [this] { m_window(kit::Message(setmsg::kSocks5Changed)); });
    connect(m_authBox, &QCheckBox::toggled, this,
            [this] { m_window(kit::Message(setmsg::kAuthChanged)); });
}

void HFireWallView::Load(const SettingValues& values)
{
    m_socks5 = values.Bool("sock5");
    m_auth = values.Bool("auth");
    {
        const QSignalBlocker quietSocks(m_socksBox);
        const QSignalBlocker quietAuth(m_authBox);
        m_socksBox->setChecked(m_socks5);
        m_authBox->setChecked(m_auth);
    }
    m_server->setText(FromUtf8(values.String("firewall")));
    m_port->SetValue(values.Int32("firewall_port"));
    m_user->setText(FromUtf8(values.String("firewall_user")));
    m_password->SetText(values.String("firewall_password"));
    // The boxes show the flags, and the fields follow them, as they would after a change.
    for (QWidget* w : std::initializer_list<QWidget*>{m_authBox, m_server, m_port})
        w->setEnabled(m_socks5);
    m_user->setEnabled(m_auth);
    m_password->setEnabled(m_auth);
}

void HFireWallView::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case setmsg::kSocks5Changed:
            m_socks5 = m_socksBox->isChecked();
            if (!m_socks5) {
                const QSignalBlocker quiet(m_authBox);
                m_authBox->setChecked(false);
            }
            m_authBox->setEnabled(m_socks5);
            m_server->setEnabled(m_socks5);
            m_port->setEnabled(m_socks5);
            m_window(kit::Message(setmsg::kAuthChanged));
            break;
        case setmsg::kAuthChanged:
            m_auth = m_authBox->isChecked();
            m_user->setEnabled(m_auth);
            m_password->setEnabled(m_auth);
            break;
        default:
            break;
    }
}

std::string HFireWallView::Server() const
{
    return m_server->text().trimmed().toStdString();
}

int32_t HFireWallView::Port() const
{
    return m_port->Value();
}

std::string HFireWallView::Username() const
{
    return m_user->text().toStdString();
}

const std::string& HFireWallView::Password() const
{
    return m_password->actualText();
}
