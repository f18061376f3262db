#include "dialogs/HFontSettingView.h"

#include "dialogs/ColorView.h"
#include "dialogs/FontMenuItem.h"
#include "dialogs/MenuField.h"
#include "dialogs/SettingMessages.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

HFontSettingView::HFontSettingView(const HPrefs& prefs,
                                   std::function<void(const kit::Message&)> window, QWidget* parent)
    : QWidget(parent), m_prefs(prefs), m_window(std::move(window))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    m_font = new MenuField(QStringLiteral("font"), tr("Chat Font:"), this);
    BuildFontMenu();
    layout->addWidget(m_font);

    m_size = new MenuField(QStringLiteral("size"), tr("Font Size:"), this);
    for (int size = kMinSize; size <= kMaxSize; ++size)
        m_size->AddRadioItem(QString::number(size), size);
    m_size->Button()->setMaximumWidth(80);
    layout->addWidget(m_size, 0, Qt::AlignLeft);

    auto* colours = new QGridLayout;
    colours->setHorizontalSpacing(8);
    colours->setVerticalSpacing(6);
    const struct {
        const char* label;
        const char* name;
        const char* key;
    } swatches[] = {{QT_TR_NOOP("Font Color:"), "FontColor", "font_color"},
                    {QT_TR_NOOP("Background Color:"), "BackColor", "back_color"},
                    {QT_TR_NOOP("Nickname Color:"), "NickColor", "nick_color"},
                    {QT_TR_NOOP("URL Color:"), "UrlColor", "url_color"}};
    int row = 0;
    for (const auto& s : swatches) {
        auto* swatch = new ColorView(QString::fromLatin1(s.name), 0, this);
        m_swatches[s.name] = swatch;
        m_colorKeys[s.name] = s.key;
        auto* label = new QLabel(tr(s.label), this);
        // The label names the swatch to a screen reader.
        label->setBuddy(swatch);
        colours->addWidget(label, row / 2, (row % 2) * 2);
        colours->addWidget(swatch, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    colours->setColumnStretch(1, 1);
    colours->setColumnStretch(3, 1);
    layout->addLayout(colours);

    m_encoding = new MenuField(QStringLiteral("encoding"), tr("Character Encoding:"), this);
    m_encoding->Menu()->setTitle(tr("Encoding"));
    for (const EncodingMenuEntry& e : TextUtils::EncodingMenu())
        m_encoding->AddRadioItem(QString::fromLatin1(e.label), e.value);
    layout->addWidget(m_encoding);
    layout->addStretch(1);
    Load(SettingValues(prefs));
}

void HFontSettingView::Load(const SettingValues& values)
{
    m_family = FontMenuItem::Clip(FromUtf8(values.String("font_family")));
    m_style = FontMenuItem::Clip(FromUtf8(values.String("font_style")));
    ResolveFamily();
    MarkFont();
    m_size->Mark(values.Int32("font_size"));
    for (const auto& [name, swatch] : m_swatches)
        swatch->SetColor(values.Int32(m_colorKeys.at(name).c_str()));
    m_loadedEncoding = values.Int32("encoding");
    m_encoding->Mark(m_loadedEncoding);
}

void HFontSettingView::ResolveFamily()
{
    if (QFontDatabase::families().contains(m_family)) return;
    // A name the menu does not list: an alias such as "monospace" becomes the family it stands
    // for, and a family that is not installed (settings from another machine) the default chat
    // font, without a fuss.
    const QFont wanted = QFontDatabase::hasFamily(m_family)
                             ? QFont(m_family)
                             : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString real = QFontInfo(wanted).family();
    m_family = FontMenuItem::Clip(real);
    if (QFontDatabase::styles(real).contains(m_style)) return;
    m_style = FontMenuItem::Clip(FontMenuItem::RegularStyle(real));
}

void HFontSettingView::BuildFontMenu()
{
    QMenu* menu = m_font->Menu();
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family)) continue;
        QMenu* styles = menu->addMenu(family);
        styles->menuAction()->setCheckable(true);
        m_families[FontMenuItem::Clip(family)] = styles;
        // Styles are listed when the submenu first opens: a font menu of a whole system is
        // otherwise slow to build.
        connect(styles, &QMenu::aboutToShow, this,
                [this, styles, family] { FillStyles(styles, family); });
    }
    menu->installEventFilter(this);
}

void HFontSettingView::FillStyles(QMenu* menu, const QString& family)
{
    if (!menu->isEmpty()) return;
    for (const QString& style : QFontDatabase::styles(family)) {
        auto* item = new FontMenuItem(family, style, true, m_window, menu);
        item->setChecked(item->Family() == m_family && item->Style() == m_style);
        menu->addAction(item);
    }
}

bool HFontSettingView::eventFilter(QObject* watched, QEvent* event)
{
    // Choosing a family itself (not one of its styles) takes its regular style. Only a click
    // that began in the menu counts: the release of the click that opened it does not.
    if (watched != m_font->Menu()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Hide) m_pressedInMenu = false;
    if (event->type() == QEvent::MouseButtonPress) m_pressedInMenu = true;
    if (event->type() == QEvent::MouseButtonRelease && m_pressedInMenu) {
        m_pressedInMenu = false;
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        QAction* action = m_font->Menu()->actionAt(at);
        if (action && action->menu()) {
            const QString family = action->menu()->title();
            m_font->Menu()->close();
            m_window(FontMenuItem::SelectMessage(
                FontMenuItem::Clip(family),
                FontMenuItem::Clip(FontMenuItem::RegularStyle(family))));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HFontSettingView::MessageReceived(const kit::Message& message)
{
    if (message.what != setmsg::kFontSelected) return;
    m_family = FontMenuItem::Clip(FromUtf8(message.GetString("family")));
    m_style = FontMenuItem::Clip(FromUtf8(message.GetString("style")));
    MarkFont();
}

void HFontSettingView::MarkFont()
{
    m_font->SetText(m_family + QStringLiteral("  ") + m_style);
    for (const auto& [family, menu] : m_families) {
        menu->menuAction()->setChecked(family == m_family);
        for (QAction* item : menu->actions()) {
            if (auto* font = qobject_cast<FontMenuItem*>(item))
                font->setChecked(family == m_family && font->Style() == m_style);
        }
    }
}

int32_t HFontSettingView::FontSize() const
{
    const QAction* marked = m_size->Marked();
    return marked ? marked->data().toInt() : kDefaultSize;
}

ColorView* HFontSettingView::Swatch(const char* name) const
{
    auto it = m_swatches.find(name);
    return it == m_swatches.end() ? nullptr : it->second;
}

QMenu* HFontSettingView::FamilyMenu(const QString& family) const
{
    auto it = m_families.find(family);
    return it == m_families.end() ? nullptr : it->second;
}

int32_t HFontSettingView::FontColor() const
{
    return Swatch("FontColor")->Color();
}

int32_t HFontSettingView::BackColor() const
{
    return Swatch("BackColor")->Color();
}

int32_t HFontSettingView::NickColor() const
{
    return Swatch("NickColor")->Color();
}

int32_t HFontSettingView::URLColor() const
{
    return Swatch("UrlColor")->Color();
}

int32_t HFontSettingView::Encoding() const
{
    const QAction* marked = m_encoding->Marked();
    return marked ? marked->data().toInt() : m_loadedEncoding;
}
