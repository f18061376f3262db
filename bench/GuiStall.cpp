// The GUI thread under a burst: chat lines and users sent from another thread, as the engine's
// receive thread sends them, through the bridge to the GUI thread, into the real chat log and
// user list, against a bare Qt view with the same widgets (a QTextEdit, a QListWidget of
// QListWidgetItems with one icon each) fed the same way.
//
// "max_stall_ms": the latest a 10 ms timer on the GUI thread fired, beyond its 10 ms.
// "heap_MiB": the heap the view holds after the burst. At the end each figure is printed beside
// the bare view's of the same run.
//
//   build/bench/kob_bench_gui_stall
// Goals: no stall over 100 ms, the burst within 1.3 times the bare view's time, a user row no
// more than 1 KiB above a bare row, 100,000 chat lines held in what the scroll-back allows.

#include "chat/ChatLogView.h"
#include "engine/UserMessages.h"
#include "store/HPrefs.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MessageBridge.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPainter>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kLine = 0x6C696E65;  // 'line'
constexpr uint32_t kUser = 0x75736572;  // 'user'

double HeapMiB()
{
    malloc_trim(0);
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

struct Figures {
    double ms = 0;
    double stallMs = 0;
    double heapMiB = 0;
};
std::map<std::string, Figures> g_figures;

HPrefs& Prefs()
{
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kob-bench-gui-" + std::to_string(getpid()));
    static HPrefs prefs(HPrefs::kFileName, "", HPrefs::Environment{}, dir);
    return prefs;
}

// One picture per icon number, as the application hands them out.
QPixmap Icon(int number)
{
    static std::map<int, QPixmap> icons;
    auto it = icons.find(number);
    if (it != icons.end()) return it->second;
    QPixmap p(16, 16);
    p.fill(QColor(number % 256, 90, 160));
    return icons.emplace(number, p).first->second;
}

// Sends `count` messages from a thread of its own, made by `make`, and runs the GUI thread's
// loop until `done` says all is in and shown. The widget `shown` is painted at the end.
Figures Feed(int count, const std::function<kit::Message(int)>& make,
             const std::function<void(const kit::Message&)>& handle,
             const std::function<bool()>& done, QWidget& shown)
{
    QEventLoop loop;
    MessageBridge bridge([&](const kit::Message& m) {
        handle(m);
        if (done()) loop.quit();
    });
    const double heapBefore = HeapMiB();
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    double worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worst = std::max(worst, double(sinceTick.nsecsElapsed()) / 1e6 - 10.0);
        sinceTick.restart();
        if (done()) loop.quit();
    });
    clock.start();
    sinceTick.start();
    tick.start();
    const kit::Messenger to = bridge.Messenger();
    std::thread sender([&] {
        for (int i = 0; i < count; ++i) to.SendMessage(make(i));
    });
    loop.exec();
    sender.join();
    shown.repaint();
    QApplication::processEvents();
    tick.stop();
    worst = std::max(worst, double(sinceTick.nsecsElapsed()) / 1e6 - 10.0);
    Figures f;
    f.ms = double(clock.nsecsElapsed()) / 1e6;
    f.stallMs = std::max(0.0, worst);
    f.heapMiB = HeapMiB() - heapBefore;
    return f;
}

void Record(benchmark::State& state, const std::string& name, const Figures& f)
{
    state.SetIterationTime(f.ms / 1000.0);
    state.counters["max_stall_ms"] = f.stallMs;
    state.counters["heap_MiB"] = f.heapMiB;
    // Over several runs the summary keeps the quickest time (the one least disturbed by the
    // rest of the machine) and the longest stall.
    auto [it, first] = g_figures.emplace(name, f);
    if (!first) {
        it->second.ms = std::min(it->second.ms, f.ms);
        it->second.stallMs = std::max(it->second.stallMs, f.stallMs);
        it->second.heapMiB = f.heapMiB;
    }
}

// The user lists take a few milliseconds, where one run says more about the machine than
// about the list.
constexpr int kListRuns = 7;

kit::Message ChatLine(int i)
{
    kit::Message m(kLine);
    m.AddString("text", "\n        alice:  line " + std::to_string(i) +
                            " of a chat that goes on for quite a while http://example.org/" +
                            std::to_string(i));
    return m;
}

// Arg: the lines of the burst.
void BM_ChatLog(benchmark::State& state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        ChatLogView log(Prefs(), kit::Messenger());
        log.resize(600, 400);
        log.show();
        QApplication::processEvents();
        int got = 0;
        const QColor nick(Qt::red), text(Qt::black);
        const Figures f = Feed(
            lines, ChatLine,
            [&](const kit::Message& m) {
                log.InsertChatLine(m.GetString("text"), nick, text);
                ++got;
            },
            // In the log, not waiting to go in: what a person sees.
            [&] { return got == lines && log.PendingLines() == 0; }, log);
        Record(state, "chat " + std::to_string(lines), f);
    }
}
BENCHMARK(BM_ChatLog)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BareChatLog(benchmark::State& state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        QTextEdit log;
        log.setReadOnly(true);
        log.resize(600, 400);
        log.show();
        QApplication::processEvents();
        int got = 0;
        const Figures f = Feed(
            lines, ChatLine,
            [&](const kit::Message& m) {
                QTextCursor end(log.document());
                end.movePosition(QTextCursor::End);
                end.insertText(QString::fromStdString(m.GetString("text")));
                log.setTextCursor(end);
                log.ensureCursorVisible();
                ++got;
            },
            [&] { return got == lines; }, log);
        Record(state, "bare chat " + std::to_string(lines), f);
    }
}
BENCHMARK(BM_BareChatLog)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

hl::User UserNumber(int i)
{
    return hl::User{uint16_t(i + 1), uint16_t(128 + i % 200), 0,
                    "user number " + std::to_string(i)};
}

// One user's list, as a change or join arrives.
kit::Message UserMessage(int i)
{
    return kit::Message::Of(kUser, hl::UserList{{UserNumber(i)}});
}

constexpr int kUsers = 5000;

// The pictures exist before any list is timed, as the application's icon cache holds them:
// otherwise the first list run pays for making them and the others do not.
void MakeIcons()
{
    for (int i = 0; i < kUsers; ++i) Icon(UserNumber(i).icon);
}

// Every user in one message, as the engine posts a user list reply.
kit::Message WholeList(int)
{
    hl::UserList list;
    for (int i = 0; i < kUsers; ++i) list.users.push_back(UserNumber(i));
    return kit::Message::Of(kUser, std::move(list));
}

// Arg 0: a user list, a message per user; 1: joins (each looked up first, as a change of an
// unknown user is a join); 2: the user list in one message.
void BM_UserList(benchmark::State& state)
{
    const bool joins = state.range(0) == 1;
    const bool whole = state.range(0) == 2;
    MakeIcons();
    for (auto _ : state) {
        HUserList list{kit::Messenger()};
        list.resize(200, 600);
        list.show();
        QApplication::processEvents();
        const HUserItem::IconProvider icons = [](int n) { return Icon(n); };
        const Figures f = Feed(
            whole ? 1 : kUsers, whole ? WholeList : UserMessage,
            [&](const kit::Message& m) {
                for (const hl::User& user : m.Body<hl::UserList>()->users) {
                    if (const int row = joins ? list.IndexOfUser(user.id) : -1; row >= 0) {
                        list.UserItemAt(row)->ChangeUser(user.id, user.icon, 0, user.nick);
                        continue;
                    }
                    list.AddUserItem(
                        new HUserItem(Prefs(), icons, user.id, user.icon, 0, user.nick));
                }
            },
            [&] { return list.CountItems() == kUsers; }, list);
        Record(state, joins ? "joins" : whole ? "user list, one message" : "user list", f);
    }
}
BENCHMARK(BM_UserList)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(kListRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BareUserList(benchmark::State& state)
{
    MakeIcons();
    for (auto _ : state) {
        QListWidget list;
        list.setUniformItemSizes(true);
        list.resize(200, 600);
        list.show();
        QApplication::processEvents();
        const Figures f = Feed(
            kUsers, UserMessage,
            [&](const kit::Message& m) {
                const hl::User& user = m.Body<hl::UserList>()->users.front();
                list.addItem(
                    new QListWidgetItem(QIcon(Icon(user.icon)), QString::fromStdString(user.nick)));
            },
            [&] { return list.count() == kUsers; }, list);
        Record(state, "bare user list", f);
    }
}
BENCHMARK(BM_BareUserList)->Iterations(kListRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first list of a process pays once for what Qt sets up on first use (styles, fonts,
// delegates); shown once before the runs, no run is charged for it.
void WarmUp()
{
    HUserList list{kit::Messenger()};
    for (uint16_t sock = 1; sock <= 20; ++sock)
        list.AddUserItem(new HUserItem(Prefs(), Icon, sock, 128, 0, "warm-up"));
    list.show();
    list.repaint();
    QListWidget bare;
    bare.addItem(new QListWidgetItem(QIcon(Icon(128)), QStringLiteral("warm-up")));
    bare.show();
    bare.repaint();
    QApplication::processEvents();
}

void PrintBeside(const char* what, const std::string& mine, const std::string& bare)
{
    const auto m = g_figures.find(mine);
    const auto b = g_figures.find(bare);
    if (m == g_figures.end() || b == g_figures.end()) return;
    std::printf(
        "%-22s %8.1f ms, stall %6.1f ms, heap %7.2f MiB | bare %8.1f ms, stall %6.1f ms,"
        " heap %7.2f MiB | time %.2fx\n",
        what, m->second.ms, m->second.stallMs, m->second.heapMiB, b->second.ms, b->second.stallMs,
        b->second.heapMiB, m->second.ms / b->second.ms);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WarmUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nEach beside a bare Qt view fed the same way, in this run:\n");
    PrintBeside("10,000 chat lines", "chat 10000", "bare chat 10000");
    PrintBeside("5,000-user list", "user list", "bare user list");
    PrintBeside("5,000 joins", "joins", "bare user list");
    PrintBeside("5,000 in one message", "user list, one message", "bare user list");
    const auto list = g_figures.find("user list");
    const auto bare = g_figures.find("bare user list");
    if (list != g_figures.end() && bare != g_figures.end()) {
        std::printf("memory per user row above the bare row: %.0f bytes (limit 1024)\n",
                    (list->second.heapMiB - bare->second.heapMiB) * 1024 * 1024 / kUsers);
    }
    const auto small = g_figures.find("chat 10000");
    const auto large = g_figures.find("chat 100000");
    if (small != g_figures.end() && large != g_figures.end()) {
        std::printf("100,000 chat lines hold %.2f MiB, 10,000 hold %.2f MiB (scroll-back %d)\n",
                    large->second.heapMiB, small->second.heapMiB,
                    Prefs().GetInt32("chat_scrollback_lines"));
    }
    return 0;
}
