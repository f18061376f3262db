// The file rows, their list and the caption: column texts, icons by type code, sorting,
// paths, FindSameItem, the context menu's enabled items and the item count.
#include "files/FileMessages.h"
#include "files/FileRights.h"
#include "files/HFileCaption.h"
#include "files/HFileItem.h"
#include "files/HFileList.h"
#include "files/HFileListModel.h"
#include "files/TrackerUtils.h"

#include "ScopedLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Kind = HFileItem::Kind;

// Builds a row that belongs to no list yet. Pass `text` only when the shown name differs from the
// wire bytes, otherwise one string serves as both. The folder flag is derived from the type code,
// so "fldr" is enough to get a folder. Mind the order of the last numbers: the time comes before
// the index.
std::unique_ptr<HFileItem> Row(std::string name, std::string type, uint32_t size,
                               uint32_t modified = 0, uint32_t index = 0, std::string text = {})
{
    // The engine decodes names; a row shows the text it is given, beside the bytes.
    if (text.empty()) text = name;
    // The name is moved from here, so the fallback copy into `text` has to be made before this
    // line.
    return std::make_unique<HFileItem>(hl::WireName{std::move(name), std::move(text)}, type, "KOBA",
                                       size, index, modified, HFileItem::IsFolderType(type));
}

// The shown names of the top-level rows, in list order.
std::vector<std::string> Shown(const HFileListModel& model)
{
    // Reads only the direct children of the root, so rows inside folders do not appear in the
    // result.
    std::vector<std::string> names;
    for (int i = 0; i < model.Root()->ChildCount(); ++i)
        names.push_back(model.Root()->ChildAt(i)->DecodedName());
    return names;
}

// Pins the time zone to UTC for each test, because the expected time texts would otherwise depend
// on the machine. The previous setting is put back afterwards for the other tests in this process.
class FileItemClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Copied into a string at once, because the pointer from getenv may stop being valid when
        // setenv changes the variable below.
        m_saved = tz ? tz : "";
        // An empty m_saved could mean either an unset or an empty TZ. This flag tells them apart.
        m_had = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library read the changed TZ. Without it, earlier zone data could stay in
        // use.
        tzset();
    }
    void TearDown() override
    {
        // A TZ that was not set must be removed again. Setting it to an empty string would not
        // bring back the system's default zone.
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_saved;
    bool m_had = false;
};

}  // namespace

TEST(FileItem, SizeTexts)
{
    // For a folder the number is an item count, for a file it is bytes, and both use the singular
    // only for 1. 2560 / 1024 gives 2.5 KB. 1048575 is one byte short of a megabyte and would
    // round to 1024.0 KB, so it has to move up to 1.0 MB. 536870912 is 512 * 1048576 and shows no
    // decimal.
    const struct {
        bool folder;
        uint32_t size;
        const char* text;
    } cases[] = {
        {true, 12, "12 items"},
        {true, 1, "1 item"},
        {true, 0, "0 items"},
        {false, 0, "0 bytes"},
        {false, 1, "1 byte"},
        {false, 62, "62 bytes"},
        {false, 1023, "1023 bytes"},
        {false, 1024, "1.0 KB"},
        {false, 2560, "2.5 KB"},
        {false, 1048575, "1.0 MB"},
        {false, 1048576, "1.0 MB"},
        {false, 536870912, "512 MB"},
        // Unsigned: the largest size the field holds is 4 GiB - 1, not a negative number.
        {false, 4294967295u, "4.0 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(HFileItem::SizeText(c.folder, c.size), c.text) << c.size;
}

TEST_F(FileItemClock, ModifiedTexts)
{
    // Each translation writes the date its own way; English keeps the month first with two
    // digits each. The words around a size are the language's too, and reach the row whole.
    const struct {
        QLocale locale;
        const char* modified;
        const char* items;
    } cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "04/05/01 13:07:09", "3 items"},
                 {QLocale(QLocale::German, QLocale::Germany), "05.04.01 13:07:09", "3 Objekte"},
                 {QLocale(QLocale::French, QLocale::France), "05/04/01 13:07:09", "3 éléments"}};
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each language ends before the next begins, and the
        // checks after the loop see the month-first form again.
        const ScopedLanguage language(c.locale);
        // 986476029 is 11417 whole days (986428800 seconds) plus 47229 seconds, which is 5 April
        // 2001, 13:07:09 in UTC. Day and month differ, so a swapped order shows.
        EXPECT_EQ(HFileItem::ModifiedText(986476029), c.modified);
        EXPECT_EQ(Row("dir", "fldr", 3, 0)->Text(HFileItem::kSizeColumn),
                  QString::fromUtf8(c.items));
    }

    // Zero stands for no known time and gives an empty text, not a date in 1970.
    EXPECT_EQ(HFileItem::ModifiedText(0), "");
    EXPECT_EQ(Row("a.txt", "TEXT", 1, 0)->Text(HFileItem::kModifiedColumn), QString());
    EXPECT_EQ(Row("dir", "fldr", 1, 986476029)->Text(HFileItem::kModifiedColumn), QString())
        << "a folder shows no time";
    EXPECT_EQ(Row("a.txt", "TEXT", 1, 986476029)->Text(HFileItem::kModifiedColumn),
              QStringLiteral("04/05/01 13:07:09"));
}

TEST(FileItem, IconsByTypeCode)
{
    // Folders match by prefix, so "fldrX" is still one. The other codes match whole and with case:
    // "text", "TEX" and "WAVEx" are all unknown. The archive code is accepted both as "ZIP" and as
    // "ZIPx", but "ZI" is too short.
    const struct {
        const char* type;
        Kind kind;
    } cases[] = {
        {"fldr", Kind::Folder},   {"fldrX", Kind::Folder},  {"TEXT", Kind::Text},
        {"HTft", Kind::Partial},  {"DEXE", Kind::Binary},   {"APPL", Kind::Binary},
        {"ZIPx", Kind::Archive},  {"ZIP", Kind::Archive},   {"SITD", Kind::Sit},
        {"MooV", Kind::Movie},    {"MPEG", Kind::Movie},    {"PNGf", Kind::Image},
        {"BMPp", Kind::Image},    {"GIFf", Kind::Image},    {"PICT", Kind::Image},
        {"MP3!", Kind::Sound},    {"WAVE", Kind::Sound},    {"rohd", Kind::DiskImage},
        {"HTbm", Kind::Bookmark}, {"text", Kind::Unknown},  {"TEX", Kind::Unknown},
        {"", Kind::Unknown},      {"WAVEx", Kind::Unknown}, {"ZI", Kind::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HFileItem::KindOf(c.type), c.kind) << c.type;
        // Unknown codes must yield a picture too, so that no row is left without an icon.
        EXPECT_FALSE(Row("x", c.type, 0)->Bitmap().isNull()) << c.type;
    }
    EXPECT_STREQ(HFileItem::PictureOf(Kind::Archive), "FILE:ARCHIVE");
    EXPECT_STREQ(HFileItem::PictureOf(Kind::Unknown), "FILE:UNKNOWN");
}

TEST(FileItem, ShownNameIsTheTextWhilePathsKeepTheReceivedBytes)
{
    const std::string wire = "\x83\x65\x83\x58\x83\x67.txt";  // "テスト.txt" in Shift_JIS
    const auto decoded = Row(wire, "TEXT", 1, 0, 2, "テスト.txt");
    EXPECT_EQ(decoded->Text(HFileItem::kNameColumn), QStringLiteral("テスト.txt"));
    EXPECT_EQ(decoded->Name(), wire);

    HFileListModel model(false);
    model.AddItem(nullptr, Row("Uploads", "fldr", 1, 0, 2));
    // The model takes over the row it is given, so the test gets its pointer back by the index
    // passed to Row, here 2.
    HFileItem* uploads = model.FindItem(2);
    model.AddItem(uploads, Row(wire, "TEXT", 1, 0, 3, "テスト.txt"));
    // A path is joined from the received bytes, not the shown text, with a backslash between
    // levels. A top-level row has no leading separator.
    EXPECT_EQ(HFileList::GetItemPath(model.FindItem(3)), "Uploads\\" + wire);
    EXPECT_EQ(HFileList::GetItemPath(uploads), "Uploads");
}

TEST(FileItem, SortingByEachColumn)
{
    // Every row keeps the default index 0 here, since the test reads the order by position and
    // never looks a row up by index.
    HFileListModel model(true);
    std::vector<std::unique_ptr<HFileItem>> rows;
    // Above 2147483647 on purpose: read as a signed 32-bit number it would be -1294967296 and sort
    // before the 5 bytes of "cherry".
    rows.push_back(Row("Banana", "TEXT", 3000000000u, 300));
    rows.push_back(Row("apple", "TEXT", 2000000000u, 200));
    // The folder has the latest time, 999, and a count of 12 that exceeds the 5 bytes of "cherry".
    // Compared by these raw values it would not come first in the ascending size and time orders
    // below.
    rows.push_back(Row("Docs", "fldr", 12, 999));
    rows.push_back(Row("cherry", "TEXT", 5, 100));
    model.AddItems(nullptr, std::move(rows));
    using V = std::vector<std::string>;
    // No sort call has been made yet: adding rows already places them by ascending name. Plain
    // byte order would have put "Banana" and "Docs" before "apple".
    EXPECT_EQ(Shown(model), (V{"apple", "Banana", "cherry", "Docs"})) << "by name, case ignored";

    model.sort(HFileItem::kSizeColumn, Qt::AscendingOrder);
    // A folder's item count is no size; 3,000,000,000 bytes is more than 2,000,000,000.
    EXPECT_EQ(Shown(model), (V{"Docs", "cherry", "apple", "Banana"}));
    model.sort(HFileItem::kModifiedColumn, Qt::AscendingOrder);
    EXPECT_EQ(Shown(model), (V{"Docs", "cherry", "apple", "Banana"})) << "earlier times first";
    model.sort(HFileItem::kNameColumn, Qt::DescendingOrder);
    EXPECT_EQ(Shown(model), (V{"Docs", "cherry", "Banana", "apple"}));

    // A later listing joins in the current order.
    model.AddItem(nullptr, Row("banana2", "TEXT", 1));
    // Ignoring case, "banana2" is "Banana" with one more character, so it ranks higher and comes
    // first in descending order.
    EXPECT_EQ(Shown(model), (V{"Docs", "cherry", "banana2", "Banana", "apple"}));
}

TEST(FileList, RowsUnderFoldersCountAndGo)
{
    HFileList list(false, 140, {});
    list.AddFileItem(Row("Uploads", "fldr", 2, 0, 2));
    HFileItem* uploads = list.FindItem(2);
    std::vector<std::unique_ptr<HFileItem>> music;
    music.push_back(Row("song.mp3.hpf", "HTft", 10, 0, 4));
    music.push_back(Row("tune.wav", "WAVE", 10, 0, 5));
    list.AddFileItemUnder(Row("Music", "fldr", 2, 0, 3), uploads);
    HFileItem* folder = list.FindItem(3);
    list.AddFileItems(std::move(music), folder);
    // Has the same name as a row inside Music but its own index 6, so the lookups below can tell
    // the top level from the folder.
    list.AddFileItem(Row("song.mp3.hpf", "HTft", 1, 0, 6));

    // Counts the rows at every depth: Uploads, Music, its two files and the top-level file. The
    // size 2 given to Uploads plays no part.
    EXPECT_EQ(list.CountItems(), 5);
    EXPECT_EQ(HFileList::GetItemPath(list.FindItem(5)), "Uploads\\Music\\tune.wav");
    EXPECT_TRUE(list.FindSameItem("song.mp3", folder)) << "the partly uploaded form counts";
    EXPECT_TRUE(list.FindSameItem("tune.wav", folder));
    // The search covers direct children only. Uploads holds just Music, and the file one level
    // further down is not found.
    EXPECT_FALSE(list.FindSameItem("tune.wav", uploads));
    // A null parent means the top level, where only the ".hpf" form of this name exists. The call
    // without a parent, below, compares the name exactly.
    EXPECT_TRUE(list.FindSameItem("song.mp3", nullptr));
    EXPECT_FALSE(list.FindSameItem("song.mp3")) << "the one-folder form has no .hpf rule";
    EXPECT_TRUE(list.FindSameItem("song.mp3.hpf"));

    // Removes Music and its two files but keeps Uploads itself, so two top-level rows remain.
    // `folder` pointed to one of the removed rows and must not be used from here on.
    EXPECT_EQ(list.RemoveChildItems(uploads), 3) << "nested rows count too";
    EXPECT_EQ(list.FindItem(5), nullptr);
    EXPECT_EQ(list.CountItems(), 2);
    list.RemoveAll();
    EXPECT_EQ(list.CountItems(), 0);
    EXPECT_EQ(list.FindItem(2), nullptr);
}

TEST(FileList, ContextMenuEnabledItems)
{
    const auto file = Row("a.txt", "TEXT", 1);
    const auto folder = Row("dir", "fldr", 1);
    struct Case {
        const char* what;
        const HFileItem* selected;
        // Returns the reason a command is refused, or an empty string to allow it. Leaving the
        // filter itself empty refuses nothing.
        HFileList::CommandFilter filter;
        std::vector<std::string> enabled;
    };
    const Case cases[] = {
        {"nothing selected", nullptr, {}, {"New Folder…", "Upload…", "Upload Folder…"}},
        {"a folder",
         folder.get(),
         {},
         {"New Folder…", "Upload…", "Upload Folder…", "Download", "Download to…", "Delete…"}},
        {"a folder, no upload right",
         folder.get(),
         [](uint32_t what, const HFileItem*) {
             // BitFor gives an optional, and an empty one never equals a bit, so commands that
             // need no right pass. Both upload entries depend on this one bit and go together.
             return FileRights::BitFor(what, true) == AccessBits::UploadFile
                        ? std::string("You may not upload.")
                        : std::string();
         },
         {"New Folder…", "Download", "Download to…", "Delete…"}},
        {"a file", file.get(), {}, {"Download", "Download to…", "Get Info", "Preview", "Delete…"}},
        {"a file, no download right",
         file.get(),
         [](uint32_t what, const HFileItem*) {
             // Preview is missing from the expected list as well, because it needs the download
             // right just as the two download entries do.
             return FileRights::BitFor(what, false) == AccessBits::DownloadFile
                        ? std::string("You may not download.")
                        : std::string();
         },
         {"Get Info", "Delete…"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> enabled;
        size_t items = 0;
        for (const auto& e : HFileList::MenuEntries(c.selected, c.filter)) {
            // Entries without a label are left out of both the count and the comparison.
            if (!e.label) continue;
            ++items;
            if (e.enabled)
                enabled.push_back(
                    QString::fromUtf8(e.label).remove(QLatin1Char('&')).toStdString());
        }
        // The menu has the same eight commands for every selection. Those that do not apply are
        // disabled, not dropped.
        EXPECT_EQ(items, 8u) << c.what;
        EXPECT_EQ(enabled, c.enabled) << c.what;
    }
}

TEST(FileCaption, CountsRowsAndShowsBusy)
{
    EXPECT_EQ(HFileCaption::NumberText(0), QStringLiteral("0 items"));
    EXPECT_EQ(HFileCaption::NumberText(1), QStringLiteral("1 item"));
    EXPECT_EQ(HFileCaption::NumberText(20000), QStringLiteral("20000 items"));

    int rows = 0;
    // The caption asks this callback for the count and holds `rows` by reference, so `rows` is
    // declared first and outlives it.
    HFileCaption caption([&rows] { return rows; });
    EXPECT_EQ(caption.Label(), QStringLiteral("0 items"));
    EXPECT_TRUE(caption.IsBusy()) << "busy from the start, until the first listing";
    rows = 1;
    caption.Pulse();
    EXPECT_EQ(caption.Label(), QStringLiteral("1 item"));
    // The count is still 1 at the next Pulse, so the text set here must not be overwritten by "1
    // item".
    caption.SetLabel(QStringLiteral("You may not."));
    caption.Pulse();
    EXPECT_EQ(caption.Label(), QStringLiteral("You may not.")) << "kept until the count changes";
    caption.StopBarberPole();
    EXPECT_FALSE(caption.IsBusy());

    // With no callback there is nothing to count, and the label stays empty instead of showing "0
    // items".
    HFileCaption empty({});
    EXPECT_EQ(empty.Label(), QString());
}

TEST(FileRights, EachCommandNeedsItsBit)
{
    using namespace filemsg;
    // The folder flag matters for delete and move, which have separate rights for files and
    // folders. Commands with no bit, such as refresh, need no right.
    const struct {
        uint32_t what;
        bool folder;
        std::optional<AccessBits::Bit> bit;
    } cases[] = {
        {kMakeFolder, true, AccessBits::CreateFolder},
        {kUpload, true, AccessBits::UploadFile},
        {kDownload, false, AccessBits::DownloadFile},
        {kDownloadTo, false, AccessBits::DownloadFile},
        {kDownloadCommand, true, AccessBits::DownloadFile},
        {kDelete, false, AccessBits::DeleteFile},
        {kDelete, true, AccessBits::DeleteFolder},
        {kMove, false, AccessBits::MoveFile},
        {kMove, true, AccessBits::MoveFolder},
        {kRefresh, false, std::nullopt},
        {kInfo, false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FileRights::BitFor(c.what, c.folder), c.bit) << c.what;

    const AccessBits noDelete = AccessBits::All().With(AccessBits::DeleteFile, false);
    EXPECT_EQ(FileRights::WhyNot(noDelete, kDelete, false),
              noDelete.WhyNot(AccessBits::DeleteFile));
    // The comparison above would also hold if both texts were empty, so this makes sure that a
    // reason is really given.
    EXPECT_FALSE(FileRights::WhyNot(noDelete, kDelete, false).empty());
    // Deleting a folder has its own bit, which is still set, so the same command is allowed here.
    EXPECT_EQ(FileRights::WhyNot(noDelete, kDelete, true), "");
    EXPECT_EQ(FileRights::WhyNot(std::nullopt, kDelete, false), "") << "unknown rights allow all";
}

TEST(TrackerUtils, MovesToTheTrashOfTheDataFolder)
{
    // The process id keeps test runs at the same time out of each other's folders.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kob-trash-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "data");
    // An unset and an empty variable both read as empty here. That is enough, as the XDG rules
    // treat the two alike.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // Points the trash into the temporary folder, so the test leaves nothing in the user's own
    // trash.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
    const auto file = home / "data" / "old.part";
    {
        // The inner block closes the stream, so the file is written out before it is moved.
        std::ofstream(file) << "x";
    }
    QString where;
    EXPECT_TRUE(TrackerUtils::MoveToTrash(QString::fromStdString(file.string()), &where));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(where.startsWith(QString::fromStdString((home / "data" / "Trash").string())))
        << where.toStdString();
    // This path was never created, so the move must report failure. The second argument is
    // optional.
    EXPECT_FALSE(TrackerUtils::MoveToTrash(QString::fromStdString((home / "missing").string())));
    EXPECT_FALSE(TrackerUtils::OpenFolder(QString()));
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    // Also removes the trashed file, which lies below this folder. The checks above do not stop
    // the test when they fail, so the cleanup still runs.
    std::filesystem::remove_all(home);
}
