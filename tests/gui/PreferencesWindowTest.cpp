#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HPrvChatWindow.h"
#include "dialogs/ColorView.h"
#include "dialogs/FontMenuItem.h"
#include "dialogs/HFireWallView.h"
#include "dialogs/HFontSettingView.h"
#include "dialogs/HIconView.h"
#include "dialogs/HOtherSettingView.h"
#include "dialogs/HSettingWindow.h"
#include "dialogs/HSoundWindow.h"
#include "dialogs/HUserSettingView.h"
#include "dialogs/MenuField.h"
#include "dialogs/NumberControl.h"
#include "dialogs/PassControl.h"
#include "engine/HLMessages.h"
#include "engine/PrivateChatMessages.h"
#include "kit/FourCC.h"
#include "store/HIconSet.h"
#include "store/HPrefs.h"
#include "store/SoundEvents.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"
#include "widgets/MessageBridge.h"
#include "widgets/PlainButtonStyle.h"

#include "AwpxEncoder.h"
#include "AwrezWriter.h"
#include "GuiWait.h"
#include "PixelCanvas.h"
#include "ResourceSetWriter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTreeWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using guitest::Settle;
using guitest::WaitFor;
using kit::FourCC;

namespace {

QPixmap PixmapOf(HIconSet& set, int number)
{
    auto image = set.GetIcon(number);
    if (!image) return {};
    QImage picture(image->rgba.data(), int(image->width), int(image->height), int(image->width) * 4,
                   QImage::Format_RGBA8888);
    return QPixmap::fromImage(picture.copy());
}

class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kob-prefs-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Downloads");
        HPrefs::Environment env;
        env.downloadPath = (m_dir / "Downloads").string();
        m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", env, m_dir / "config");
        m_app = std::make_unique<MessageBridge>(
            [this](const kit::Message& m) { m_toApp.push_back(m); });
    }
    void TearDown() override
    {
        delete m_window.data();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) || qobject_cast<HSoundWindow*>(w)) delete w;
        Settle(10);
        m_prefs.reset();
        fs::remove_all(m_dir);
    }

    HSettingWindow& Open(HIconSet* set = nullptr)
    {
        m_set = set;
        SettingContext context{*m_prefs,
                               m_app->Messenger(),
                               [this](int n) { return m_set ? PixmapOf(*m_set, n) : QPixmap(); },
                               set,
                               set && set->IsDataFile(),
                               [this](bool on) { m_soundOn = on; },
                               m_dir / "Sounds"};
        m_window = new HSettingWindow(context);
        m_window->show();
        return *m_window;
    }
    // Applies and lets what it posted arrive.
    bool Apply()
    {
        m_toApp.clear();
        const bool done = m_window->Apply();
        Settle(20);
        return done;
    }
    const kit::Message* Sent(uint32_t what) const
    {
        for (const auto& m : m_toApp)
            if (m.what == what) return &m;
        return nullptr;
    }
    template <typename T>
    T* Find(const char* name) const
    {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    QMessageBox* ErrorBox() const { return m_window->findChild<QMessageBox*>("error"); }
    void Check(const char* name, bool on) { Find<QCheckBox>(name)->setChecked(on); }
    void Choose(MenuField* field, const QString& label)
    {
        for (QAction* a : field->Menu()->actions())
            if (a->text() == label) a->trigger();
    }

    fs::path m_dir;
    std::unique_ptr<HPrefs> m_prefs;
    std::unique_ptr<MessageBridge> m_app;
    std::vector<kit::Message> m_toApp;
    QPointer<HSettingWindow> m_window;
    HIconSet* m_set = nullptr;
    bool m_soundOn = true;
};

TEST_F(PreferencesWindowTest, OpensWithItsTabsGroupsAndTheFourButtonsWithoutPictures)
{
    PlainButtonStyle::Install();
    HSettingWindow& w = Open();
    EXPECT_GE(w.width(), HSettingWindow::kWidth);
    EXPECT_GE(w.height(), HSettingWindow::kHeight);
    EXPECT_EQ(w.windowTitle(), "Preferences");
    EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
    ASSERT_EQ(w.Tabs()->count(), 4);
    EXPECT_EQ(w.Tabs()->tabText(1), "Font && Color");
    EXPECT_EQ(Find<QLineEdit>("nick")->text(), "unnamed");
    EXPECT_EQ(w.UserView()->Icon(), 137u);
    for (const char* name : {"ok", "cancel", "apply", "defaults"}) {
        auto* button = Find<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->icon().isNull()) << name << " carries no picture";
    }
    EXPECT_TRUE(Find<QPushButton>("ok")->isDefault());
    // The Others tab in its four groups, in plain words.
    const struct {
        const char* group;
        QString title;
        const char* box;
        QString label;
    } groups[] = {
        {"chat_group", "Chat", "msgchat", "Open conversations in a window"},
        {"files_group", "Files and transfers", "filewindow", "Show one folder at a time"},
        {"notifications_group", "Notifications", "sound", "Play sounds"},
        {"connection_group", "Connection", "auto_reconnect",
         "Reconnect when the connection is lost"},
    };
    for (const auto& g : groups) {
        auto* group = Find<QGroupBox>(g.group);
        ASSERT_NE(group, nullptr) << g.group;
        EXPECT_EQ(group->title(), g.title);
        auto* box = group->findChild<QCheckBox*>(QString::fromLatin1(g.box));
        ASSERT_NE(box, nullptr) << g.box << " in " << g.group;
        EXPECT_EQ(box->text(), g.label);
    }
}

// Qt's fallback theme (no desktop session) asks for pictures on dialog buttons; the program's
// style says no whatever the style below it says.
TEST(PlainButtonStyleTest, DialogButtonsCarryNoPictureEvenWhereTheThemeAsksForThem)
{
    class IconsOnButtons : public QProxyStyle {
    public:
        using QProxyStyle::QProxyStyle;
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* data) const override
        {
            if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
            return QProxyStyle::styleHint(hint, option, widget, data);
        }
    };
    auto buttonIcon = [](QStyle* style) {
        QDialogButtonBox box;
        box.setStyle(style);
        return box.addButton(QDialogButtonBox::Ok)->icon();
    };
    IconsOnButtons theme(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_FALSE(buttonIcon(&theme).isNull()) << "the fallback's picture, as a user sees it";
    PlainButtonStyle plain(new IconsOnButtons(QStyleFactory::create(QStringLiteral("Fusion"))));
    EXPECT_EQ(plain.styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
    EXPECT_TRUE(buttonIcon(&plain).isNull());
}

TEST_F(PreferencesWindowTest, NickAndIconAreSentOnlyWhenSetAndChanged)
{
    const struct {
        const char* what;
        QString nick;
        bool sent;
    } cases[] = {
        {"empty nick", "", false},
        {"nick unchanged", "unnamed", false},
        {"new nick", "Bob", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        Find<QLineEdit>("nick")->setText(c.nick);
        Check("chatlog", true);
        ASSERT_TRUE(Apply());
        const kit::Message* change = Sent(FourCC("MSTC"));
        ASSERT_EQ(change != nullptr, c.sent);
        if (change) {
            EXPECT_EQ(change->GetString("nick"), c.nick.toStdString());
            EXPECT_EQ(change->GetInt32("icon"), 137);
        }
        EXPECT_TRUE(m_prefs->GetBool("showlogin")) << "the other settings are stored all the same";
        EXPECT_EQ(m_prefs->GetString("nick"), "unnamed") << "the application stores the nick";
        delete m_window.data();
    }
}

TEST_F(PreferencesWindowTest, AnInvalidDownloadFolderStopsApplyAfterTheSwitches)
{
    std::ofstream(m_dir / "a-file") << "x";
    for (const fs::path& folder : {m_dir / "missing", m_dir / "a-file", fs::path()}) {
        SCOPED_TRACE(folder.string());
        m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", HPrefs::Environment{},
                                           m_dir / ("config-" + folder.filename().string()));
        Open();
        Find<QLineEdit>("download_path")->setText(QString::fromStdString(folder.string()));
        Check("chatlog", true);
        Check("sound", false);
        Find<NumberControl>("interval")->SetValue(33);
        Find<QSpinBox>("history_lines")->setValue(50);
        Choose(m_window->FontView()->SizeField(), "20");
        Choose(m_window->FontView()->EncodingField(), "KOI8-R");
        Check("sock5", true);
        EXPECT_FALSE(Apply());
        ASSERT_NE(ErrorBox(), nullptr);
        EXPECT_EQ(ErrorBox()->text(), "Download folder is invalid.");
        EXPECT_EQ(ErrorBox()->windowTitle(), "Error");
        EXPECT_TRUE(m_window->isVisible()) << "the window stays open";
        EXPECT_TRUE(m_prefs->GetBool("showlogin"));
        EXPECT_FALSE(m_prefs->GetBool("sound"));
        EXPECT_FALSE(m_soundOn) << "the sound switch follows at once";
        EXPECT_EQ(m_prefs->GetInt32("interval"), 33);
        EXPECT_EQ(m_prefs->GetInt32("history_lines"), 50);
        EXPECT_NE(m_prefs->GetString("download_path"), folder.string());
        EXPECT_EQ(m_prefs->GetInt32("font_size"), 12);
        EXPECT_EQ(m_prefs->GetInt32("encoding"), 0);
        EXPECT_FALSE(m_prefs->GetBool("sock5"));
        EXPECT_EQ(Sent(FourCC("MSEF")), nullptr);
        delete ErrorBox();
        delete m_window.data();
    }
}

TEST_F(PreferencesWindowTest, TheStoredDownloadFolderIsMadeWhenMissingInsteadOfRefusingApply)
{
    // A desktop without its download folder yet: nothing typed, every Apply must still work.
    const fs::path missing = m_dir / "Downloads" / "not yet";
    m_prefs->SetData("download_path", missing.string());
    Open();
    Check("sound", false);
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ErrorBox(), nullptr);
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_FALSE(m_prefs->GetBool("sound"));
}

TEST_F(PreferencesWindowTest, Socks5AndAuthenticationFollowTheirBoxes)
{
    m_prefs->SetData("sock5", true);
    m_prefs->SetData("auth", true);
    m_prefs->SetData("firewall", "proxy.example");
    m_prefs->SetData("firewall_port", int32_t(1081));
    m_prefs->SetData("firewall_user", "old");
    m_prefs->SetData("firewall_password", "oldsecret");
    Open();
    auto* auth = Find<QCheckBox>("auth");
    auto* password = Find<PassControl>("password");
    EXPECT_TRUE(auth->isChecked()) << "the stored flag shows when the window opens";
    EXPECT_EQ(password->text(), "*********") << "the password shows masked";
    EXPECT_EQ(password->actualText(), "oldsecret");

    // On, with authentication: everything is stored.
    Find<QLineEdit>("username")->setText("alice");
    password->SetText("s3cret");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(m_prefs->GetString("firewall_user"), "alice");
    EXPECT_EQ(m_prefs->GetString("firewall_password"), "s3cret");
    EXPECT_TRUE(m_prefs->GetBool("auth"));

    // On, authentication cleared: "auth" false, user and password kept.
    auth->setChecked(false);
    EXPECT_FALSE(Find<QLineEdit>("username")->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    Find<QLineEdit>("username")->setText("ignored");
    ASSERT_TRUE(Apply());
    EXPECT_FALSE(m_prefs->GetBool("auth"));
    EXPECT_EQ(m_prefs->GetString("firewall_user"), "alice");

    // Off: auth unchecked and disabled, server and port disabled; server, port, user and
    // password kept.
    auth->setChecked(true);
    Check("sock5", false);
    EXPECT_FALSE(auth->isChecked());
    for (const char* name : {"auth", "server", "port", "username", "password"})
        EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    Find<QLineEdit>("server")->setText("elsewhere");
    ASSERT_TRUE(Apply());
    EXPECT_FALSE(m_prefs->GetBool("sock5"));
    EXPECT_FALSE(m_prefs->GetBool("auth"));
    EXPECT_EQ(m_prefs->GetString("firewall"), "proxy.example");
    EXPECT_EQ(m_prefs->GetInt32("firewall_port"), 1081);
    EXPECT_EQ(m_prefs->GetString("firewall_password"), "s3cret");

    // A port past 65535 is refused rather than stored.
    Check("sock5", true);
    Find<NumberControl>("port")->setText("99999");
    EXPECT_FALSE(Apply());
    EXPECT_EQ(m_prefs->GetInt32("firewall_port"), 1081);
}

TEST_F(PreferencesWindowTest, ASwitchEnablesTheNumberThatBelongsToIt)
{
    m_prefs->SetData("chat_history", false);
    Open();
    struct Case {
        const char* box;
        const char* number;
    } const cases[] = {{"keepalive", "interval"}, {"chat_history", "history_lines"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto* number = Find<QWidget>(c.number);
        EXPECT_FALSE(number->isEnabled());
        Check(c.box, true);
        EXPECT_TRUE(number->isEnabled());
        Check(c.box, false);
        EXPECT_FALSE(number->isEnabled());
    }
    EXPECT_EQ(Find<QSpinBox>("history_lines")->value(), 200);
}

TEST_F(PreferencesWindowTest, EncodingSizeAndColoursAreStoredAndSent)
{
    for (const auto& [label, value] :
         std::vector<std::pair<QString, int32_t>>{{"EUC-kr", 21}, {"KOI8-R", 17}, {"UTF-8", 0}}) {
        SCOPED_TRACE(label.toStdString());
        Open();
        Choose(m_window->FontView()->EncodingField(), label);
        ASSERT_TRUE(Apply());
        EXPECT_EQ(m_prefs->GetInt32("encoding"), value);
        delete m_window.data();
    }

    m_prefs->SetData("font_size", int32_t(40));  // not in the menu: nothing is marked
    Open();
    EXPECT_EQ(m_window->FontView()->SizeField()->Marked(), nullptr);
    m_window->FontView()->Swatch("NickColor")->SetColor(0x123456);
    m_window->FontView()->Swatch("UrlColor")->SetColor(0x00AA00);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(m_prefs->GetInt32("font_size"), 12);
    EXPECT_EQ(m_prefs->GetInt32("nick_color"), 0x123456);
    EXPECT_EQ(m_prefs->GetInt32("url_color"), 0x00AA00);
    const kit::Message* look = Sent(FourCC("MSEF"));
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->GetInt32("font_size"), 12);
    EXPECT_EQ(look->GetInt32("nick_color"), 0x123456);
    EXPECT_FALSE(look->HasField("url_color"));
}

TEST_F(PreferencesWindowTest, TheColourSelectorChangesTheSwatchOnlyWhenAColourIsChosen)
{
    Open();
    ColorView* swatch = m_window->FontView()->Swatch("FontColor");
    swatch->OpenSelector();
    ASSERT_NE(swatch->Selector(), nullptr);
    EXPECT_EQ(swatch->Selector()->currentColor(), QColor(0, 255, 0));
    swatch->Selector()->setCurrentColor(QColor(1, 2, 3));
    swatch->Selector()->reject();
    EXPECT_EQ(swatch->Color(), 0x00FF00) << "Close leaves the swatch";
    Settle(10);
    swatch->OpenSelector();
    swatch->Selector()->setCurrentColor(QColor(1, 2, 3));
    swatch->Selector()->accept();
    EXPECT_EQ(swatch->Color(), 0x010203);
}

TEST_F(PreferencesWindowTest, TheFontMenuMarksTheChoiceAndMissingFontsFallBack)
{
    m_prefs->SetData("font_family", "No Such Font Anywhere");
    Open();
    HFontSettingView* font = m_window->FontView();
    const QString fallback =
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    EXPECT_EQ(font->FontFamily(), fallback);
    ASSERT_NE(font->FamilyMenu(fallback), nullptr) << "the fallback is a family of the menu";
    EXPECT_TRUE(font->FamilyMenu(fallback)->menuAction()->isChecked());
    EXPECT_EQ(ErrorBox(), nullptr);

    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString family = families.last();
    const QString style = QFontDatabase::styles(family).value(0);
    font->MessageReceived(FontMenuItem::SelectMessage(family, style));
    EXPECT_EQ(font->FontField()->Button()->text(), family + "  " + style);
    QMenu* styles = font->FamilyMenu(family);
    ASSERT_NE(styles, nullptr);
    EXPECT_TRUE(styles->menuAction()->isChecked());
    Q_EMIT styles->aboutToShow();
    ASSERT_FALSE(styles->actions().isEmpty());
    EXPECT_TRUE(styles->actions().first()->isChecked() || style.isEmpty());
    if (QMenu* other = font->FamilyMenu(fallback); other && other != styles) {
        EXPECT_FALSE(other->menuAction()->isChecked());
    }
    ASSERT_TRUE(Apply());
    EXPECT_EQ(m_prefs->GetString("font_family"), family.toStdString());
}

TEST(FontMenuItemTest, TheRegularStyleIsUprightOfNormalWeightAndWidth)
{
    // Styles as a family lists them, odd ones first.
    const struct {
        const char* name;
        int weight;
        bool italic;
    } styles[] = {{"Condensed Italic", 400, true},
                  {"Condensed", 400, false},
                  {"Bold", 700, false},
                  {"Light", 300, false},
                  {"Medium", 500, false},
                  {"Oblique", 400, true},
                  {"Book", 400, false},
                  {"Regular", 400, false}};
    const auto closest = [&](size_t count) {
        QString best;
        int distance = 0;
        for (size_t i = 0; i < count; ++i) {
            const int d = FontMenuItem::StyleDistance(QString::fromLatin1(styles[i].name),
                                                      styles[i].weight, styles[i].italic);
            if (best.isEmpty() || d < distance) {
                best = QString::fromLatin1(styles[i].name);
                distance = d;
            }
        }
        return best;
    };
    EXPECT_EQ(closest(std::size(styles)), QStringLiteral("Regular"));
    EXPECT_EQ(closest(7), QStringLiteral("Book")) << "without a Regular";
    EXPECT_EQ(closest(6), QStringLiteral("Medium")) << "the nearest weight, upright";
    EXPECT_EQ(closest(2), QStringLiteral("Condensed")) << "upright before narrow";
}

TEST_F(PreferencesWindowTest, AClickOnAFamilyTakesItsRegularStyle)
{
    // A family whose first style in the font system's order is not its regular one.
    QString family;
    for (const QString& f : QFontDatabase::families()) {
        const QStringList styles = QFontDatabase::styles(f);
        if (styles.size() > 1 && styles.first() != FontMenuItem::RegularStyle(f) &&
            !QFontDatabase::isPrivateFamily(f)) {
            family = f;
            break;
        }
    }
    if (family.isEmpty()) GTEST_SKIP() << "no installed family lists an odd style first";
    Open();
    HFontSettingView* font = m_window->FontView();
    QMenu* menu = font->FontField()->Menu();
    menu->popup(QPoint(0, 0));
    Settle(20);
    ASSERT_TRUE(menu->isVisible());
    QAction* row = font->FamilyMenu(family)->menuAction();
    menu->setActiveAction(row);
    const QPoint at = menu->actionGeometry(row).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, menu->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, menu->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    QApplication::sendEvent(menu, &release);
    Settle(20);
    const QString regular = FontMenuItem::RegularStyle(family);
    EXPECT_EQ(font->FontField()->Button()->text(), family + "  " + regular)
        << "the first listed is " << QFontDatabase::styles(family).first().toStdString();
    EXPECT_FALSE(QFontDatabase::italic(family, regular));
}

resset::Bytes AwrzWithDuplicates()
{
    AwrezWriter awrz;
    PixelCanvas canvas(4, 4);
    canvas.Rect(0, 0, 3, 3, 'r');
    for (uint32_t id : {300u, 128u, 300u, 65535u, 7u})
        awrz.AddItem(FourCC("ICON"), id, "", EncodeAwpx(canvas));
    return awrz.Bytes();
}

TEST_F(PreferencesWindowTest, TheIconGridListsEveryIconOfEitherFormAtOnce)
{
    const struct {
        const char* what;
        resset::Bytes bytes;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"AWRZ with a repeated number", AwrzWithDuplicates(), {7, 128, 300, 65535}},
        {"resource file",
         resset::IconResourceSet({{131, resset::SolidPicture({1, 2, 3, 255})},
                                  {128, resset::SolidPicture({4, 5, 6, 128})}}),
         {131, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HIconSet set;
        ASSERT_NE(set.OpenBytes(c.bytes, false), HIconSet::Form::None);
        Open(&set);
        HUserSettingView* user = m_window->UserView();
        // Shown at once, as a grid: nothing to press.
        Settle(10);
        ASSERT_TRUE(WaitFor([&] { return !user->IsGathering(); }));
        Settle(10);
        HUserList* list = user->IconList();
        EXPECT_EQ(list->viewMode(), QListView::IconMode);
        ASSERT_EQ(list->CountItems(), int(c.expected.size()));
        for (int i = 0; i < list->CountItems(); ++i) {
            EXPECT_EQ(list->UserItemAt(i)->IconNumber(), c.expected[size_t(i)]);
            EXPECT_TRUE(list->UserItemAt(i)->Nick().isEmpty());
        }
        list->setCurrentRow(1);
        EXPECT_EQ(user->IconView()->Icon(), c.expected[1]);
        EXPECT_FALSE(user->IconView()->Picture().isNull());
        ASSERT_TRUE(Apply());
        ASSERT_NE(Sent(FourCC("MSTC")), nullptr);
        EXPECT_EQ(Sent(FourCC("MSTC"))->GetInt32("icon"), c.expected[1]);

        // Closing empties the list; the tab going away asks for the pictures to be dropped.
        m_toApp.clear();
        m_window->close();
        EXPECT_EQ(list->CountItems(), 0);
        Settle(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle(20);
        EXPECT_EQ(m_window.data(), nullptr);
        EXPECT_NE(Sent(FourCC("MRES")), nullptr);
    }
}

// What the stored values look like after each way out of the window, pressed as a user would.
TEST_F(PreferencesWindowTest, OkCancelApplyAndRestoreDefaultsDoWhatTheySay)
{
    const fs::path other = m_dir / "Other";
    fs::create_directories(other);
    const fs::path downloads = m_dir / "Downloads";
    struct Values {
        bool timestamp, notify, showlogin;
        int32_t history, fontSize, interval;
        fs::path download;
    };
    const Values before{true, false, false, 50, 14, 10, downloads};
    const Values edited{true, false, true, 50, 16, 30, other};
    const Values defaults{false, true, false, 200, 12, 10, downloads};
    const struct {
        const char* what;
        std::vector<const char*> presses;
        const Values& stored;
        bool staysOpen;
    } cases[] = {
        {"OK stores and closes", {"ok"}, edited, false},
        {"Apply stores and stays open", {"apply"}, edited, true},
        {"Cancel forgets every edit", {"cancel"}, before, false},
        {"Escape is Cancel", {"escape"}, before, false},
        {"the close button is Cancel", {"close"}, before, false},
        {"Cancel after Apply keeps what was applied", {"apply", "cancel"}, edited, false},
        {"Restore Defaults, then OK, stores the defaults", {"defaults", "ok"}, defaults, false},
        {"Restore Defaults, then Cancel, stores nothing", {"defaults", "cancel"}, before, false},
        {"Restore Defaults shows the defaults until Apply", {"defaults"}, before, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prefs->SetData("nick", "Ann");
        m_prefs->SetData("timestamp", before.timestamp);
        m_prefs->SetData("notify", before.notify);
        m_prefs->SetData("showlogin", before.showlogin);
        m_prefs->SetData("history_lines", before.history);
        m_prefs->SetData("font_size", before.fontSize);
        m_prefs->SetData("interval", before.interval);
        m_prefs->SetData("download_path", before.download.string());
        Open();
        m_toApp.clear();
        Check("chatlog", true);
        Find<NumberControl>("interval")->setText("30");
        Choose(m_window->FontView()->SizeField(), "16");
        Find<QLineEdit>("download_path")->setText(QString::fromStdString(other.string()));
        for (const char* press : c.presses) {
            if (std::string(press) == "escape") {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(m_window.data(), &key);
            } else if (std::string(press) == "close") {
                m_window->close();
            } else {
                Find<QPushButton>(press)->click();
            }
            Settle(10);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle(10);
        EXPECT_EQ(m_window != nullptr, c.staysOpen);
        EXPECT_EQ(m_prefs->GetBool("timestamp"), c.stored.timestamp);
        EXPECT_EQ(m_prefs->GetBool("notify"), c.stored.notify);
        EXPECT_EQ(m_prefs->GetBool("showlogin"), c.stored.showlogin);
        EXPECT_EQ(m_prefs->GetInt32("history_lines"), c.stored.history);
        EXPECT_EQ(m_prefs->GetInt32("font_size"), c.stored.fontSize);
        EXPECT_EQ(m_prefs->GetInt32("interval"), c.stored.interval);
        EXPECT_EQ(m_prefs->GetString("download_path"), c.stored.download.string());
        EXPECT_EQ(m_prefs->GetString("nick"), "Ann") << "the defaults leave who one is";
        EXPECT_EQ(Sent(FourCC("MSTC")), nullptr) << "an unchanged nick is not sent";
        if (m_window && std::string(c.presses.back()) == "defaults") {
            // The controls show the defaults, waiting for OK or Apply.
            EXPECT_FALSE(Find<QCheckBox>("time_stamp")->isChecked());
            EXPECT_TRUE(Find<QCheckBox>("notify")->isChecked());
            EXPECT_EQ(Find<QSpinBox>("history_lines")->value(), 200);
            EXPECT_EQ(m_window->FontView()->FontSize(), 12);
            EXPECT_EQ(Find<QLineEdit>("download_path")->text().toStdString(), downloads.string());
            EXPECT_EQ(Find<QLineEdit>("nick")->text(), "Ann");
        }
        delete m_window.data();
        Settle(10);
    }
}

TEST_F(PreferencesWindowTest, CancelAlsoUndoesTheSoundsChosenInItsSoundsDialog)
{
    fs::create_directories(m_dir / "Sounds");
    const std::string wave("RIFF\4\0\0\0WAVEfmt ", 16);
    std::ofstream(m_dir / "mine.wav") << wave;
    const std::string key = SoundSettingsKey(kSoundEvents[0]);
    const std::string mine = (m_dir / "mine.wav").string();
    auto chooseInSoundsDialog = [&] {
        Find<QPushButton>("config")->click();
        Settle(10);
        HSoundWindow* sounds = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<HSoundWindow*>(w)) sounds = s;
        ASSERT_NE(sounds, nullptr);
        ASSERT_TRUE(sounds->SetUserFile(0, m_dir / "mine.wav"));
        EXPECT_EQ(m_prefs->GetString(key.c_str()), mine) << "the sounds dialog stores at once";
        delete sounds;
    };
    const struct {
        const char* what;
        std::vector<const char*> presses;
        std::string stored;
    } cases[] = {
        {"Cancel", {"cancel"}, ""},
        {"OK", {"ok"}, mine},
        {"Apply, then Cancel", {"apply", "cancel"}, mine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prefs->SetData(key.c_str(), std::string());
        Open();
        chooseInSoundsDialog();
        for (const char* press : c.presses) Find<QPushButton>(press)->click();
        Settle(10);
        EXPECT_EQ(m_prefs->GetString(key.c_str()), c.stored);
        delete m_window.data();
    }

    // Restore Defaults gives back the shipped sounds, once kept with OK.
    m_prefs->SetData(key.c_str(), mine);
    Open();
    Find<QPushButton>("defaults")->click();
    EXPECT_EQ(m_prefs->GetString(key.c_str()), mine) << "nothing is stored before OK";
    Find<QPushButton>("ok")->click();
    Settle(10);
    EXPECT_EQ(m_prefs->GetString(key.c_str()), "");
}

// Each preference set through its control, kept with OK, is what the settings hold and what the
// window shows when it opens again.
TEST_F(PreferencesWindowTest, EveryPreferenceReadsBackAfterOk)
{
    const fs::path other = m_dir / "Other";
    fs::create_directories(other);
    struct Case {
        std::string what;
        std::function<void()> set;
        std::function<void()> stored;
        std::function<void()> shown;
    };
    std::vector<Case> cases;
    const std::pair<const char*, const char*> boxes[] = {
        {"chatlog", "showlogin"},
        {"time_stamp", "timestamp"},
        {"msgchat", "msgchat"},
        {"refusechat", "refusechat"},
        {"chat_history", "chat_history"},
        {"preload", "preload"},
        {"filewindow", "single_window"},
        {"queue_download", "queue_download"},
        {"taskiconfy", "taskiconfy"},
        {"sound", "sound"},
        {"notify", "notify"},
        {"auto_reconnect", "auto_reconnect"},
        {"keepalive", "keep_alive"},
    };
    for (const auto& [box, key] : boxes) {
        const bool flipped = !m_prefs->GetBool(key);
        cases.push_back(
            {std::string(box) + " -> " + key,
             [this, box] { Check(box, !Find<QCheckBox>(box)->isChecked()); },
             [this, key, flipped] { EXPECT_EQ(m_prefs->GetBool(key), flipped); },
             [this, box, flipped] { EXPECT_EQ(Find<QCheckBox>(box)->isChecked(), flipped); }});
    }
    // Shown ticked while "hide_banner" is not set.
    cases.push_back({"banner -> hide_banner", [this] { Check("banner", false); },
                     [this] { EXPECT_TRUE(m_prefs->GetBool("hide_banner")); },
                     [this] { EXPECT_FALSE(Find<QCheckBox>("banner")->isChecked()); }});
    auto number = [&](const char* key, std::function<void()> set, int32_t value,
                      std::function<int32_t()> shown) {
        cases.push_back({key, std::move(set),
                         [this, key, value] { EXPECT_EQ(m_prefs->GetInt32(key), value); },
                         [shown, value] { EXPECT_EQ(shown(), value); }});
    };
    number(
        "history_lines", [this] { Find<QSpinBox>("history_lines")->setValue(321); }, 321,
        [this] { return Find<QSpinBox>("history_lines")->value(); });
    number(
        "interval", [this] { Find<NumberControl>("interval")->setText("25"); }, 25,
        [this] { return Find<NumberControl>("interval")->Value(); });
    number(
        "font_size", [this] { Choose(m_window->FontView()->SizeField(), "18"); }, 18,
        [this] { return m_window->FontView()->FontSize(); });
    number(
        "encoding", [this] { Choose(m_window->FontView()->EncodingField(), "KOI8-R"); }, 17,
        [this] { return m_window->FontView()->Encoding(); });
    const std::pair<const char*, const char*> swatches[] = {{"FontColor", "font_color"},
                                                            {"BackColor", "back_color"},
                                                            {"NickColor", "nick_color"},
                                                            {"UrlColor", "url_color"}};
    for (const auto& [swatch, key] : swatches)
        number(
            key, [this, swatch] { m_window->FontView()->Swatch(swatch)->SetColor(0x102030); },
            0x102030, [this, swatch] { return m_window->FontView()->Swatch(swatch)->Color(); });
    cases.push_back(
        {"download_path",
         [&] { Find<QLineEdit>("download_path")->setText(QString::fromStdString(other.string())); },
         [&] { EXPECT_EQ(m_prefs->GetString("download_path"), other.string()); },
         [&] {
             EXPECT_EQ(Find<QLineEdit>("download_path")->text().toStdString(), other.string());
         }});
    cases.push_back({"firewall with authentication",
                     [this] {
                         Check("sock5", true);
                         Find<QLineEdit>("server")->setText("proxy.test");
                         Find<NumberControl>("port")->setText("1090");
                         Check("auth", true);
                         Find<QLineEdit>("username")->setText("u");
                         Find<PassControl>("password")->SetText("pw");
                     },
                     [this] {
                         EXPECT_TRUE(m_prefs->GetBool("sock5"));
                         EXPECT_EQ(m_prefs->GetString("firewall"), "proxy.test");
                         EXPECT_EQ(m_prefs->GetInt32("firewall_port"), 1090);
                         EXPECT_TRUE(m_prefs->GetBool("auth"));
                         EXPECT_EQ(m_prefs->GetString("firewall_user"), "u");
                         EXPECT_EQ(m_prefs->GetString("firewall_password"), "pw");
                     },
                     [this] {
                         EXPECT_TRUE(Find<QCheckBox>("sock5")->isChecked());
                         EXPECT_EQ(Find<QLineEdit>("server")->text(), "proxy.test");
                         EXPECT_EQ(Find<NumberControl>("port")->Value(), 1090);
                         EXPECT_TRUE(Find<QCheckBox>("auth")->isChecked());
                         EXPECT_EQ(Find<PassControl>("password")->actualText(), "pw");
                     }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        c.set();
        Find<QPushButton>("ok")->click();
        Settle(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(m_window.data(), nullptr) << "OK closes";
        c.stored();
        Open();
        c.shown();
        delete m_window.data();
    }
}

TEST(IconViewTest, IconsKeepTheirTransparencyFromADataFileAndFromResources)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixelColor(0, 0, QColor(200, 0, 0));
    picture.setPixelColor(1, 0, QColor(0, 0, 200, 0));
    const QPixmap pixmap = QPixmap::fromImage(picture);
    for (bool dataFile : {true, false}) {
        SCOPED_TRACE(dataFile ? "data file" : "resources");
        HIconView view([&](int) { return pixmap; }, dataFile, 128);
        view.resize(40, 32);
        const QImage shown = view.grab().toImage();
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(200, 0, 0));
        EXPECT_EQ(shown.pixelColor(1, 0), view.palette().window().color());
        EXPECT_EQ(shown.pixelColor(30, 20), view.palette().window().color());
    }
}

TEST_F(PreferencesWindowTest, TheSoundsDialogStoresAndClearsAUserFile)
{
    fs::create_directories(m_dir / "Sounds");
    const std::string wave("RIFF\4\0\0\0WAVEfmt ", 16);
    std::ofstream(m_dir / "Sounds" / "chat.wav") << wave;
    std::ofstream(m_dir / "mine.wav") << wave;
    std::ofstream(m_dir / "notes.txt") << "not a sound at all";
    auto* sounds = new HSoundWindow(*m_prefs, m_dir / "Sounds");
    ASSERT_EQ(sounds->Events()->topLevelItemCount(), 9);
    const std::string key = SoundSettingsKey(kSoundEvents[0]);
    EXPECT_EQ(key, "sound_kobaltrine_chat");
    EXPECT_EQ(sounds->FileFor(0), m_dir / "Sounds" / "chat.wav");

    EXPECT_FALSE(sounds->SetUserFile(0, m_dir / "notes.txt"));
    EXPECT_EQ(m_prefs->GetString(key.c_str()), "");
    EXPECT_TRUE(sounds->SetUserFile(0, m_dir / "mine.wav"));
    EXPECT_EQ(m_prefs->GetString(key.c_str()), (m_dir / "mine.wav").string());
    EXPECT_EQ(sounds->FileFor(0), m_dir / "mine.wav");
    EXPECT_EQ(sounds->Events()->topLevelItem(0)->text(1), "mine.wav");

    sounds->UseDefault(0);
    EXPECT_EQ(m_prefs->GetString(key.c_str()), "");
    EXPECT_EQ(sounds->FileFor(0), m_dir / "Sounds" / "chat.wav");
    EXPECT_EQ(sounds->Events()->topLevelItem(0)->text(1), "Default (chat.wav)");
    delete sounds;
}

// The real application: 'MSEF' from Apply reaches the main window and the open chat windows.
TEST(PreferencesBroadcastTest, ApplyChangesTheChatFontOfEveryOpenChatWindow)
{
    const fs::path dir = fs::temp_directory_path() / ("kob-prefs-app-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Start();
        app.MessageReceived(kit::Message::Of(H_PRVCHAT_JOINED, hl::PrivateChatRoom{9}));
        ASSERT_EQ(app.PrvChatWindows().size(), 1u);
        HPrvChatWindow* room = app.PrvChatWindows().front();
        HMsgChatWindow* talk = app.MainWindow()->MakeMessageChat(4, 128, "bob", "");
        // The inputs type in the chat font from the start, not the system's.
        const QFont chatFont = app.MainWindow()->ChatLog()->document()->defaultFont();
        for (QWidget* input :
             {static_cast<QWidget*>(app.MainWindow()->ChatInput()),
              static_cast<QWidget*>(talk->Input()), static_cast<QWidget*>(room->Input())}) {
            EXPECT_EQ(input->font().family(), chatFont.family());
            EXPECT_EQ(input->font().pointSize(), chatFont.pointSize());
        }

        app.MainWindow()->MessageReceived(kit::Message(FourCC("UWPR")));
        HSettingWindow* prefs = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<HSettingWindow*>(w)) prefs = s;
        ASSERT_NE(prefs, nullptr) << "Preferences… opens the window";
        for (QAction* a : prefs->FontView()->SizeField()->Menu()->actions())
            if (a->text() == "22") a->trigger();
        prefs->FontView()->Swatch("BackColor")->SetColor(0x203040);
        prefs->findChild<QLineEdit*>("download_path")
            ->setText(QString::fromStdString(dir.string()));
        ASSERT_TRUE(prefs->Apply());

        auto pointSize = [](ChatLogView* log) {
            return log->document()->defaultFont().pointSize();
        };
        EXPECT_TRUE(WaitFor([&] {
            return pointSize(app.MainWindow()->ChatLog()) == 22 &&
                   pointSize(room->ChatLog()) == 22 && pointSize(talk->ChatLog()) == 22;
        }));
        EXPECT_EQ(app.MainWindow()->ChatInput()->font().pointSize(), 22);
        EXPECT_EQ(talk->Input()->font().pointSize(), 22);
        EXPECT_EQ(room->Input()->font().pointSize(), 22);
        EXPECT_EQ(room->ChatLog()->palette().color(QPalette::Base), QColor(0x20, 0x30, 0x40));
        delete prefs;
        delete talk;
        delete room;
        Settle(20);
    }
    fs::remove_all(dir);
}

// The application's icon lookups and 'MRES' in the resource-file form.
TEST(PreferencesBroadcastTest, TheApplicationReadsAResourceFormSetAndReloadsItOnMres)
{
    const fs::path dir = fs::temp_directory_path() / ("kob-prefs-rsrc-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // Replaced as a whole, as an installer would: the open set keeps reading the old file.
    auto write = [&](const resset::Bytes& bytes) {
        std::ofstream(dir / "icons.new", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        fs::rename(dir / "icons.new", dir / "icons.rsrc");
    };
    write(resset::IconResourceSet({{128, resset::SolidPicture({200, 0, 0, 255}, 3, 3)},
                                   {129, resset::SolidPicture({0, 0, 200, 100}, 5, 5)}}));
    {
        HApp app(
            HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", dir / "icons.rsrc"});
        EXPECT_FALSE(app.IconSetIsDataFile());
        EXPECT_EQ(app.GetIcon(129).size(), QSize(5, 5));
        EXPECT_EQ(app.GetIcon(129).toImage().pixelColor(0, 0).alpha(), 100) << "alpha is kept";
        EXPECT_EQ(app.GetIcon(4000).size(), QSize(3, 3)) << "a missing number gives icon 128";

        write(resset::IconResourceSet({{128, resset::SolidPicture({0, 200, 0, 255}, 7, 7)}}));
        EXPECT_EQ(app.GetIcon(128).size(), QSize(3, 3)) << "nothing changes before 'MRES'";
        app.MessageReceived(kit::Message(FourCC("MRES")));
        EXPECT_EQ(app.GetIcon(128).size(), QSize(7, 7));
        EXPECT_EQ(app.GetIcon(129).size(), QSize(7, 7));
    }
    fs::remove_all(dir);
}

}  // namespace
