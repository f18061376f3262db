// The file window with a folder of 20,000 entries: from the engine's decoding of the names (the
// server's encoding to UTF-8, "decode_ms") and the listing handed to the window as
// H_FILE_LIST_RECEIVED delivers it, until the rows are in the model, sorted and painted (the
// time); then a sort by each column. The rows are built on a thread of their own while the
// GUI thread goes on; "max_stall_ms" is the longest the GUI thread was busy at a stretch, and
// "handler_ms", "insert_ms" and "paint_ms" the longest of each step: taking the listing,
// putting the rows into the model, painting them.
// "listing_MiB" is the heap that the rows of one listing hold, "peak_rss_MiB" the process's peak
// resident memory.
//
//   build/bench/kob_bench_file_list --benchmark_counters_tabular=true
// Goal: the listing sorted and shown in under 200 ms, no stall over 100 ms.

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/WireText.h"
#include "files/FileContext.h"
#include "files/HFileItem.h"
#include "files/HFileList.h"
#include "files/HFileListModel.h"
#include "files/HFileWindow.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace {

constexpr int kEntries = 20000;

// A listing as the server sends it, in its (unsorted) order, extended layout; the names not
// decoded yet.
hl::FileList MakeListing()
{
    static const char* kTypes[] = {"TEXT", "ZIPx", "MP3 ", "PNGf", "BINA", "MooV", "fldr"};
    std::mt19937 random(12345);
    hl::FileList list{1, {}, true};
    for (int i = 0; i < kEntries; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "%s file %05u.dat", (i % 2) ? "Some" : "other",
                      unsigned(random() % 100000));
        hl::FileEntry entry;
        entry.type = kTypes[random() % std::size(kTypes)];
        entry.creator = "KOBA";
        entry.size = uint32_t(random());
        entry.name.wire = name;
        entry.modified = uint32_t(1600000000 + random() % 100000000);
        list.entries.push_back(std::move(entry));
    }
    return list;
}

// What the engine posts for it: every name decoded with the server's encoding.
kit::Message Decoded(hl::FileList&& list, const hl::WireText& text)
{
    for (hl::FileEntry& entry : list.entries) entry.name.text = text.FromWire(entry.name.wire);
    return kit::Message::Of(H_FILE_LIST_RECEIVED, std::move(list));
}

// Heap bytes in use: what a listing's rows hold, whether or not the pages were new.
double HeapMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Bench {
    Bench()
    {
        dir = std::filesystem::temp_directory_path() /
              ("kob-bench-files-" + std::to_string(getpid()));
        prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", HPrefs::Environment{}, dir);
        listing = MakeListing();
    }
    ~Bench()
    {
        prefs.reset();
        std::filesystem::remove_all(dir);
    }

    std::unique_ptr<HFileWindow> NewWindow()
    {
        auto w = std::make_unique<HFileWindow>(FileContext{*prefs, {}, {}, {}, {}},
                                               QStringLiteral("Files"), true);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(600, 500);
        w->show();
        QApplication::processEvents();
        return w;
    }

    std::filesystem::path dir;
    std::unique_ptr<HPrefs> prefs;
    hl::FileList listing;
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

// Until the next paint has happened: the rows are on the screen.
void Paint(HFileWindow& w)
{
    w.List()->viewport()->repaint();
    QApplication::processEvents();
}

// Arg: the setting "encoding" (0: names as received; else every name is converted).
void BM_ListingToSortedRows(benchmark::State& state)
{
    Bench& b = Shared();
    b.prefs->SetData("encoding", int32_t(state.range(0)));
    const hl::WireText text(*b.prefs);
    double worst = 0, grown = 0, handler = 0, insert = 0, paint = 0, decode = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = b.NewWindow();
        // The listing as received is gone once handled: what stays is the rows'.
        const double before = HeapMiB();
        hl::FileList received = b.listing;
        state.ResumeTiming();
        // Large listings are decoded and sorted on a thread: the GUI thread runs its loop
        // meanwhile, and each turn of it is timed as a stall.
        QElapsedTimer turn;
        turn.start();
        {
            // On the engine's receive thread, before the listing is posted. Only the rows hold
            // its names once it is handled.
            const kit::Message listing = Decoded(std::move(received), text);
            decode = std::max(decode, double(turn.nsecsElapsed()) / 1e6);
            turn.restart();
            w->MessageReceived(listing);
        }
        handler = std::max(handler, double(turn.nsecsElapsed()) / 1e6);
        while (w->List()->CountItems() != kEntries) {
            turn.restart();
            QApplication::processEvents();
            const double ms = double(turn.nsecsElapsed()) / 1e6;
            worst = std::max(worst, ms);
            if (w->List()->CountItems() == kEntries) insert = std::max(insert, ms);
        }
        turn.restart();
        Paint(*w);
        paint = std::max(paint, double(turn.nsecsElapsed()) / 1e6);
        worst = std::max({worst, handler, paint});
        state.PauseTiming();
        if (w->List()->CountItems() != kEntries) state.SkipWithError("rows missing");
        grown = std::max(grown, HeapMiB() - before);
        w.reset();
        state.ResumeTiming();
    }
    state.counters["decode_ms"] = decode;
    state.counters["handler_ms"] = handler;
    state.counters["insert_ms"] = insert;
    state.counters["paint_ms"] = paint;
    state.counters["max_stall_ms"] = worst;
    state.counters["listing_MiB"] = grown;
    state.counters["peak_rss_MiB"] = PeakMiB();
    state.SetLabel(state.range(0) == 0 ? "names as received" : "names converted");
    b.prefs->SetData("encoding", int32_t(0));
}
BENCHMARK(BM_ListingToSortedRows)
    ->Arg(0)
    ->Arg(TextUtils::EncodingValueForLabel("Shift-JIS"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void BM_SortByColumn(benchmark::State& state)
{
    Bench& b = Shared();
    auto w = b.NewWindow();
    w->MessageReceived(Decoded(hl::FileList(b.listing), hl::WireText(*b.prefs)));
    while (w->List()->CountItems() != kEntries) QApplication::processEvents();
    Paint(*w);
    const int column = int(state.range(0));
    bool descending = false;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The header's click: sort, then show.
        w->List()->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        Paint(*w);
        worst = std::max(worst, double(t.nsecsElapsed()) / 1e6);
        descending = !descending;
    }
    state.counters["max_stall_ms"] = worst;
    state.counters["peak_rss_MiB"] = PeakMiB();
    state.SetLabel(column == HFileItem::kNameColumn   ? "Name"
                   : column == HFileItem::kSizeColumn ? "Size"
                                                      : "Modified");
}
BENCHMARK(BM_SortByColumn)
    ->Arg(HFileItem::kNameColumn)
    ->Arg(HFileItem::kSizeColumn)
    ->Arg(HFileItem::kModifiedColumn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
