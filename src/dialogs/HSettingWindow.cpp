#include "dialogs/HSettingWindow.h"

#include "dialogs/HFireWallView.h"
#include "dialogs/HFontSettingView.h"
#include "dialogs/HOtherSettingView.h"
#include "dialogs/HUserSettingView.h"
#include "dialogs/SettingMessages.h"
#include "store/HPrefs.h"
#include "store/SoundEvents.h"
#include "widgets/MessageBridge.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace {

constexpr uint32_t kSetNickAndIcon = kit::FourCC("MSTC");
constexpr uint32_t kStyleChanged = kit::FourCC("MSEF");

}  // namespace

HSettingWindow::HSettingWindow(const SettingContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Preferences"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    m_sounds = SoundValues();

    auto toWindow = [this](const kit::Message& m) { MessageReceived(m); };
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabview"));
    m_user = new HUserSettingView(m_context, m_tabs);
    m_font = new HFontSettingView(m_context.prefs, toWindow, m_tabs);
    m_firewall = new HFireWallView(m_context.prefs, toWindow, m_tabs);
    m_other = new HOtherSettingView(m_context.prefs, m_context.soundDir, toWindow, m_tabs);
    m_tabs->addTab(m_user, tr("User"));
    m_tabs->addTab(m_font, tr("Font && Color"));
    m_tabs->addTab(m_firewall, tr("Firewall"));
    m_tabs->addTab(m_other, tr("Others"));
    layout->addWidget(m_tabs, 1);

    // The buttons every desktop dialog of settings has, in the order the style puts them.
    m_buttons = new QDialogButtonBox(QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Ok |
                                         QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                     this);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    const struct {
        QDialogButtonBox::StandardButton which;
        const char* name;
    } names[] = {{QDialogButtonBox::Ok, "ok"},
                 {QDialogButtonBox::Cancel, "cancel"},
                 {QDialogButtonBox::Apply, "apply"},
                 {QDialogButtonBox::RestoreDefaults, "defaults"}};
    for (const auto& n : names)
        m_buttons->button(n.which)->setObjectName(QString::fromLatin1(n.name));
    m_buttons->button(QDialogButtonBox::RestoreDefaults)
        ->setToolTip(tr("Puts every setting but the nick and icon back to the "
                        "program's defaults; OK or Apply keeps them."));
    layout->addWidget(m_buttons);
    connect(m_buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &HSettingWindow::accept);
    connect(m_buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &HSettingWindow::reject);
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { MessageReceived(kit::Message(setmsg::kApply)); });
    connect(m_buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &HSettingWindow::RestoreDefaults);

    for (QKeyCombination keys :
         {QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
          QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter),
          QKeyCombination(Qt::ControlModifier, Qt::Key_Enter)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &HSettingWindow::accept);
    }
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
            &HSettingWindow::reject);

    // Large enough for the grouped switches; never larger than the screen, even at 2x.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The tallest tab, Others, shows whole where the screen has room; it scrolls where not.
    const QSize others = m_other->ContentSize();
    const int chrome = m_tabs->tabBar()->sizeHint().height() + m_buttons->sizeHint().height() +
                       layout->contentsMargins().top() + layout->contentsMargins().bottom() +
                       layout->spacing() + 16;
    QSize size =
        QSize(std::max(kWidth, others.width() + 40), std::max(kHeight, others.height() + chrome))
            .expandedTo(minimumSizeHint());
    if (screen) {
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(room.size() - QSize(40, 60));
        resize(size);
        move(room.center() - rect().center());
    } else {
        resize(size);
    }
}

HSettingWindow::~HSettingWindow() = default;

kit::Messenger HSettingWindow::Messenger() const
{
    return m_bridge->Messenger();
}

void HSettingWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case setmsg::kApply:
            Apply();
            break;
        case setmsg::kRestoreDefaults:
            RestoreDefaults();
            break;
        case setmsg::kSocks5Changed:
        case setmsg::kAuthChanged:
            if (m_firewall) m_firewall->MessageReceived(message);
            break;
        case setmsg::kFontSelected:
            if (m_font) m_font->MessageReceived(message);
            break;
        case setmsg::kSelectFolder:
        case setmsg::kKeepAliveChanged:
        case setmsg::kConfigureSounds:
            if (m_other) m_other->MessageReceived(message);
            break;
        case setmsg::kGatherIcons:
        case setmsg::kIconChosen:
            if (m_user) m_user->MessageReceived(message);
            break;
        default:
            break;
    }
}

bool HSettingWindow::Apply()
{
    HPrefs& prefs = m_context.prefs;

    // 1. Nick and icon; unchanged, they are not sent to the server again.
    const std::string nick = m_user->Nick();
    const auto icon = int32_t(m_user->Icon());
    if (!nick.empty() && icon != 0 &&
        (nick != prefs.GetString("nick") || icon != prefs.GetInt32("icon"))) {
        kit::Message change(kSetNickAndIcon);
        change.AddString("nick", nick);
        change.AddInt32("icon", icon);
        m_context.application.SendMessage(change);
    }

    // 2. The switches of the Others tab.
    prefs.SetData("showlogin", m_other->LogLogin());
    prefs.SetData("preload", m_other->Preload());
    prefs.SetData("refusechat", m_other->RefuseChat());
    prefs.SetData("queue_download", m_other->QueueDownload());
    prefs.SetData("sound", m_other->EnableSound());
    prefs.SetData("timestamp", m_other->TimeStamp());
    prefs.SetData("taskiconfy", m_other->TaskIconfy());
    prefs.SetData("keep_alive", m_other->KeepAlive());
    prefs.SetData("msgchat", m_other->MessageChat());
    prefs.SetData("single_window", m_other->SingleWindow());
    prefs.SetData("chat_history", m_other->ChatHistory());
    prefs.SetData("history_lines", m_other->HistoryLines());
    prefs.SetData("notify", m_other->Notify());
    prefs.SetData("auto_reconnect", m_other->AutoReconnect());
    prefs.SetData("hide_banner", !m_other->ShowBanner());
    prefs.SetData("interval", m_other->Interval());
    if (m_context.setSoundOn) m_context.setSoundOn(m_other->EnableSound());

    // The sounds: back to the shipped ones when the defaults were restored.
    if (m_restoreSounds) {
        for (const SoundEvent& event : kSoundEvents)
            prefs.SetData(SoundSettingsKey(event).c_str(), std::string());
        m_restoreSounds = false;
    }
    m_sounds = SoundValues();

    // 3. The download folder must be a folder that is there; otherwise the rest waits.
    const std::string folder = m_other->DownloadPath();
    std::error_code ec;
    // The folder the settings already name (the desktop's download folder on a first start)
    // or the default one is made when it is not there yet, as a download would need it; a
    // folder typed anew must exist.
    const bool known = folder == prefs.GetString("download_path") ||
                       folder == prefs.DefaultValues().GetString("download_path");
    if (!folder.empty() && known && !std::filesystem::exists(folder, ec))
        std::filesystem::create_directories(folder, ec);
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        ShowError(tr("Download folder is invalid."));
        return false;
    }
    prefs.SetData("download_path", folder);

    // 4. Font, colours, encoding.
    const std::string family = m_font->FontFamily().toStdString();
    const std::string style = m_font->FontStyle().toStdString();
    prefs.SetData("font_family", family);
    prefs.SetData("font_style", style);
    prefs.SetData("font_size", m_font->FontSize());
    prefs.SetData("font_color", m_font->FontColor());
    prefs.SetData("back_color", m_font->BackColor());
    prefs.SetData("encoding", m_font->Encoding());
    prefs.SetData("nick_color", m_font->NickColor());
    prefs.SetData("url_color", m_font->URLColor());

    // 5. Every open chat takes the new look (the link colour is read where links are drawn).
    kit::Message look(kStyleChanged);
    look.AddString("font_family", family);
    look.AddString("font_style", style);
    look.AddInt32("font_size", m_font->FontSize());
    look.AddInt32("font_color", m_font->FontColor());
    look.AddInt32("back_color", m_font->BackColor());
    look.AddInt32("nick_color", m_font->NickColor());
    m_context.application.SendMessage(look);

    // 6. The firewall; turned off, its server, port, user and password are kept for later.
    if (m_firewall->Socks5()) {
        const int32_t port = m_firewall->Port();
        if (port > std::numeric_limits<uint16_t>::max()) {
            ShowError(tr("The port must be a number from 0 to 65535."));
            return false;
        }
        prefs.SetData("sock5", true);
        prefs.SetData("firewall", m_firewall->Server());
        prefs.SetData("firewall_port", port);
        prefs.SetData("auth", m_firewall->Auth());
        if (m_firewall->Auth()) {
            prefs.SetData("firewall_user", m_firewall->Username());
            prefs.SetData("firewall_password", m_firewall->Password());
        }
    } else {
        prefs.SetData("sock5", false);
        prefs.SetData("auth", false);
    }
    return true;
}

void HSettingWindow::ShowError(const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Error"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("error"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void HSettingWindow::RestoreDefaults()
{
    // The controls only: nothing is stored until OK or Apply, and Cancel still undoes it. The
    // nick and icon say who one is, not how the program behaves, so they stay.
    const SettingValues defaults = SettingValues::Defaults(m_context.prefs);
    m_font->Load(defaults);
    m_firewall->Load(defaults);
    m_other->Load(defaults);
    m_restoreSounds = true;
}

void HSettingWindow::accept()
{
    if (!Apply()) return;  // the error is shown and the window stays, with what was typed
    m_done = true;
    close();
}

void HSettingWindow::reject()
{
    close();
}

void HSettingWindow::closeEvent(QCloseEvent* event)
{
    // Closed any way but OK: what the sounds dialog stored since the last Apply is undone too.
    if (!m_done) {
        for (const auto& [key, value] : m_sounds) m_context.prefs.SetData(key.c_str(), value);
    }
    m_done = true;
    m_user->EmptyList();
    event->accept();
}

std::map<std::string, std::string> HSettingWindow::SoundValues() const
{
    std::map<std::string, std::string> values;
    for (const SoundEvent& event : kSoundEvents) {
        const std::string key = SoundSettingsKey(event);
        values[key] = m_context.prefs.GetString(key.c_str());
    }
    return values;
}
