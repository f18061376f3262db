#include "dialogs/HOtherSettingView.h"

#include "dialogs/FolderPanel.h"
#include "dialogs/HSoundWindow.h"
#include "dialogs/NumberControl.h"
#include "dialogs/SettingMessages.h"
#include "store/HPrefs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* SmallButton(const QString& label, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(label, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

HOtherSettingView::HOtherSettingView(HPrefs& prefs, std::filesystem::path soundDir,
                                     std::function<void(const kit::Message&)> window,
                                     QWidget* parent)
    : QWidget(parent), m_prefs(prefs), m_soundDir(std::move(soundDir)), m_window(std::move(window))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    auto box = [&](const char* name, const char* label, const char* key) {
        auto* b = new QCheckBox(QString::fromUtf8(label), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(prefs.GetBool(key));
        m_boxes[name] = b;
        return b;
    };
    auto row = [&](QWidget* first, QWidget* second, QWidget* third = nullptr) {
        auto* r = new QHBoxLayout;
        r->setSpacing(6);
        r->addWidget(first);
        r->addWidget(second);
        if (third) r->addWidget(third);
        layout->addLayout(r);
    };

    layout->addWidget(box("chatlog", "Show leave&&join chat", "showlogin"));
    layout->addWidget(box("preload", "Preload all icons into memory", "preload"));
    QPushButton* config = SmallButton(QStringLiteral("Configure Sounds"), "config", this);
    config->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row(box("sound", "Enable sound", "sound"), config);
    layout->addWidget(box("refusechat", "Refuse private chat invitation", "refusechat"));
    layout->addWidget(box("queue_download", "Queue file transfers", "queue_download"));
    layout->addWidget(box("time_stamp", "Timestamp in chat", "timestamp"));
    layout->addWidget(box("taskiconfy", "Auto show && hide task window", "taskiconfy"));
    layout->addWidget(box("msgchat", "Use message chat as default", "msgchat"));
    layout->addWidget(box("filewindow", "Use old style file window", "single_window"));
    QCheckBox* history = box("chat_history", "Keep chat history", "chat_history");
    m_historyLines = new QSpinBox(this);
    m_historyLines->setObjectName(QStringLiteral("history_lines"));
    m_historyLines->setRange(0, kMaxHistoryLines);
    m_historyLines->setValue(std::clamp(prefs.GetInt32("history_lines"), 0, kMaxHistoryLines));
    auto* historyRow = new QWidget(this);
    auto* historyLayout = new QHBoxLayout(historyRow);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addStretch(1);
    historyLayout->addWidget(new QLabel(QStringLiteral("Lines shown again:"), historyRow));
    historyLayout->addWidget(m_historyLines);
    row(history, historyRow);
    m_historyLines->setEnabled(history->isChecked());
    connect(history, &QCheckBox::toggled, m_historyLines, &QWidget::setEnabled);
    layout->addWidget(box("notify", "Desktop notifications", "notify"));
    layout->addWidget(
        box("auto_reconnect", "Reconnect when the connection is lost", "auto_reconnect"));

    QCheckBox* keepAlive = box("keepalive", "Keep alive", "keep_alive");
    m_interval = new NumberControl(prefs.GetInt32("interval"), this);
    m_interval->setObjectName(QStringLiteral("interval"));
    m_interval->setMaxLength(4);
    m_interval->setFixedWidth(m_interval->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              12);
    auto* intervalRow = new QWidget(this);
    auto* intervalLayout = new QHBoxLayout(intervalRow);
    intervalLayout->setContentsMargins(0, 0, 0, 0);
    intervalLayout->addStretch(1);
    intervalLayout->addWidget(new QLabel(QStringLiteral("Ping interval (min):"), intervalRow));
    intervalLayout->addWidget(m_interval);
    row(keepAlive, intervalRow);
    m_interval->setEnabled(keepAlive->isChecked());

    layout->addSpacing(4);
    m_path = new QLineEdit(QString::fromStdString(prefs.GetString("download_path")), this);
    m_path->setObjectName(QStringLiteral("download_path"));
    QPushButton* select = SmallButton(QStringLiteral("Select"), "select", this);
    row(new QLabel(QStringLiteral("Download folder:"), this), m_path, select);
    layout->addStretch(1);

    connect(keepAlive, &QCheckBox::toggled, this,
            [this] { m_window(kit::Message(setmsg::kKeepAliveChanged)); });
    connect(config, &QPushButton::clicked, this,
            [this] { m_window(kit::Message(setmsg::kConfigureSounds)); });
    connect(select, &QPushButton::clicked, this,
            [this] { m_window(kit::Message(setmsg::kSelectFolder)); });
}

HOtherSettingView::~HOtherSettingView()
{
    delete m_panel;
}

void HOtherSettingView::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case setmsg::kKeepAliveChanged:
            m_interval->setEnabled(KeepAlive());
            break;
        case setmsg::kSelectFolder:
            if (!m_panel)
                m_panel = new FolderPanel([this](const QString& path) { m_path->setText(path); },
                                          window());
            m_panel->Show(m_path->text());
            break;
        case setmsg::kConfigureSounds:
            (new HSoundWindow(m_prefs, m_soundDir, window()))->show();
            break;
        default:
            break;
    }
}

QCheckBox* HOtherSettingView::Box(const char* name) const
{
    auto it = m_boxes.find(name);
    return it == m_boxes.end() ? nullptr : it->second;
}

bool HOtherSettingView::Checked(const char* name) const
{
    const QCheckBox* b = Box(name);
    return b && b->isChecked();
}

int32_t HOtherSettingView::Interval() const
{
    return m_interval->Value();
}

int32_t HOtherSettingView::HistoryLines() const
{
    return m_historyLines->value();
}

std::string HOtherSettingView::DownloadPath() const
{
    return m_path->text().toStdString();
}
