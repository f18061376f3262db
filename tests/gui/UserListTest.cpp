// The user list: how a row is drawn, when its icon is loaded, the pop-up menu, double click
// and dragging a user.
#include "kit/FourCC.h"
#include "store/HPrefs.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

class SyncTarget : public kit::MessageTarget {
public:
    std::vector<kit::Message> got;
    bool Deliver(kit::Message message) override
    {
        got.push_back(std::move(message));
        return true;
    }
};

// Drags are recorded instead of run, so no drag loop waits for a mouse that never comes.
class RecordingList : public HUserList {
public:
    using HUserList::HUserList;
    std::vector<kit::Message> drags;
    QSize imageSize;
    QPoint hotSpot;

protected:
    void ExecDrag(QDrag* drag) override
    {
        kit::Message m;
        if (MessageFromMime(drag->mimeData(), &m)) drags.push_back(m);
        imageSize = drag->pixmap().deviceIndependentSize().toSize();
        hotSpot = drag->hotSpot();
        drag->deleteLater();
    }
};

QPixmap Solid(QColor colour)
{
    QPixmap p(32, 16);
    p.fill(colour);
    return p;
}

class UserList : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-userlist-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        prefs = std::make_unique<HPrefs>("Kobaltrine-Prefs", "", HPrefs::Environment{}, m_dir);
        target = std::make_shared<SyncTarget>();
        icons = [this](int number) {
            ++iconLoads;
            return number == 999 ? QPixmap() : Solid(QColor(0, number % 256, 0));
        };
    }
    void TearDown() override
    {
        prefs.reset();
        fs::remove_all(m_dir);
    }
    HUserItem* Item(uint16_t sock, uint16_t icon, uint16_t flags, const char* nick)
    {
        return new HUserItem(*prefs, icons, sock, icon, flags, nick);
    }

    std::unique_ptr<HPrefs> prefs;
    std::shared_ptr<SyncTarget> target;
    HUserItem::IconProvider icons;
    int iconLoads = 0;

private:
    fs::path m_dir;
};

// A desktop palette: the list's base and text, and its selection.
QPalette Theme(QColor base, QColor text, QColor highlight, QColor highlightedText)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    return palette;
}

const QPalette kLight = Theme(Qt::white, Qt::black, QColor(48, 140, 198), Qt::white);
const QPalette kDark =
    Theme(QColor(35, 38, 41), QColor(239, 240, 241), QColor(61, 174, 233), QColor(252, 252, 252));

QImage Render(const HUserItem& item, bool selected = false, const QPalette& palette = kLight)
{
    QImage image(200, HUserItem::kRowHeight, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    item.DrawItem(&p, image.rect(), selected, palette);
    p.end();
    return image;
}

QPalette OnBase(QColor base)
{
    return Theme(base, Qt::black, Qt::blue, Qt::white);
}

// The nick pixel that stands out most from the row's colour at (0, 0).
double BestNickContrast(const QImage& image)
{
    const QColor background = image.pixelColor(0, 0);
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = HUserItem::kNickLeft; x < image.width(); ++x)
            best = std::max(best, HUserItem::Contrast(image.pixelColor(x, y), background));
    return best;
}

bool HasPixel(const QImage& image, QColor colour, int fromX = 0, int toX = 1 << 30)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < std::min(toX, image.width()); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

// Every pixel of the nick area is the colour itself or a blend of it with white (what
// antialiasing gives), never another hue.
bool OnlyShadesOf(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = HUserItem::kNickLeft; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            double t = -1;
            for (auto [pc, ec] : {std::pair{p.red(), colour.red()},
                                  {p.green(), colour.green()},
                                  {p.blue(), colour.blue()}}) {
                if (ec == 255) {
                    if (pc != 255) return false;
                    continue;
                }
                const double tc = double(255 - pc) / double(255 - ec);
                if (t >= 0 && std::abs(tc - t) > 0.03) return false;
                t = tc;
            }
        }
    return true;
}

}  // namespace

TEST_F(UserList, NickColourFollowsTheTwoLowestStatusBits)
{
    struct Case {
        uint16_t flags;
        QColor colour;
    };
    const Case cases[] = {{0, QColor(0, 0, 0)},     {1, QColor(152, 152, 152)},
                          {2, QColor(192, 28, 40)}, {3, QColor(255, 150, 150)},
                          {16, QColor(0, 0, 0)},    {19, QColor(255, 150, 150)}};
    for (const Case& c : cases) EXPECT_EQ(HUserItem::NickColor(c.flags), c.colour) << c.flags;
    // On a white row the colours that keep their contrast stay as they are.
    EXPECT_EQ(HUserItem::NickColor(2, Qt::white, Qt::black), QColor(192, 28, 40));
    EXPECT_EQ(HUserItem::NickColor(0, Qt::white, Qt::black), QColor(0, 0, 0));
    for (const Case& c : cases) {
        std::unique_ptr<HUserItem> item(Item(1, 999, c.flags, "WWWWWW"));
        const QImage image = Render(*item);
        const QColor onWhite = HUserItem::NickColor(c.flags, Qt::white, Qt::black);
        EXPECT_TRUE(HasPixel(image, onWhite, HUserItem::kNickLeft)) << c.flags;
        EXPECT_TRUE(OnlyShadesOf(image, onWhite)) << c.flags;
    }
}

TEST_F(UserList, EveryStatusStaysReadableSelectedOrNotOnLightAndDarkThemes)
{
    for (const QPalette* theme : {&kLight, &kDark})
        for (uint16_t flags : {0, 1, 2, 3})
            for (bool selected : {false, true}) {
                std::unique_ptr<HUserItem> item(Item(1, 999, flags, "WWWWWW"));
                const QImage image = Render(*item, selected, *theme);
                const QColor row = theme->color(selected ? QPalette::Highlight : QPalette::Base);
                EXPECT_EQ(image.pixelColor(0, 0), row);
                const double least =
                    flags == 0 ? HUserItem::kPlainMinContrast : HUserItem::kMinContrast;
                EXPECT_GE(BestNickContrast(image), least - 0.05)
                    << (theme == &kDark ? "dark " : "light ") << flags << " " << selected;
            }
    // The plain status takes the theme's text colour.
    std::unique_ptr<HUserItem> plain(Item(1, 999, 0, "WWWWWW"));
    EXPECT_TRUE(HasPixel(Render(*plain, false, kDark), kDark.color(QPalette::Text)));
    EXPECT_TRUE(HasPixel(Render(*plain, true, kLight), kLight.color(QPalette::HighlightedText)));
}

TEST_F(UserList, ASelectedColouredNickKeepsWcagContrastOnLightAndDarkHighlights)
{
    struct Highlight {
        const char* name;
        QColor highlight;
        QColor highlightedText;
    };
    const Highlight highlights[] = {
        {"pale blue", QColor(173, 216, 230), Qt::black},
        {"mid blue", QColor(48, 140, 198), Qt::white},  // white fails here: 3.7:1
        {"deep blue", QColor(0, 60, 136), Qt::white},
        {"dark grey", QColor(61, 61, 61), QColor(252, 252, 252)},
        {"red", QColor(224, 27, 36), Qt::white},
    };
    const QColor colours[] = {QColor(255, 0, 0),     QColor(192, 28, 40), QColor(152, 152, 152),
                              QColor(255, 150, 150), QColor(0, 128, 0),   QColor(255, 255, 0)};
    for (const Highlight& h : highlights)
        for (uint16_t flags : {1, 2, 3}) {
            const QColor drawn = HUserItem::NickColor(flags, h.highlight, h.highlightedText, true);
            EXPECT_GE(HUserItem::Contrast(drawn, h.highlight), 4.5) << h.name << " " << flags;
            // Either the status colour as it is, or the theme's selected text (or black or
            // white where that fails too): never a shade the theme did not ask for.
            const QColor base = HUserItem::NickColor(flags);
            const QColor fallback = HUserItem::Contrast(h.highlightedText, h.highlight) >= 4.5
                                        ? h.highlightedText
                                        : HUserItem::BlackOrWhite(h.highlight);
            const bool baseReads = HUserItem::Contrast(base, h.highlight) >= 4.5;
            EXPECT_EQ(drawn, baseReads ? base : fallback) << h.name << " " << flags;
        }
    // ReadableOn reaches the level for any colour, on light rows, dark rows and highlights.
    for (const Highlight& h : highlights)
        for (const QColor& c : colours)
            for (const QColor& row : {h.highlight, QColor(Qt::white), QColor(35, 38, 41)})
                EXPECT_GE(HUserItem::Contrast(HUserItem::ReadableOn(c, row), row), 4.5)
                    << c.name().toStdString() << " on " << row.name().toStdString();
    // Drawn: a selected administrator on the mid blue, whose white text is too faint.
    std::unique_ptr<HUserItem> admin(Item(1, 999, 2, "WWWWWW"));
    const QImage image = Render(*admin, true, kLight);
    EXPECT_GE(BestNickContrast(image), 4.5 - 0.05);
    EXPECT_TRUE(HasPixel(image, Qt::black, HUserItem::kNickLeft));
}

TEST_F(UserList, ARowWithoutIconStillStartsItsNickAt38AndSelectionIsHighlighted)
{
    std::unique_ptr<HUserItem> none(Item(1, 999, 0, "Mabel"));
    EXPECT_TRUE(none->IconPixmap().isNull());
    QImage image = Render(*none);
    EXPECT_FALSE(HasPixel(image, Qt::magenta)) << "the whole row is filled";
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < HUserItem::kNickLeft; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    EXPECT_TRUE(HasPixel(image, Qt::black, HUserItem::kNickLeft));

    std::unique_ptr<HUserItem> icon(Item(2, 200, 0, "Mabel"));
    image = Render(*icon);
    EXPECT_EQ(image.pixelColor(31, 15), QColor(0, 200, 0)) << "icon at the top left";
    EXPECT_EQ(image.pixelColor(31, 16), QColor(Qt::white));

    // A selected row takes the theme's selection colour.
    image = Render(*none, true);
    EXPECT_EQ(image.pixelColor(2, 2), kLight.color(QPalette::Highlight));
}

TEST_F(UserList, IconsOfADataFileKeepTheirTransparencyAsResourceIconsDo)
{
    HUserItem::IconProvider halfClear = [](int) {
        QPixmap p(32, 16);
        p.fill(Qt::transparent);
        QPainter(&p).fillRect(0, 0, 16, 16, Qt::blue);
        return p;
    };
    const QColor grey(200, 200, 200);
    HUserItem blended(*prefs, halfClear, 1, 5, 0, "x", false);
    HUserItem copied(*prefs, halfClear, 1, 5, 0, "x", true);
    const QColor dark(40, 40, 40);
    for (const QColor& row : {grey, dark}) {
        EXPECT_EQ(Render(blended, false, OnBase(row)).pixelColor(24, 8), row);
        EXPECT_EQ(Render(copied, false, OnBase(row)).pixelColor(24, 8), row)
            << "no white square behind a data file's icon";
        EXPECT_EQ(Render(copied, false, OnBase(row)).pixelColor(8, 8), QColor(Qt::blue));
    }
}

TEST_F(UserList, OnADarkPaletteDataFileIconsBlendWithoutAWhiteSquare)
{
    HUserItem::IconProvider halfClear = [](int) {
        QPixmap p(32, 16);
        p.fill(Qt::transparent);
        QPainter(&p).fillRect(0, 0, 16, 16, Qt::blue);
        return p;
    };
    const QPalette before = QApplication::palette();
    QApplication::setPalette(kDark);
    HUserItem copied(*prefs, halfClear, 1, 6, 0, "x", true);
    QApplication::setPalette(before);
    const QImage row = Render(copied, false, kDark);
    EXPECT_EQ(row.pixelColor(24, 8), kDark.color(QPalette::Base)) << "no white behind the icon";
    EXPECT_EQ(row.pixelColor(8, 8), QColor(Qt::blue));
}

TEST_F(UserList, OnlyOneRowIsMarkedAsOnesOwnAndTheMarkIsDrawnAfterTheNick)
{
    HUserList list{kit::Messenger()};
    list.AddUserItem(Item(3, 999, 0, "Mabel"));
    list.AddUserItem(Item(7, 999, 0, "Mabel"));
    EXPECT_EQ(list.OwnRow(), -1);
    list.MarkOwnUser(7);
    EXPECT_EQ(list.OwnRow(), 1);
    EXPECT_FALSE(list.UserItemAt(0)->IsOwn());
    list.MarkOwnUser(3);
    EXPECT_EQ(list.OwnRow(), 0);
    EXPECT_FALSE(list.UserItemAt(1)->IsOwn());

    // The mark stands to the right of the nick, in the row's text colour.
    const int nickEnd =
        HUserItem::kNickLeft +
        QFontMetrics(UserIcon::NameFont()).horizontalAdvance(QStringLiteral("Mabel"));
    EXPECT_TRUE(HasPixel(Render(*list.UserItemAt(0)), Qt::black, nickEnd + 4));
    EXPECT_FALSE(HasPixel(Render(*list.UserItemAt(1)), Qt::black, nickEnd + 4));
    list.MarkOwnUser(0);
    EXPECT_EQ(list.OwnRow(), -1);
}

TEST_F(UserList, OnlyANewIconNumberLoadsThePictureAgain)
{
    std::unique_ptr<HUserItem> item(Item(5, 128, 0, "Zo\xC3\xAB"));
    EXPECT_EQ(item->Nick(), QString::fromUtf8("Zo\xC3\xAB"));
    EXPECT_EQ(iconLoads, 1);
    const qint64 first = item->IconPixmap().cacheKey();

    item->ChangeUser(5, 128, 2, "Zed");
    EXPECT_EQ(item->Nick(), QStringLiteral("Zed"));
    EXPECT_EQ(item->Color(), 2);
    EXPECT_EQ(iconLoads, 1);
    EXPECT_EQ(item->IconPixmap().cacheKey(), first);

    item->ChangeUser(5, 131, 2, "Zed");
    EXPECT_EQ(iconLoads, 2);
    EXPECT_EQ(item->IconPixmap().toImage().pixelColor(0, 0), QColor(0, 131, 0));
    item->ChangeUser(5, 999, 2, "");
    EXPECT_TRUE(item->IconPixmap().isNull()) << "no picture, no stale one";
    EXPECT_TRUE(item->Nick().isNull());
}

TEST_F(UserList, RowsAreFoundFromTheEndAndHandedBack)
{
    HUserList list{kit::Messenger(target)};
    list.AddUserItem(Item(3, 130, 0, "Alice"));
    list.AddUserItem(Item(4, 140, 0, "Albert"));
    list.AddUserItem(Item(3, 150, 0, "Alice2"));  // a reused id: the newest wins
    EXPECT_EQ(list.FindUserIcon(3), 150);
    EXPECT_EQ(list.FindUserIcon(9), 0);
    EXPECT_EQ(list.Nicks(), (QStringList{"Alice", "Albert", "Alice2"}));
    list.show();
    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), HUserItem::kRowHeight);

    std::unique_ptr<HUserItem> taken(list.DeleteItem(1));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Nick(), QStringLiteral("Albert"));
    EXPECT_EQ(list.CountItems(), 2);
    EXPECT_EQ(list.DeleteItem(5), nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.CountItems(), 0);
}

TEST_F(UserList, EveryUserIsFoundAtItsRowThroughJoinsLeavesChangesAndANewList)
{
    HUserList list{kit::Messenger(target)};
    // Each lookup must give the row a walk from the end would.
    const auto expectConsistent = [&](const char* after) {
        SCOPED_TRACE(after);
        for (uint32_t sock = 0; sock <= 40; ++sock) {
            int walked = -1;
            for (int i = list.CountItems() - 1; i >= 0 && walked < 0; --i)
                if (list.UserItemAt(i)->Sock() == sock) walked = i;
            EXPECT_EQ(list.IndexOfUser(sock), walked) << "sock " << sock;
        }
    };
    for (uint16_t sock = 1; sock <= 30; ++sock) list.AddUserItem(Item(sock, 128, 0, "user"));
    list.AddUserItem(Item(7, 129, 0, "seven again"));  // a reused id
    expectConsistent("joins");

    // Leaves at the front, in the middle, at the end, and of both rows of the reused id.
    for (const uint32_t sock : {1u, 15u, 30u, 7u, 7u, 22u}) {
        std::unique_ptr<HUserItem> gone(list.DeleteItem(list.IndexOfUser(sock)));
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->Sock(), sock);
        expectConsistent("a leave");
    }
    EXPECT_EQ(list.IndexOfUser(7), -1);

    // A nick change keeps the row; a join after leaves goes to the end.
    const int row = list.IndexOfUser(12);
    list.UserItemAt(row)->ChangeUser(12, 130, 1, "renamed");
    EXPECT_EQ(list.IndexOfUser(12), row);
    EXPECT_EQ(list.UserItemAt(row)->Nick(), QStringLiteral("renamed"));
    list.AddUserItem(Item(40, 128, 0, "late"));
    EXPECT_EQ(list.IndexOfUser(40), list.CountItems() - 1);
    expectConsistent("a change and a join");

    // A new list replaces everything.
    list.RemoveAll();
    expectConsistent("the list emptied");
    for (uint16_t sock = 20; sock >= 10; --sock) list.AddUserItem(Item(sock, 128, 0, "new"));
    expectConsistent("a new list");
    EXPECT_EQ(list.IndexOfUser(20), 0);
}

TEST_F(UserList, TheRightButtonSelectsAndOffersTheMenuEnabledOnlyForAUser)
{
    HUserList list{kit::Messenger(target)};
    list.resize(200, 200);
    list.AddUserItem(Item(3, 130, 0, "Alice"));
    list.AddUserItem(Item(4, 140, 0, "Albert"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    struct Seen {
        QStringList labels;
        std::vector<bool> enabled;
    };
    auto rightClick = [&](QPoint at, const char* choose) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                seen.labels << (a->isSeparator() ? QStringLiteral("-")
                                                 : QString(a->text()).remove(QLatin1Char('&')));
                seen.enabled.push_back(a->isEnabled());
                if (choose &&
                    QString(a->text()).remove(QLatin1Char('&')) == QString::fromUtf8(choose))
                    a->trigger();
            }
            menu->close();
        });
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at);
        return seen;
    };

    const QPoint second = list.visualItemRect(list.item(1)).center();
    Seen onRow = rightClick(second, "Kick User…");
    EXPECT_EQ(onRow.labels,
              (QStringList{"Send Message…", "Create Private Chat", "Get Info", "-", "Kick User…"}));
    EXPECT_EQ(list.SelectedUser(), list.UserItemAt(1));
    EXPECT_EQ(onRow.enabled, (std::vector<bool>{true, true, true, true, true}));
    ASSERT_EQ(target->got.size(), 1u);
    EXPECT_EQ(target->got[0].what, kit::FourCC("MKIU"));

    Seen onEmpty = rightClick({100, 150}, nullptr);
    EXPECT_EQ(list.SelectedUser(), nullptr) << "empty space clears the selection";
    ASSERT_EQ(onEmpty.enabled.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        if (i != 3) {
            EXPECT_FALSE(onEmpty.enabled[i]) << onEmpty.labels[int(i)].toStdString();
        }
    }
}

TEST_F(UserList, DoubleClickPostsTheInvocationMessage)
{
    HUserList list{kit::Messenger(target)};
    list.SetInvocationMessage(kit::Message(kit::FourCC("CHSM")));
    list.AddUserItem(Item(3, 130, 0, "Alice"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                       list.visualItemRect(list.item(0)).center());
    ASSERT_EQ(target->got.size(), 1u);
    EXPECT_EQ(target->got[0].what, kit::FourCC("CHSM"));
    EXPECT_EQ(list.SelectedUser(), list.UserItemAt(0));
}

TEST_F(UserList, OnlyASelectedRowIsDraggedAndItCarriesTheUser)
{
    QWidget window;
    RecordingList list(kit::Messenger(target), &window);
    list.resize(200, 100);
    list.AddUserItem(Item(3, 130, 0, "Alice"));
    list.AddUserItem(Item(4, 140, 17, "Albert"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto drag = [&](int row) {
        const QPoint from = list.visualItemRect(list.item(row)).center();
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
        const QPoint to = from + QPoint(QApplication::startDragDistance() * 3, 0);
        for (const QPoint p : {from + QPoint(2, 0), to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), list.viewport()->mapToGlobal(p),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &move);
        }
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
    };

    drag(1);
    EXPECT_TRUE(list.drags.empty()) << "the press selected the row; that is no drag";
    EXPECT_EQ(list.SelectedUser(), list.UserItemAt(1));
    drag(1);
    ASSERT_EQ(list.drags.size(), 1u);
    const kit::Message& m = list.drags[0];
    EXPECT_EQ(m.what, 0x10000000u);
    EXPECT_EQ(m.GetInt32("sock"), 4);
    EXPECT_EQ(m.GetString("nick"), "Albert");
    EXPECT_EQ(HUserList::FindWindow(m.GetInt64("old_window")), &window);
    const QSize row = list.visualItemRect(list.item(1)).size();
    EXPECT_EQ(list.imageSize, row);
    EXPECT_EQ(list.hotSpot, QPoint(row.width() / 2, row.height() / 2));

    // The image: flags above 15 draw the nick black, at half opacity.
    const QImage image = list.UserItemAt(1)->DragImage(row).toImage();
    bool sawNick = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = HUserItem::kNickLeft; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            sawNick = true;
            EXPECT_LE(c.alpha(), 128);
            ASSERT_EQ(c.red(), 0) << "black, not the light red of the list";
        }
    EXPECT_TRUE(sawNick);
    EXPECT_EQ(image.pixelColor(HUserItem::kNickLeft - 2, 1).alpha(), 0) << "transparent";
}
