// The desktop program under a flood of chat, beside a bare Qt program that takes the same flood
// from the same fake server. The server sends the lines (without the line break that should
// begin them) as fast as the connection takes them. A probe timer types a key every 10 ms; how
// late a probe comes is how long a key or a click would have waited (longest_input_wait_ms,
// against limit_ms); longest_busy_ms is the GUI thread's own work in that longest stretch,
// without what a busy machine takes away. The clock stops once the last line is in the view and
// the view has been painted. peak_rss_MiB is the most the process held above where it started,
// sampled with each probe.
//
// The bare program: a QTcpSocket read on the GUI thread, each chat line appended to a
// QPlainTextEdit that keeps the same scroll-back (maximumBlockCount), nothing else.
//
// Run it on a display (Xvfb: xvfb-run -a build/bench/kob_bench_chat_flood) or offscreen. At the
// end each figure is printed beside its limit, with the load of the machine.

#include "FakeHotlineServer.h"
#include "FakeLyingServer.h"
#include "MachineLoad.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "store/HPrefs.h"
#include "widgets/MLTextControl.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

constexpr int kProbeMs = 10;
constexpr qint64 kGiveUpMs = 300000;
constexpr int kScrollBack = 10000;  // the program's default

// The GUI thread's own processor time: a wait much longer than the work in it was the
// system's doing (a busy machine), not the window's.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool RunUntil(const std::function<bool()>& done, qint64 limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct Figures {
    double waitMs = 0, busyMs = 0, burstMs = 0, peakMiB = 0;
    std::string load;
};
std::map<std::string, Figures> g_figures;

// Types a key into `input` every probe and keeps the longest wait, the GUI thread's work in it
// and the most memory held above the start.
class Probe {
public:
    explicit Probe(QWidget* input) : m_input(input)
    {
        malloc_trim(0);
        m_baseMiB = ResidentMiB();
        m_timer.setInterval(kProbeMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_cpu = ThreadCpuMs();
        m_burst.start();
        m_since.start();
        m_timer.start();
    }
    Figures Stop()
    {
        Tick();
        m_timer.stop();
        Figures f;
        f.waitMs = std::max(0.0, m_longestWait);
        f.busyMs = std::max(0.0, m_longestBusy);
        f.burstMs = double(m_burst.nsecsElapsed()) / 1e6;
        f.peakMiB = m_peakMiB - m_baseMiB;
        f.load = MachineLoad();
        return f;
    }
    int Keys() const { return m_keys; }

private:
    void Tick()
    {
        m_longestWait = std::max(m_longestWait, double(m_since.nsecsElapsed()) / 1e6 - kProbeMs);
        const double cpu = ThreadCpuMs();
        m_longestBusy = std::max(m_longestBusy, cpu - m_cpu - kProbeMs);
        m_cpu = cpu;
        m_since.restart();
        m_peakMiB = std::max(m_peakMiB, ResidentMiB());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(m_input, &press);
        ++m_keys;
    }

    QWidget* m_input;
    QTimer m_timer;
    QElapsedTimer m_burst, m_since;
    double m_cpu = 0, m_longestWait = 0, m_longestBusy = 0, m_baseMiB = 0, m_peakMiB = 0;
    int m_keys = 0;
};

void Report(benchmark::State& state, const std::string& name, const Figures& f, size_t lines)
{
    state.counters["longest_input_wait_ms"] = f.waitMs;
    state.counters["longest_busy_ms"] = f.busyMs;
    state.counters["limit_ms"] = 100;
    state.counters["burst_ms"] = f.burstMs;
    state.counters["peak_rss_MiB"] = f.peakMiB;
    state.counters["lines"] = double(lines);
    g_figures[name] = f;
}

// Arg: the lines of the flood.
void BM_ChatFlood(benchmark::State& state)
{
    const size_t lines = size_t(state.range(0));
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
            kobtest::SendChatFlood(*client, lines);
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });

        Figures f;
        {
            HApp app(
                HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}, dir / "logs"});
            app.Prefs().SetData("nick", std::string("tester"));
            app.Prefs().SetData("chat_scrollback_lines", int32_t(kScrollBack));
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

            Probe probe(window->ChatInput());
            flood = true;
            probe.Start();
            const QString last = QString::fromStdString(kobtest::UnbrokenChatLine(lines));
            const bool all = RunUntil(
                [&] {
                    return log->PendingLines() == 0 &&
                           log->document()->lastBlock().text().endsWith(last);
                },
                kGiveUpMs);
            log->viewport()->repaint();  // on the screen, not only in the document
            f = probe.Stop();
            done = true;
            if (!all) state.SkipWithError("the flood did not arrive whole in time");
            if (window->ChatInput()->toPlainText().size() < probe.Keys())
                state.SkipWithError("typed keys were lost");
        }
        serverSide.join();
        Report(state, "program " + std::to_string(lines), f, lines);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ChatFlood)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The text of each chat transaction in `bytes`, taken from its front as transactions complete.
void TakeChatLines(QByteArray& bytes, const std::function<void(const QString&)>& line)
{
    const auto be16 = [&](qsizetype at) {
        return (uint32_t(uint8_t(bytes[at])) << 8) | uint8_t(bytes[at + 1]);
    };
    const auto be32 = [&](qsizetype at) { return (be16(at) << 16) | be16(at + 2); };
    qsizetype at = 0;
    while (bytes.size() - at >= 20) {
        const qsizetype size = qsizetype(be32(at + 16));
        if (bytes.size() - at < 20 + size) break;
        qsizetype field = at + 22;
        for (uint32_t n = size >= 2 ? be16(at + 20) : 0; n > 0 && field + 4 <= at + 20 + size;
             --n) {
            const uint32_t id = be16(field), length = be16(field + 2);
            if (id == 101) line(QString::fromUtf8(bytes.constData() + field + 4, length));
            field += 4 + length;
        }
        at += 20 + size;
    }
    bytes.remove(0, at);
}

void BM_BareChatFlood(benchmark::State& state)
{
    const size_t lines = size_t(state.range(0));
    for (auto _ : state) {
        kobtest::FakeHotlineServer server;
        if (!server.Start()) return state.SkipWithError("no loopback port");
        std::atomic<bool> flood{false}, done{false};
        std::thread serverSide([&] {
            auto client = server.Accept(std::chrono::seconds(10));
            if (!client) return;
            while (!flood && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            kobtest::SendChatFlood(*client, lines);
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });

        Figures f;
        {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* log = new QPlainTextEdit;
            log->setReadOnly(true);
            log->setMaximumBlockCount(kScrollBack);
            auto* input = new QLineEdit;
            layout->addWidget(log);
            layout->addWidget(input);
            window.resize(600, 400);
            window.show();
            QTcpSocket socket;
            QByteArray bytes;
            size_t got = 0;
            QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
                bytes += socket.readAll();
                TakeChatLines(bytes, [&](const QString& line) {
                    log->appendPlainText(line);
                    ++got;
                });
            });
            socket.connectToHost(QStringLiteral("127.0.0.1"), server.Port());
            if (!RunUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                          20000)) {
                done = true;
                serverSide.join();
                return state.SkipWithError("did not connect to the fake server");
            }
            RunUntil([] { return false; }, 300);
            input->setFocus();
            Probe probe(input);
            flood = true;
            probe.Start();
            const bool all = RunUntil([&] { return got == lines; }, kGiveUpMs);
            log->viewport()->repaint();
            f = probe.Stop();
            done = true;
            if (!all) state.SkipWithError("the flood did not arrive whole in time");
        }
        serverSide.join();
        Report(state, "bare " + std::to_string(lines), f, lines);
    }
}
BENCHMARK(BM_BareChatFlood)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintBeside(size_t lines)
{
    const auto m = g_figures.find("program " + std::to_string(lines));
    const auto b = g_figures.find("bare " + std::to_string(lines));
    if (m == g_figures.end() || b == g_figures.end()) return;
    std::printf(
        "%6zu lines: longest wait %6.1f ms (limit 100 ms; bare %6.1f ms), burst %7.1f ms (bare "
        "%7.1f ms), peak %6.1f MiB beside bare %6.1f MiB = %.2fx (limit 1.30x); load %s / %s\n",
        lines, m->second.waitMs, b->second.waitMs, m->second.burstMs, b->second.burstMs,
        m->second.peakMiB, b->second.peakMiB, m->second.peakMiB / std::max(b->second.peakMiB, 0.1),
        m->second.load.c_str(), b->second.load.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nThe program beside a bare Qt program under the same flood, in this run (%s):\n",
                QApplication::platformName().toUtf8().constData());
    PrintBeside(10000);
    PrintBeside(100000);
    return 0;
}
