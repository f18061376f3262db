#include "dialogs/HOtherSettingView.h"

#include "dialogs/FolderPanel.h"
#include "dialogs/HSoundWindow.h"
#include "dialogs/NumberControl.h"
#include "dialogs/SettingMessages.h"
#include "store/HPrefs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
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
    // Four groups in a scroll area: at twice the scale on a small screen the tab may be shorter
    // than its content, and the buttons below must stay on the screen.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    m_page = page;
    scroll->setWidget(page);
    outer->addWidget(scroll);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 6, 8, 6);

    QVBoxLayout* group = nullptr;
    auto startGroup = [&](const char* name, const QString& title) {
        auto* box = new QGroupBox(title, page);
        box->setObjectName(QString::fromLatin1(name));
        group = new QVBoxLayout(box);
        group->setSpacing(2);
        layout->addWidget(box);
    };
    auto box = [&](const char* name, const QString& label, const char* key) {
        auto* b = new QCheckBox(label, page);
        b->setObjectName(QString::fromLatin1(name));
        m_boxes[name] = b;
        m_keys[name] = key;
        return b;
    };
    // A switch with what belongs to it on the same line, pushed to the right.
    auto row = [&](QWidget* first, std::initializer_list<QWidget*> rest) {
        auto* r = new QHBoxLayout;
        r->setSpacing(6);
        r->addWidget(first);
        r->addStretch(1);
        for (QWidget* w : rest) r->addWidget(w);
        group->addLayout(r);
    };

    startGroup("chat_group", tr("Chat"));
    group->addWidget(box("chatlog", tr("Show when users join and leave"), "showlogin"));
    group->addWidget(box("time_stamp", tr("Show the time of each chat line"), "timestamp"));
    group->addWidget(box("msgchat", tr("Open conversations in a window"), "msgchat"));
    group->addWidget(box("refusechat", tr("Refuse private chat invitations"), "refusechat"));
    QCheckBox* history = box("chat_history", tr("Keep chat history"), "chat_history");
    m_historyLines = new QSpinBox(page);
    m_historyLines->setObjectName(QStringLiteral("history_lines"));
    m_historyLines->setRange(0, kMaxHistoryLines);
    auto* historyLabel = new QLabel(tr("Lines shown again:"), page);
    historyLabel->setBuddy(m_historyLines);
    row(history, {historyLabel, m_historyLines});
    group->addWidget(box("preload", tr("Load every user icon at start"), "preload"));

    startGroup("files_group", tr("Files and transfers"));
    group->addWidget(box("filewindow", tr("Show one folder at a time"), "single_window"));
    group->addWidget(
        box("queue_download", tr("Download one file at a time, the rest wait"), "queue_download"));
    group->addWidget(
        box("taskiconfy", tr("Show the Tasks window while files transfer"), "taskiconfy"));
    m_path = new QLineEdit(page);
    m_path->setObjectName(QStringLiteral("download_path"));
    QPushButton* select = SmallButton(tr("Choose…"), "select", page);
    auto* pathLabel = new QLabel(tr("Download folder:"), page);
    pathLabel->setBuddy(m_path);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(select);
    group->addLayout(pathRow);

    startGroup("notifications_group", tr("Notifications"));
    QPushButton* config = SmallButton(tr("Configure Sounds…"), "config", page);
    row(box("sound", tr("Play sounds"), "sound"), {config});
    group->addWidget(box("notify", tr("Show desktop notifications"), "notify"));

    startGroup("connection_group", tr("Connection"));
    group->addWidget(
        box("auto_reconnect", tr("Reconnect when the connection is lost"), "auto_reconnect"));
    // Stored as "hide_banner", a key older settings files lack: absent, banners show.
    group->addWidget(box("banner", tr("Show the server's banner"), "hide_banner"));
    QCheckBox* keepAlive = box("keepalive", tr("Keep the connection alive"), "keep_alive");
    m_interval = new NumberControl(0, page);
    m_interval->setObjectName(QStringLiteral("interval"));
    m_interval->setMaxLength(4);
    m_interval->setFixedWidth(m_interval->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              12);
    auto* intervalLabel = new QLabel(tr("Ping every (minutes):"), page);
    intervalLabel->setBuddy(m_interval);
    row(keepAlive, {intervalLabel, m_interval});
    layout->addStretch(1);

    Load(SettingValues(prefs));

    connect(history, &QCheckBox::toggled, m_historyLines, &QWidget::setEnabled);
    connect(keepAlive, &QCheckBox::toggled, this,
            [this] { m_window(kit::Message(setmsg::kKeepAliveChanged)); });
    connect(config, &QPushButton::clicked, this,
            [this] { m_window(kit::Message(setmsg::kConfigureSounds)); });
    connect(select, &QPushButton::clicked, this,
            [this] { m_window(kit::Message(setmsg::kSelectFolder)); });
}

void HOtherSettingView::Load(const SettingValues& values)
{
    for (const auto& [name, b] : m_boxes) b->setChecked(values.Bool(m_keys.at(name).c_str()));
    Box("banner")->setChecked(!values.Bool("hide_banner"));
    m_historyLines->setValue(std::clamp(values.Int32("history_lines"), 0, kMaxHistoryLines));
    m_historyLines->setEnabled(ChatHistory());
    m_interval->SetValue(values.Int32("interval"));
    m_interval->setEnabled(KeepAlive());
    m_path->setText(QString::fromStdString(values.String("download_path")));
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

QSize HOtherSettingView::ContentSize() const
{
    return m_page->sizeHint();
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
