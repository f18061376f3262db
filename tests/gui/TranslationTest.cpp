// Every text the desktop program shows can be translated, and the shipped translations are
// whole: the program's windows are opened against the demo server with a translator that marks
// whatever it is asked for, and every text seen unmarked is a text that no translator sees.
#include "../demo/DemoServerProcess.h"
#include "app/AlertWords.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "app/MainCommands.h"
#include "app/Translations.h"
#include "chat/HAgreeWindow.h"
#include "chat/HPrvChatWindow.h"
#include "chat/InvitationWindow.h"
#include "dialogs/FirstNickDialog.h"
#include "engine/AlertReason.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"
#include "transferui/HTaskWindow.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"

#include "GuiWait.h"
#include "ScopedLanguage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QTranslator>
#include <QXmlStreamReader>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

const QChar kOpen(0x27E6);
const QChar kClose(0x27E7);

// Hands back every text it is asked for, marked: a shown text without the mark never went
// through a translator.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        if (!source || !*source) return {};
        return kOpen + QString::fromUtf8(source) + kClose;
    }
    bool isEmpty() const override { return false; }
};

// The shown texts that are not the program's words, and where each was seen.
class Walk {
public:
    explicit Walk(QSet<QString> data) : m_data(std::move(data)) {}

    void Window(QWidget* top)
    {
        const QString where = Name(top);
        See(top->windowTitle(), where + QStringLiteral(" title"));
        Widget(top, where);
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->isVisibleTo(top)) Widget(w, where + QLatin1Char('/') + Name(w));
        if (auto* main = qobject_cast<QMainWindow*>(top))
            for (QAction* menu : main->menuBar()->actions()) Actions(menu, where);
    }

    const std::map<QString, QString>& Unmarked() const { return m_unmarked; }

private:
    static QString Name(const QObject* o)
    {
        const QString name = o->objectName();
        return QString::fromLatin1(o->metaObject()->className()) +
               (name.isEmpty() ? QString() : QLatin1Char('#') + name);
    }

    void See(const QString& text, const QString& where)
    {
        if (text.isEmpty() || text.contains(kOpen) || IsData(text)) return;
        m_unmarked.emplace(text, where);
    }

    // Numbers, times, punctuation, addresses and links, the names the server and the user
    // gave, and names of things (fonts, character sets) that are the same in every language.
    bool IsData(QString text) const
    {
        text.remove(QLatin1Char('&'));
        static const QRegularExpression markup(QStringLiteral("<[^>]*>|\\S+://\\S+|\\S+@\\S+"));
        text.remove(markup);
        static const QRegularExpression noWords(QStringLiteral("^[^\\p{L}]*$"));
        if (noWords.match(text).hasMatch()) return true;
        text = text.trimmed();
        if (m_data.contains(text)) return true;
        for (const EncodingMenuEntry& e : TextUtils::EncodingMenu())
            if (text == QLatin1String(e.label)) return true;
        for (const QString& family : QFontDatabase::families())
            if (text.startsWith(family)) return true;
        return false;
    }

    void Actions(QAction* action, const QString& where)
    {
        if (action->isSeparator()) return;
        See(action->text(), where + QStringLiteral(" action ") + action->text());
        See(action->toolTip(), where + QStringLiteral(" action tip ") + action->text());
        if (QMenu* menu = action->menu())
            for (QAction* item : menu->actions()) Actions(item, where + QLatin1Char('>'));
    }

    void Widget(QWidget* w, const QString& where)
    {
        See(w->toolTip(), where + QStringLiteral(" tip"));
        if (auto* label = qobject_cast<QLabel*>(w)) See(label->text(), where);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) See(button->text(), where);
        if (auto* box = qobject_cast<QGroupBox*>(w)) See(box->title(), where);
        if (auto* line = qobject_cast<QLineEdit*>(w)) See(line->placeholderText(), where);
        if (auto* edit = qobject_cast<QTextEdit*>(w)) See(edit->placeholderText(), where);
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) See(edit->placeholderText(), where);
        if (auto* box = qobject_cast<QMessageBox*>(w)) See(box->text(), where);
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) See(tabs->tabText(i), where + " tab");
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model()) {
            for (int i = 0; i < header->count(); ++i)
                See(header->model()->headerData(i, header->orientation()).toString(),
                    where + " header");
        }
        if (qobject_cast<QToolBar*>(w) || qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : w->actions()) Actions(a, where);
        }
    }

    QSet<QString> m_data;
    std::map<QString, QString> m_unmarked;
};

QAction* Command(HWindow& window, MainCommand command)
{
    return window.Action(command, CommandPlace::Menu);
}

QString Describe(const std::map<QString, QString>& unmarked)
{
    QString all;
    for (const auto& [text, where] : unmarked)
        all += QStringLiteral("\n  \"%1\" in %2").arg(text, where);
    return all;
}

}  // namespace

// Opens every window of the program, connected to the demo server, with the marking
// translator; the walk of their widgets, menus, tool tips and headers finds no text that did
// not ask for a translation but the server's and the user's own.
TEST(Translations, EveryShownTextGoesThroughATranslator)
{
    const fs::path dir = fs::temp_directory_path() / ("kob-tr-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    kobtest::DemoServerProcess demo(dir / "demo");
    ASSERT_TRUE(demo.Start());
    const std::optional<uint16_t> port = demo.WaitForPort();
    ASSERT_TRUE(port);

    MarkingTranslator marker;
    QCoreApplication::installTranslator(&marker);
    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Prefs().SetData("nick", std::string("tester"));
        app.Prefs().SetData("trackers", std::string());  // no lookups beyond loopback
        app.Prefs().SetData("msgchat", false);  // a message window, and the answer in another
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(*port)});
        HWindow& window = *app.MainWindow();
        ASSERT_TRUE(guitest::WaitFor([&] { return window.UserList()->CountItems() >= 3; }, 10000));

        QSet<QString> data{QStringLiteral("tester"), QStringLiteral("Kobaltrine"),
                           QStringLiteral("127.0.0.1")};
        for (int i = 0; i < window.UserList()->CountItems(); ++i)
            data.insert(window.UserList()->UserItemAt(i)->Nick());

        // The commands on a user act on Ada, who answers a private message at once.
        for (int i = 0; i < window.UserList()->CountItems(); ++i)
            if (window.UserList()->UserItemAt(i)->Nick() == QStringLiteral("Ada"))
                window.UserList()->setCurrentRow(i);
        for (MainCommand c :
             {MainCommand::Connect, MainCommand::SendMessage, MainCommand::PrivateChat,
              MainCommand::UserInfo, MainCommand::News, MainCommand::Files, MainCommand::Tasks,
              MainCommand::Servers, MainCommand::Accounts, MainCommand::Broadcast,
              MainCommand::AddBookmark, MainCommand::EditBookmarks, MainCommand::Preferences}) {
            QAction* action = Command(window, c);
            ASSERT_NE(action, nullptr) << int(c);
            action->setEnabled(true);
            action->trigger();
            guitest::Settle(100);
        }
        for (QAction* a : window.findChildren<QAction*>())
            if (a->objectName() == QStringLiteral("about")) a->trigger();
        // What the demo server never brings: a room, an invitation, an agreement to answer and
        // an administrator's message.
        (new FirstNickDialog(QStringLiteral("tester"), &window))->show();
        (new HPrvChatWindow(app.MakeChatContext(), 7, &window))->show();
        (new InvitationWindow("Ada", 8, app.EngineMessenger(), &window))->show();
        HAgreeWindow::AgreementToAnswer(app.Prefs(), "Be nice", app.EngineMessenger(), &window)
            ->show();
        HAgreeWindow::AdminMessage(app.Prefs(), "Maintenance at noon", &window)->show();
        guitest::Settle(1000);
        Walk walk(data);
        QSet<QString> kinds;  // the windows walked
        auto walkAll = [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible()) continue;
                kinds.insert(QString::fromLatin1(top->metaObject()->className()));
                // Each page of a window with tabs is seen in its turn.
                const auto tabs = top->findChildren<QTabWidget*>();
                for (QTabWidget* t : tabs) {
                    for (int i = 0; i < t->count(); ++i) {
                        t->setCurrentIndex(i);
                        walk.Window(top);
                    }
                }
                if (tabs.isEmpty()) walk.Window(top);
            }
        };
        walkAll();

        // A message to Ada, whose answer opens a window of its own.
        auto shown = [](const char* kind) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->inherits(kind)) return top;
            return static_cast<QWidget*>(nullptr);
        };
        ASSERT_TRUE(guitest::WaitFor([&] { return shown("HSendMsgWindow"); }, 5000));
        QWidget* send = shown("HSendMsgWindow");
        for (QTextEdit* edit : send->findChildren<QTextEdit*>())
            if (!edit->isReadOnly()) edit->setPlainText(QStringLiteral("hello"));
        send->findChild<QAbstractButton*>(QStringLiteral("send"))->click();
        EXPECT_TRUE(guitest::WaitFor([&] { return shown("HMsgWindow"); }, 5000));
        guitest::Settle(500);
        walkAll();
        EXPECT_TRUE(walk.Unmarked().empty()) << Describe(walk.Unmarked()).toStdString();
        for (const char* kind :
             {"HWindow", "HConnectWindow", "HSendMsgWindow", "HMsgWindow", "HFileWindow",
              "HNews15Window", "HSettingWindow", "HServersWindow", "HTaskWindow", "HAccountsWindow",
              "HBroadcastWindow", "HPrvChatWindow", "HInfoWindow", "AboutBox", "FirstNickDialog",
              "HBookmarksWindow", "InvitationWindow", "HAgreeWindow"})
            EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window) top->close();
    }
    QCoreApplication::removeTranslator(&marker);
    fs::remove_all(dir);
}

// The German and French files hold a finished translation of every text of the sources and
// nothing else, and the English one every plural: lupdate, run as the build runs it, would
// change none of them.
// Every reason the engine gives is worded by the program, so its alerts are translated; only the
// engine's own account below them, and the server's words, stay as they came.
TEST(Translations, EveryAlertReasonIsWordedForTranslation)
{
    MarkingTranslator marker;
    QCoreApplication::installTranslator(&marker);
    for (int reason = 1; reason <= int(hl::kLastAlertReason); ++reason) {
        kit::Alert alert;
        alert.title = "Error";
        alert.text = "the engine's words\nmore";
        alert.reason = reason;
        const AlertWords words = AlertWords::Of(alert);
        EXPECT_TRUE(words.title.startsWith(kOpen)) << reason << " " << words.title.toStdString();
        EXPECT_TRUE(words.text.startsWith(kOpen)) << reason << " " << words.text.toStdString();
    }
    QCoreApplication::removeTranslator(&marker);
}

// The engine names its progress rows in English (a login, a listing, a transfer request); the
// task window shows each in the user's language. A label added to the engine without its entry
// in the task window's table stays English, and fails here.
TEST(Translations, TheEnginesProgressRowsAreShownTranslated)
{
    const ScopedLanguage language(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(language.Found(), QStringLiteral("de_DE"));
    const QRegularExpression label(QStringLiteral("\"([A-Z][a-z]+ing[^\"]*\\.\\.\\.)\""));
    int found = 0;
    const QDir engine(QStringLiteral(KOB_TEST_SOURCE_DIR "/src/engine"));
    for (const QString& name : engine.entryList({QStringLiteral("*.cpp")})) {
        QFile file(engine.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = label.globalMatch(text); it.hasNext();) {
            const std::string source = it.next().captured(1).toStdString();
            ++found;
            EXPECT_NE(HTaskWindow::EngineTaskLabel(source).toStdString(), source)
                << name.toStdString();
        }
    }
    EXPECT_GE(found, 12) << "the engine's labels were not found where they were";
}

TEST(Translations, TheShippedFilesAreWholeForTheSources)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString source = QStringLiteral(KOB_TEST_SOURCE_DIR);
    std::map<QString, QByteArray> shipped;
    for (const char* lang : {"de", "fr", "en"}) {
        const QString name = QStringLiteral("kobaltrine_%1.ts").arg(QLatin1String(lang));
        QFile file(source + QStringLiteral("/translations/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        shipped[name] = file.readAll();
        ASSERT_TRUE(file.copy(scratch.filePath(name)));
        QFile::setPermissions(scratch.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    const QStringList dirs = QStringLiteral(KOB_TRANSLATED_DIRS).split(QLatin1Char(','));
    auto lupdate = [&](QStringList options, const QStringList& files) {
        QProcess run;
        run.setWorkingDirectory(source);
        QStringList args = options << dirs << QStringLiteral("-ts");
        for (const QString& f : files) args << scratch.filePath(f);
        run.start(QStringLiteral(KOB_LUPDATE), args);
        return run.waitForFinished(60000) && run.exitCode() == 0;
    };
    const QStringList common{QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
                             QStringLiteral("-locations"), QStringLiteral("none")};
    ASSERT_TRUE(
        lupdate(common, {QStringLiteral("kobaltrine_de.ts"), QStringLiteral("kobaltrine_fr.ts")}));
    ASSERT_TRUE(lupdate(QStringList(common) << QStringLiteral("-pluralonly"),
                        {QStringLiteral("kobaltrine_en.ts")}));
    for (const auto& [name, before] : shipped) {
        QFile after(scratch.filePath(name));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        const QByteArray now = after.readAll();
        EXPECT_EQ(now, before) << name.toStdString()
                               << " is behind the sources: run `ninja update_translations` and "
                                  "translate what it adds";
        EXPECT_FALSE(now.contains("type=\"unfinished\"")) << name.toStdString();
        EXPECT_FALSE(now.contains("type=\"vanished\"")) << name.toStdString();
    }
}

// Each translation keeps its source's placeholders and, for a menu item, one key of its own:
// a lost %1 drops the name it stands for, a lost & the item's key.
TEST(Translations, KeepPlaceholdersAndMnemonics)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d|n)"));
    auto placeholders = [](const QString& text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();) found << it.next().captured();
        found.sort();
        found.removeDuplicates();
        return found;
    };
    auto mnemonics = [](QString text) {
        return int(text.remove(QStringLiteral("&&")).count(u'&'));
    };
    for (const char* lang : {"de", "fr"}) {
        QFile file(QStringLiteral(KOB_TEST_SOURCE_DIR "/translations/kobaltrine_%1.ts")
                       .arg(QLatin1String(lang)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString source;
        int messages = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;

            if (xml.name() == u"source") {
                source = xml.readElementText();
            } else if (xml.name() == u"translation" || xml.name() == u"numerusform") {
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (text.trimmed().isEmpty()) continue;  // the numerus forms follow
                ++messages;
                const std::string where = std::string(lang) + ": " + source.toStdString();
                QStringList want = placeholders(source);
                // A plural form may say "one" for %n.
                if (xml.name() == u"numerusform") want.removeAll(QStringLiteral("%n"));
                QStringList have = placeholders(text);
                if (xml.name() == u"numerusform") have.removeAll(QStringLiteral("%n"));
                EXPECT_EQ(have, want) << where;
                EXPECT_EQ(mnemonics(text), std::min(mnemonics(source), 1)) << where;
            }
        }
        EXPECT_FALSE(xml.hasError()) << lang << ": " << xml.errorString().toStdString();
        EXPECT_GT(messages, 400) << lang;
    }
}

// The system's language picks the program's translation; one without a translation gets the
// sources' English with its plural forms.
TEST(Translations, TheSystemsLanguageIsLoaded)
{
    const struct {
        QLocale locale;
        const char* found;
        const char* fileMenu;
        const char* users;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "de_DE", "&Datei", "2 Benutzer"},
        {QLocale(QLocale::French, QLocale::France), "fr_FR", "&Fichier", "2 utilisateurs"},
        {QLocale(QLocale::Italian, QLocale::Italy), "", "&File", "2 users"},
    };
    for (const auto& c : cases) {
        const ScopedLanguage language(c.locale);
        EXPECT_EQ(language.Found(), QString::fromLatin1(c.found));
        EXPECT_EQ(QCoreApplication::translate("HWindow", "&File"), QString::fromUtf8(c.fileMenu));
        EXPECT_EQ(QCoreApplication::translate("HCaption", "%n user(s)", nullptr, 2),
                  QString::fromUtf8(c.users));
    }
}
