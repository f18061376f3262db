// Filling the threaded news article list from one category reply, as the window does when the
// answer arrives: every article (its texts decoded by the engine already) threaded and sorted.
// Threads of three and one chain of replies as long as a quarter of the list, at sizes from a busy
// category to a huge one. The window must take a list of hundreds without a visible stall.

#include "engine/NewsMessages.h"
#include "news/HArticleList.h"
#include "store/HPrefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<hl::NewsArticleEntry> CategoryReply(int count)
{
    std::vector<hl::NewsArticleEntry> articles;
    const int chain = count / 4;
    for (int id = 1; id <= count; ++id) {
        int parent = 0;
        if (id <= chain) {
            parent = id - 1;  // one thread, replies to replies all the way down
        } else if ((id - chain) % 4 != 1) {
            parent = id - 1;  // threads of a first article and three replies
        }
        articles.push_back({(parent ? "Re:Article " : "Article ") + std::to_string(id),
                            "Sender " + std::to_string(id % 37), uint32_t(1796115600 + id * 60),
                            uint32_t(parent), uint16_t(id)});
    }
    return articles;
}

void BM_FillArticleList(benchmark::State& state)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kob-bench-news-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    HPrefs prefs(HPrefs::kFileName, "", HPrefs::Environment{}, dir);
    prefs.SetAlertHandler([](const std::string&, const std::string&) {});
    HArticleList list(prefs, {}, nullptr);
    list.resize(600, 400);
    list.show();
    const std::vector<hl::NewsArticleEntry> reply = CategoryReply(int(state.range(0)));
    for (auto _ : state) {
        list.RemoveAll();
        list.AddArticles(reply);
        QApplication::processEvents();  // lay out and paint what became visible
        benchmark::DoNotOptimize(list.CountAll());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FillArticleList)->Arg(300)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
