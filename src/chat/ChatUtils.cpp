#include "chat/ChatUtils.h"

#include "chat/ChatLogView.h"
#include "store/HPrefs.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>

QString ChatUtils::Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString ChatUtils::ClockText(time_t when)
{
    int h = 0, m = 0, s = 0;
    if (when != 0) {
        struct tm local {};
        localtime_r(&when, &local);
        h = local.tm_hour;
        m = local.tm_min;
        s = local.tm_sec;
    }
    return QString::asprintf("%.2d:%.2d:%.2d", h, m, s);
}

std::string ChatUtils::StampText()
{
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char buffer[16];
    snprintf(buffer, sizeof buffer, "[%.2d:%.2d]", local.tm_hour, local.tm_min);
    return buffer;
}

QColor ChatUtils::ToQColor(const kit::Color& c)
{
    return QColor(c.red, c.green, c.blue);
}

void ChatUtils::Centre(QWidget& window, QSize size)
{
    window.resize(size.expandedTo(window.minimumSize()));
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) window.move(screen->availableGeometry().center() - window.rect().center());
}

void ChatUtils::AddZoomShortcut(QWidget& window)
{
    QWidget* w = &window;
    AddShortcuts(window, {QKeySequence(Qt::CTRL | Qt::Key_Slash)},
                 [w] { w->isMaximized() ? w->showNormal() : w->showMaximized(); });
}

void ChatUtils::AddShortcuts(QWidget& window, std::initializer_list<QKeySequence> keys,
                             const std::function<void()>& action)
{
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, action);
    }
}

kit::Color ChatUtils::LookColor(const HPrefs& prefs, const kit::Message* style, const char* key)
{
    int32_t rgb;
    if (style && style->FindInt32(key, &rgb))
        return kit::Color{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
    return prefs.GetColor(key);
}

QFont ChatUtils::ChatFont(const QString& family, const QString& style, int size)
{
    // A family that is not installed (settings from another machine) gives the default chat
    // font, the fixed-width one, rather than whatever the toolkit would substitute.
    QFont font = QFontDatabase::hasFamily(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontDatabase::hasFamily(family)) font.setStyleName(style);
    font.setPointSize(std::max(size, 1));
    return font;
}

void ChatUtils::ApplyChatLook(ChatLogView& log, const HPrefs& prefs, const kit::Message* style,
                              QWidget* input)
{
    auto text = [&](const char* key) {
        std::string value;
        if (!style || !style->FindString(key, &value)) value = prefs.GetString(key);
        return QString::fromStdString(value);
    };
    int32_t size;
    if (!style || !style->FindInt32("font_size", &size)) size = prefs.GetInt32("font_size");
    QFont font = ChatFont(text("font_family"), text("font_style"), size);
    // What is typed looks as it will once said.
    if (input) input->setFont(font);
    log.document()->setDefaultFont(font);
    QTextCursor all(log.document());
    all.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    all.mergeCharFormat(f);
    QPalette p = log.palette();
    p.setColor(QPalette::Base, ToQColor(LookColor(prefs, style, "back_color")));
    p.setColor(QPalette::Text, ToQColor(LookColor(prefs, style, "font_color")));
    log.setPalette(p);
    log.viewport()->update();
}

QPushButton* ChatUtils::MessageButton(QWidget& parent, const kit::Messenger& target,
                                      const QString& label, const char* name, uint32_t what)
{
    auto* b = new QPushButton(label, &parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, &parent,
                     [target, what] { target.SendMessage(what); });
    return b;
}

QPushButton* ChatUtils::CloseButton(QWidget& window)
{
    auto* close = new QPushButton(tr("Close"), &window);
    close->setObjectName(QStringLiteral("ok"));
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    return close;
}

bool ChatUtils::TakeEmote(QString& text)
{
    static const QString kPrefix = QStringLiteral("/me ");
    if (!text.startsWith(kPrefix) || text.size() == kPrefix.size()) return false;
    text.remove(0, kPrefix.size());
    return true;
}
