// Reading a tracker's answer of 10,000 servers as it arrives in 16 KiB reads, against a plain
// copy of the same bytes in the same pieces: records per second and the ratio between them.

#include "FakeTracker.h"

#include "engine/TrackerParser.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr size_t kServers = 10000;
constexpr size_t kPiece = 16384;

const std::vector<uint8_t>& Answer()
{
    static const std::vector<uint8_t> answer =
        kobtest::FakeTracker::Answer(kobtest::FakeTracker::Servers(kServers), 50, kServers);
    return answer;
}

void TrackerParse(benchmark::State& state)
{
    const auto& answer = Answer();
    for (auto _ : state) {
        hl::TrackerParser parser;
        std::vector<hl::TrackerServer> servers;
        servers.reserve(kServers);
        for (size_t at = 0; at < answer.size(); at += kPiece) {
            parser.Feed({answer.data() + at, std::min(kPiece, answer.size() - at)}, &servers);
        }
        if (parser.Finish() != hl::TrackerParser::State::Done || servers.size() != kServers)
            state.SkipWithError("the answer did not parse");
        benchmark::DoNotOptimize(servers.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kServers));
    state.SetBytesProcessed(int64_t(state.iterations() * answer.size()));
}
BENCHMARK(TrackerParse)->Unit(benchmark::kMicrosecond);

// The limit beside it: the same bytes copied out piece by piece, as a reader that only
// buffers them would.
void PlainCopy(benchmark::State& state)
{
    const auto& answer = Answer();
    std::vector<uint8_t> sink(answer.size());
    for (auto _ : state) {
        for (size_t at = 0; at < answer.size(); at += kPiece)
            std::memcpy(sink.data() + at, answer.data() + at, std::min(kPiece, answer.size() - at));
        benchmark::DoNotOptimize(sink.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kServers));
    state.SetBytesProcessed(int64_t(state.iterations() * answer.size()));
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
