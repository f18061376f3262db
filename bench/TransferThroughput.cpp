// Throughput of the transfer jobs over loopback against a plain TCP copy of the same bytes.
//
// Each run moves 256 MiB: a download (the peer sends the file object, the client writes the
// data fork to a file and syncs it) and an upload (the client reads a file and sends the
// request, the head and the data; the peer takes it in). The "plain" runs copy the same bytes
// 1 MiB at a time and nothing else, and sync the download like the job.
//
// The client's CPU time is the process's CPU time less the peer thread's own, so it counts
// what the job (or the plain copy) spends, messages included. The peer does the same work in
// every run.
//
//   transfer_throughput [--benchmark_...]    (KOB_BENCH_DIR: where the files go; default the
//                                            temporary folder)

#include "kit/Messenger.h"
#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"
#include "transfer/DownloadJob.h"
#include "transfer/TransferCodec.h"
#include "transfer/UploadJob.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kSize = 256 * kMiB;
constexpr uint32_t kRef = 77;

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

fs::path BenchDir()
{
    const char* dir = std::getenv("KOB_BENCH_DIR");
    return dir && *dir ? fs::path(dir) : fs::temp_directory_path();
}

const std::vector<uint8_t>& Payload()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kSize);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i * 131) ^ (i >> 11));
        return b;
    }();
    return bytes;
}

// What a server sends before the data of a download has the layout of the upload's head:
// object header, an "INFO" fork, the "DATA" fork header.
hl::TransferCodec::UploadInfo BenchInfo()
{
    hl::TransferCodec::UploadInfo info;
    info.type = kit::FourCC("BINA");
    info.name = "kob-bench-upload.bin";
    return info;
}

std::vector<uint8_t> DownloadHead()
{
    return hl::TransferCodec::BuildUploadHead(BenchInfo(), uint32_t(kSize));
}

const fs::path& UploadSource()
{
    static const fs::path path = [] {
        fs::path p = BenchDir() / "kob-bench-upload.bin";
        const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            const auto& data = Payload();
            size_t at = 0;
            while (at < data.size()) {
                const ssize_t n = write(fd, data.data() + at, data.size() - at);
                if (n <= 0) break;
                at += size_t(n);
            }
            close(fd);
        }
        return p;
    }();
    return path;
}

// The other end: one connection, on a thread of its own, that measures its own CPU time.
class Peer {
public:
    enum class Role { SendObject, Sink };

    explicit Peer(Role role) : m_role(role)
    {
        m_listener.Listen("127.0.0.1", 0);
        m_thread = std::thread([this] { Run(); });
    }
    ~Peer()
    {
        m_listener.Close();
        if (m_thread.joinable()) m_thread.join();
    }
    uint16_t Port() const { return m_listener.Port(); }
    // Waits for the thread; its CPU seconds and the bytes it took in.
    double Finish()
    {
        if (m_thread.joinable()) m_thread.join();
        return m_cpu;
    }
    uint64_t Received() const { return m_received; }

private:
    void Run()
    {
        const double cpuStart = CpuSeconds(RUSAGE_THREAD);
        std::unique_ptr<kit::NetEndpoint> peer = m_listener.Accept(30s);
        if (peer) {
            std::vector<uint8_t> buffer(256 * 1024);
            if (m_role == Role::SendObject) {
                uint8_t request[16];
                size_t got = 0;
                while (got < sizeof request && peer->WaitForData(30s)) {
                    const ssize_t n = peer->Receive(request + got, sizeof request - got);
                    if (n <= 0) break;
                    got += size_t(n);
                }
                const std::vector<uint8_t> head = DownloadHead();
                peer->Send(head.data(), head.size());
                const auto& data = Payload();
                for (size_t at = 0; at < data.size(); at += kMiB) {
                    if (peer->Send(data.data() + at, std::min(kMiB, data.size() - at)) < 0) break;
                }
                // Let the client close first, so that nothing it still reads is cut off.
                while (peer->WaitForData(30s)) {
                    if (peer->Receive(buffer.data(), buffer.size()) <= 0) break;
                }
            } else {
                while (peer->WaitForData(30s)) {
                    const ssize_t n = peer->Receive(buffer.data(), buffer.size());
                    if (n <= 0) break;
                    m_received += uint64_t(n);
                }
            }
        }
        m_cpu = CpuSeconds(RUSAGE_THREAD) - cpuStart;
    }

    Role m_role;
    kit::NetListener m_listener;
    std::thread m_thread;
    double m_cpu = 0;
    uint64_t m_received = 0;
};

// Takes what a job posts: counts it, and tells when 'MTRC' has come.
class Sink : public kit::MessageTarget {
public:
    bool Deliver(kit::Message message) override
    {
        m_count.fetch_add(1, std::memory_order_relaxed);
        if (message.what == hl::MSG_TRANSFER_ENDED) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_result = hl::TransferResult(message.GetInt32("result"));
            m_ended = true;
            m_cv.notify_all();
        }
        return true;
    }
    hl::TransferResult WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cv.wait_for(lock, 300s, [this] { return m_ended; });
        return m_ended ? m_result : hl::TransferResult::Failed;
    }
    uint64_t Count() const { return m_count.load(); }

private:
    std::atomic<uint64_t> m_count{0};
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_ended = false;
    hl::TransferResult m_result = hl::TransferResult::Failed;
};

struct Totals {
    double seconds = 0;
    double cpu = 0;
    uint64_t messages = 0;
    int runs = 0;
};
std::map<std::string, Totals> g_totals;

// One measured run of `body`, which returns false when the copy went wrong.
template <typename Body>
void Measure(benchmark::State& state, const std::string& name, Peer::Role role, Body body)
{
    Payload();
    if (role == Peer::Role::Sink) UploadSource();
    for (auto _ : state) {
        Peer peer(role);
        uint64_t messages = 0;
        const double cpuStart = CpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = body(peer, &messages);
        const double peerCpu = peer.Finish();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = CpuSeconds(RUSAGE_SELF) - cpuStart - peerCpu;
        if (!ok || (role == Peer::Role::Sink && peer.Received() < kSize)) {
            state.SkipWithError("the copy did not complete");
            return;
        }
        state.SetIterationTime(seconds);
        Totals& t = g_totals[name];
        t.seconds += seconds;
        t.cpu += cpu;
        t.messages += messages;
        ++t.runs;
    }
    const Totals& t = g_totals[name];
    state.SetBytesProcessed(int64_t(kSize) * state.iterations());
    state.counters["MiB/s"] = double(kSize) / kMiB * t.runs / t.seconds;
    state.counters["cpu_ms_per_MiB"] = t.cpu * 1000 / (double(kSize) / kMiB * t.runs);
    if (t.messages) state.counters["messages"] = double(t.messages) / t.runs;
}

int WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) return -1;
        data += n;
        size -= size_t(n);
    }
    return 0;
}

// A plain download: request, then everything into the file; `piece` and `pause` as asked.
bool PlainDownload(Peer& peer, size_t piece, std::chrono::microseconds pause)
{
    kit::NetEndpoint endpoint;
    if (!endpoint.Connect("127.0.0.1", peer.Port(), 10s)) return false;
    const hl::Bytes request = hl::TransferCodec::BuildRequest(kRef, 0);
    endpoint.Send(request.data(), request.size());
    const fs::path path = BenchDir() / "kob-bench-plain.bin";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    std::vector<uint8_t> buffer(piece);
    size_t head = DownloadHead().size();
    uint64_t data = 0;
    while (data < kSize && endpoint.WaitForData(30s)) {
        const ssize_t n = endpoint.Receive(buffer.data(), buffer.size());
        if (n <= 0) break;
        if (pause.count()) std::this_thread::sleep_for(pause);
        size_t skip = std::min(head, size_t(n));
        head -= skip;
        WriteAll(fd, buffer.data() + skip, size_t(n) - skip);
        data += uint64_t(n) - skip;
    }
    fsync(fd);
    close(fd);
    endpoint.Close();
    fs::remove(path);
    return data == kSize;
}

bool PlainUpload(Peer& peer, size_t piece, std::chrono::microseconds pause)
{
    kit::NetEndpoint endpoint;
    if (!endpoint.Connect("127.0.0.1", peer.Port(), 10s)) return false;
    const int fd = open(UploadSource().c_str(), O_RDONLY);
    if (fd < 0) return false;
    const hl::Bytes head = hl::TransferCodec::BuildUploadHead(BenchInfo(), kSize);
    const hl::Bytes request = hl::TransferCodec::BuildRequest(kRef, uint32_t(kSize + head.size()));
    endpoint.Send(request.data(), request.size());
    endpoint.Send(head.data(), head.size());
    std::vector<uint8_t> buffer(piece);
    uint64_t sent = 0;
    while (sent < kSize) {
        const ssize_t n = read(fd, buffer.data(), std::min<size_t>(buffer.size(), kSize - sent));
        if (n <= 0 || endpoint.Send(buffer.data(), size_t(n)) != n) break;
        sent += uint64_t(n);
        if (pause.count()) std::this_thread::sleep_for(pause);
    }
    close(fd);
    endpoint.Close();
    return sent == kSize;
}

void BM_DownloadPlain(benchmark::State& state)
{
    Measure(state, "download plain", Peer::Role::SendObject,
            [](Peer& peer, uint64_t*) { return PlainDownload(peer, kMiB, 0us); });
}

void BM_DownloadJob(benchmark::State& state)
{
    Measure(state, "download job", Peer::Role::SendObject, [](Peer& peer, uint64_t* messages) {
        const fs::path folder = BenchDir();
        fs::remove(folder / "kob-bench-job.bin");
        auto sink = std::make_shared<Sink>();
        hl::DownloadJob::Params p;
        p.address = "127.0.0.1";
        p.port = uint16_t(peer.Port() - 1);
        p.ref = kRef;
        p.size = uint32_t(kSize);
        p.folder = folder;
        p.name = "kob-bench-job.bin";
        kit::Messenger to(sink);
        hl::DownloadJob job(p, {to, to, to});
        job.Start();
        const bool ok = sink->WaitForEnd() == hl::TransferResult::Done &&
                        fs::file_size(folder / "kob-bench-job.bin") == kSize;
        *messages = sink->Count();
        fs::remove(folder / "kob-bench-job.bin");
        return ok;
    });
}

void BM_UploadPlain(benchmark::State& state)
{
    Measure(state, "upload plain", Peer::Role::Sink,
            [](Peer& peer, uint64_t*) { return PlainUpload(peer, kMiB, 0us); });
}

void BM_UploadJob(benchmark::State& state)
{
    Measure(state, "upload job", Peer::Role::Sink, [](Peer& peer, uint64_t* messages) {
        auto sink = std::make_shared<Sink>();
        hl::UploadJob::Params p;
        p.address = "127.0.0.1";
        p.port = uint16_t(peer.Port() - 1);
        p.ref = kRef;
        p.localPath = UploadSource();
        p.readSock5FromFile = false;
        kit::Messenger to(sink);
        hl::UploadJob job(p, {to, to, to});
        job.Start();
        const bool ok = sink->WaitForEnd() == hl::TransferResult::Done;
        *messages = sink->Count();
        return ok;
    });
}

constexpr int kRuns = 3;
BENCHMARK(BM_DownloadPlain)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadJob)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadPlain)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadJob)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintRatio(const char* what, const std::string& job, const std::string& plain)
{
    const auto j = g_totals.find(job);
    const auto p = g_totals.find(plain);
    if (j == g_totals.end() || p == g_totals.end() || !j->second.runs || !p->second.runs) return;
    const double jobRate = double(kSize) / kMiB * j->second.runs / j->second.seconds;
    const double plainRate = double(kSize) / kMiB * p->second.runs / p->second.seconds;
    const double jobCpu = j->second.cpu * 1000 / (double(kSize) / kMiB * j->second.runs);
    const double plainCpu = p->second.cpu * 1000 / (double(kSize) / kMiB * p->second.runs);
    std::printf(
        "%-40s job %7.1f MiB/s %6.3f ms CPU/MiB | other %7.1f MiB/s %6.3f ms CPU/MiB"
        " | throughput %.2f of the plain copy's, CPU %.2f times\n",
        what, jobRate, jobCpu, plainRate, plainCpu, jobRate / plainRate, jobCpu / plainCpu);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n256 MiB over loopback, files in %s\n", BenchDir().c_str());
    PrintRatio("download vs plain copy", "download job", "download plain");
    PrintRatio("upload vs plain copy", "upload job", "upload plain");
    std::error_code ignored;
    fs::remove(BenchDir() / "kob-bench-upload.bin", ignored);
    return 0;
}
