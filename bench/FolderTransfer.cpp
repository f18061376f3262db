// Folder downloads over loopback beside a plain copy of the same tree on disk.
//
// Two trees: 2,000 small files (4 KiB each, in 20 folders) and 10 large ones (32 MiB each).
// A peer thread plays the server of a folder download: it names each item, reads the client's
// answer and sends each file's object. The job writes every file below a fresh folder, syncs
// it and gives it its name. The plain copy reads the same tree from disk and writes it below a
// fresh folder, syncing each file as the job does, and nothing else.
//
//   kob_bench_folder_transfer [--benchmark_...]   (KOB_BENCH_DIR: where the trees go; default
//                                                 the temporary folder)

#include "kit/Messenger.h"
#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"
#include "transfer/FolderDownloadJob.h"
#include "transfer/FolderTransferCodec.h"
#include "transfer/TransferCodec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr uint32_t kRef = 91;

struct Tree {
    const char* name;
    int folders;
    int filesPerFolder;
    size_t fileSize;
    int Files() const { return folders * filesPerFolder; }
    uint64_t Bytes() const { return uint64_t(Files()) * fileSize; }
};
constexpr Tree kSmall{"small", 20, 100, 4096};
constexpr Tree kLarge{"large", 1, 10, 32 * kMiB};

fs::path BenchDir()
{
    const char* dir = std::getenv("KOB_BENCH_DIR");
    return dir && *dir ? fs::path(dir) : fs::temp_directory_path();
}

std::vector<uint8_t> Data(size_t size, unsigned seed)
{
    std::vector<uint8_t> b(size);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i * 131 + seed) ^ (i >> 11));
    return b;
}

std::string FolderName(int folder)
{
    char name[16];
    std::snprintf(name, sizeof name, "d%d", folder);
    return name;
}
std::string FileName(int file)
{
    char name[24];
    std::snprintf(name, sizeof name, "f%d.bin", file);
    return name;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The tree on disk, made once: what the plain copy reads.
const fs::path& SourceTree(const Tree& tree)
{
    static std::vector<std::pair<const Tree*, fs::path>> made;
    for (const auto& [t, path] : made)
        if (t == &tree) return path;
    const fs::path root = BenchDir() / (std::string("kob-bench-tree-") + tree.name);
    fs::remove_all(root);
    const std::vector<uint8_t> data = Data(tree.fileSize, 7);
    for (int d = 0; d < tree.folders; ++d) {
        fs::create_directories(root / FolderName(d));
        for (int f = 0; f < tree.filesPerFolder; ++f) {
            const int fd = open((root / FolderName(d) / FileName(f)).c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                WriteAll(fd, data.data(), data.size());
                close(fd);
            }
        }
    }
    made.emplace_back(&tree, root);
    return made.back().second;
}

hl::Bytes Header(bool folder, const std::vector<std::string>& levels)
{
    return hl::FolderTransferCodec::BuildItem({folder, levels});
}

// The server of one folder download, on a thread of its own.
class Peer {
public:
    explicit Peer(const Tree& tree) : m_tree(tree), m_data(Data(tree.fileSize, 7))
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
    static uint32_t Items(const Tree& tree) { return uint32_t(tree.folders + tree.Files()); }

private:
    bool Read(kit::NetEndpoint& peer, size_t size)
    {
        uint8_t buffer[256];
        size_t got = 0;
        while (got < size && peer.WaitForData(30s)) {
            const ssize_t n = peer.Receive(buffer, std::min(sizeof buffer, size - got));
            if (n <= 0) return false;
            got += size_t(n);
        }
        return got == size;
    }

    void Run()
    {
        std::unique_ptr<kit::NetEndpoint> peer = m_listener.Accept(30s);
        if (!peer || !Read(*peer, 18)) return;
        hl::TransferCodec::UploadInfo info;
        info.name = "f.bin";
        const hl::Bytes head = hl::TransferCodec::BuildUploadHead(info, uint32_t(m_tree.fileSize));
        hl::Bytes object;
        hl::PutU32(object, uint32_t(head.size() + m_tree.fileSize));
        hl::PutBytes(object, head);
        hl::PutBytes(object, m_data);
        for (int d = 0; d < m_tree.folders; ++d) {
            const hl::Bytes folder = Header(true, {FolderName(d)});
            peer->Send(folder.data(), folder.size());
            if (!Read(*peer, 2)) return;
            for (int f = 0; f < m_tree.filesPerFolder; ++f) {
                const hl::Bytes file = Header(false, {FolderName(d), FileName(f)});
                peer->Send(file.data(), file.size());
                if (!Read(*peer, 2)) return;
                peer->Send(object.data(), object.size());
                if (!Read(*peer, 2)) return;
            }
        }
        // Let the client close first.
        uint8_t rest[64];
        while (peer->WaitForData(30s) && peer->Receive(rest, sizeof rest) > 0) {
        }
    }

    const Tree& m_tree;
    const std::vector<uint8_t> m_data;
    kit::NetListener m_listener;
    std::thread m_thread;
};

class Sink : public kit::MessageTarget {
public:
    bool Deliver(kit::Message message) override
    {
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
        m_cv.wait_for(lock, 600s, [this] { return m_ended; });
        return m_ended ? m_result : hl::TransferResult::Failed;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_ended = false;
    hl::TransferResult m_result = hl::TransferResult::Failed;
};

void Report(benchmark::State& state, const Tree& tree, double seconds, int runs)
{
    state.counters["files/s"] = double(tree.Files()) * runs / seconds;
    state.counters["MiB/s"] = double(tree.Bytes()) / kMiB * runs / seconds;
    state.SetBytesProcessed(int64_t(tree.Bytes()) * state.iterations());
}

void FolderDownload(benchmark::State& state, const Tree& tree)
{
    const fs::path into = BenchDir() / (std::string("kob-bench-job-") + tree.name);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        fs::remove_all(into);
        Peer peer(tree);
        auto sink = std::make_shared<Sink>();
        const kit::Messenger to(sink);
        hl::FolderDownloadJob::Params p;
        p.address = "127.0.0.1";
        p.port = uint16_t(peer.Port() - 1);
        p.ref = kRef;
        p.itemCount = Peer::Items(tree);
        p.size = tree.Bytes();
        p.folder = into;
        hl::FolderDownloadJob job(p, {to, to, to});
        const auto start = std::chrono::steady_clock::now();
        job.Start();
        const hl::TransferResult result = sink->WaitForEnd();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != hl::TransferResult::Done ||
            fs::file_size(into / FolderName(tree.folders - 1) /
                          FileName(tree.filesPerFolder - 1)) != tree.fileSize) {
            state.SkipWithError("the folder did not arrive whole");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    fs::remove_all(into);
    Report(state, tree, total, runs);
}

// The same files from disk to disk, each synced, and nothing else.
bool PlainCopy(const fs::path& from, const fs::path& into, const Tree& tree)
{
    std::vector<uint8_t> buffer(kMiB);
    fs::create_directories(into);
    for (int d = 0; d < tree.folders; ++d) {
        fs::create_directory(into / FolderName(d));
        for (int f = 0; f < tree.filesPerFolder; ++f) {
            const int in = open((from / FolderName(d) / FileName(f)).c_str(), O_RDONLY);
            const int out = open((into / FolderName(d) / FileName(f)).c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC, 0600);
            bool ok = in >= 0 && out >= 0;
            while (ok) {
                const ssize_t n = read(in, buffer.data(), buffer.size());
                if (n <= 0) break;
                ok = WriteAll(out, buffer.data(), size_t(n));
            }
            if (out >= 0) fsync(out);
            if (in >= 0) close(in);
            if (out >= 0) close(out);
            if (!ok) return false;
        }
    }
    return true;
}

void Plain(benchmark::State& state, const Tree& tree)
{
    const fs::path& from = SourceTree(tree);
    const fs::path into = BenchDir() / (std::string("kob-bench-plain-") + tree.name);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        fs::remove_all(into);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = PlainCopy(from, into, tree);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("the copy failed");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    fs::remove_all(into);
    Report(state, tree, total, runs);
}

void BM_FolderDownloadSmallFiles(benchmark::State& state)
{
    FolderDownload(state, kSmall);
}
void BM_PlainCopySmallFiles(benchmark::State& state)
{
    Plain(state, kSmall);
}
void BM_FolderDownloadLargeFiles(benchmark::State& state)
{
    FolderDownload(state, kLarge);
}
void BM_PlainCopyLargeFiles(benchmark::State& state)
{
    Plain(state, kLarge);
}

}  // namespace

BENCHMARK(BM_FolderDownloadSmallFiles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PlainCopySmallFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FolderDownloadLargeFiles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PlainCopyLargeFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
