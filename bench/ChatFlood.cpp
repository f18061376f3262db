// The desktop program under a flood of chat: the fake server sends 50,000 chat lines without
// the line break that should begin them, as fast as the connection takes them, and the main
// window must keep answering input all the while (within 100 ms). A probe timer types a key
// into the chat input every 10 ms; how late a probe comes is how long a key or a click would
// have waited (longest_input_wait_ms, against limit_ms); longest_busy_ms is the GUI thread's own
// work in that longest stretch, without what a busy machine takes away. Run it offscreen or on
// a display:
//   QT_QPA_PLATFORM=offscreen build/bench/kob_bench_chat_flood

#include "FakeHotlineServer.h"
#include "FakeLyingServer.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "store/HPrefs.h"
#include "widgets/MLTextControl.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <thread>

namespace {

constexpr size_t kLines = 50000;
constexpr int kProbeMs = 10;
constexpr qint64 kGiveUpMs = 300000;

// The GUI thread's own processor time: a wait much longer than the work in it was the
// system's doing (a busy machine), not the window's.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

bool RunUntil(const std::function<bool()>& done, qint64 limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void BM_ChatFloodKeepsTheWindowAnswering(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kob-bench-chat-flood-" + std::to_string(getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        kobtest::FakeHotlineServer server;
        if (!server.Start()) return state.SkipWithError("no loopback port");
        std::atomic<bool> flood{false}, done{false};
        std::thread serverSide([&] {
            auto client = server.Accept(std::chrono::seconds(10));
            if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return;
            while (!flood && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            kobtest::SendChatFlood(*client, kLines);
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });

        double longestWait = 0, longestBusy = 0, burstMs = 0;
        int keys = 0;
        {
            HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
            app.Prefs().SetData("nick", std::string("tester"));
            app.Start({QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(server.Port())});
            HWindow* window = app.MainWindow();
            ChatLogView* log = window->ChatLog();
            if (!RunUntil([&] { return app.IsConnected(); }, 20000)) {
                done = true;
                serverSide.join();
                return state.SkipWithError("did not connect to the fake server");
            }
            RunUntil([] { return false; }, 300);  // the login's own events settle
            window->ChatInput()->setFocus();

            QElapsedTimer burst, sinceProbe;
            QTimer probe;
            probe.setInterval(kProbeMs);
            double cpuAtProbe = ThreadCpuMs();
            QObject::connect(&probe, &QTimer::timeout, [&] {
                longestWait = std::max(longestWait, double(sinceProbe.elapsed() - kProbeMs));
                const double cpu = ThreadCpuMs();
                longestBusy = std::max(longestBusy, cpu - cpuAtProbe - kProbeMs);
                cpuAtProbe = cpu;
                sinceProbe.restart();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QCoreApplication::sendEvent(window->ChatInput(), &press);
                ++keys;
            });
            flood = true;
            burst.start();
            sinceProbe.start();
            probe.start();
            // The log keeps its scroll-back limit: the flood is whole when its last line is in.
            const QString last = QString::fromStdString(kobtest::UnbrokenChatLine(kLines));
            const bool all = RunUntil(
                [&] {
                    return log->PendingLines() == 0 &&
                           log->document()->lastBlock().text().endsWith(last);
                },
                kGiveUpMs);
            burstMs = double(burst.elapsed());
            probe.stop();
            done = true;
            if (!all) state.SkipWithError("the flood did not arrive whole in time");
            if (window->ChatInput()->toPlainText().size() < keys)
                state.SkipWithError("typed keys were lost");
        }
        serverSide.join();
        state.counters["longest_input_wait_ms"] = longestWait;
        state.counters["longest_busy_ms"] = std::max(longestBusy, 0.0);
        state.counters["limit_ms"] = 100;
        state.counters["burst_ms"] = burstMs;
        state.counters["lines"] = double(kLines);
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_ChatFloodKeepsTheWindowAnswering)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
