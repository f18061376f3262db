/*
 * Downloads a folder item by item over one connection. Run sends the request, sets up the local
 * tree and a finisher, and ReceiveItems then reads a header, answers it and takes in what the
 * answer brings. A file goes from ReceiveFile, which picks the answer and opens the partial file,
 * through ReceiveObject, which writes the data fork, to the finisher. Small reads share a
 * read-ahead buffer, so later reads must use up its bytes before they turn to the connection.
 */
#include "transfer/FolderDownloadJob.h"

#include "transfer/DownloadPlan.h"
#include "transfer/TransferCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace hl {

namespace {

constexpr const char* kErrorTitle = "Error";
constexpr const char* kNoItem =
    "The server named a folder item in a form this program cannot read; the download stopped "
    "there. What arrived whole is kept.";
constexpr const char* kUnknownObject =
    "The server sent a file in a form this program cannot read; the download stopped there. "
    "What arrived whole is kept.";

}  // namespace

FolderDownloadJob::FolderDownloadJob(Params params, TransferTargets targets)
    : FolderTransferJob(params, std::move(targets), true, "DownloadThread", params.itemCount,
                        params.size),
      m_download(std::move(params)),
      m_buffer(new uint8_t[kBufferSize]),
      m_ahead(new uint8_t[kAheadSize])
{
}

FolderDownloadJob::~FolderDownloadJob()
{
    // Stopped here and not left to a base destructor: Run and the methods it calls use this
    // class's buffers, which are gone once this destructor has ended.
    StopQuietly();
}

bool FolderDownloadJob::SendBytes(const Bytes& bytes)
{
    return Endpoint().Send(bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// Copies from the read-ahead buffer and refills it whenever it runs dry. With nothing ahead, a
// Take of 2 that receives 50 bytes hands over 2 and leaves 48 for the next call.
TransferJob::Read FolderDownloadJob::Take(uint8_t* into, size_t size)
{
    while (size > 0) {
        if (Ahead() == 0) {
            // The server sends nothing past what this side answered for, so what is read
            // ahead is always this item's.
            const Wait wait = WaitForData();
            if (wait == Wait::Silent) return Read::Silent;
            if (wait == Wait::Cancelled) return Read::Cancelled;
            const ssize_t n = Endpoint().Receive(m_ahead.get(), kAheadSize);
            if (n <= 0) return Cancelled() ? Read::Cancelled : Read::Closed;
            m_aheadAt = 0;
            m_aheadEnd = size_t(n);
        }
        const size_t piece = std::min(size, Ahead());
        std::memcpy(into, m_ahead.get() + m_aheadAt, piece);
        m_aheadAt += piece;
        into += piece;
        size -= piece;
    }
    return Read::Ok;
}

// Drops bytes read ahead first, then reads the rest. ReceiveInto bypasses the read-ahead buffer,
// which is right because that is empty whenever some of `size` is left. m_buffer is overwritten,
// so callers must have parsed what they took into it.
TransferJob::Read FolderDownloadJob::Skip(uint64_t size)
{
    const size_t ahead = size_t(std::min<uint64_t>(size, Ahead()));
    m_aheadAt += ahead;
    size -= ahead;
    while (size > 0) {
        const size_t piece = size_t(std::min<uint64_t>(size, kBufferSize));
        if (Read read = ReceiveInto(m_buffer.get(), piece); read != Read::Ok) return read;
        size -= piece;
    }
    return Read::Ok;
}

TransferResult FolderDownloadJob::EndOfRead(Read read)
{
    return EndOfFolderRead(
        read, "What arrived whole is kept; download the folder again to go on from there.");
}

// The return value tells how the connection fared, `readable` whether the bytes made a header. An
// unreadable header therefore returns Ok, and the caller posts the alert.
TransferJob::Read FolderDownloadJob::ReadItem(FolderTransferCodec::Item* item, bool* readable)
{
    *readable = false;
    uint8_t* buffer = m_buffer.get();
    if (Read read = Take(buffer, 2); read != Read::Ok) return read;
    const size_t size = GetU16(std::span<const uint8_t>(buffer, 2), 0);
    // Tested before the bytes are taken: the size word can say up to 65535, while the limit is 4 +
    // 64 * 258 = 16516. The rest stays unread, since the download ends there.
    if (size > FolderTransferCodec::kMaxHeaderSize) return Read::Ok;
    if (Read read = Take(buffer, size); read != Read::Ok) return read;
    auto parsed = FolderTransferCodec::ParseItem(std::span<const uint8_t>(buffer, size));
    if (!parsed) return Read::Ok;
    *item = std::move(*parsed);
    *readable = true;
    return Read::Ok;
}

TransferResult FolderDownloadJob::Run()
{
    // The request already carries the first "next file", so ReceiveItems starts by reading and not
    // by sending.
    if (TransferResult opened = Open(FolderTransferCodec::BuildDownloadRequest(m_download.ref),
                                     true, "Could not send command to server");
        opened != TransferResult::Done) {
        return opened;
    }
    LocalFolderTree tree(m_download.folder);
    if (!tree.IsOpen()) {
        PostAlert(kErrorTitle, "Could not create localfolder...\n" + m_download.folder.string() +
                                   "\n" + std::strerror(errno));
        return TransferResult::Failed;
    }
    // Built after the tree, so destroyed before it. Both are locals of this method, so the member
    // pointers to them are cleared before it returns.
    FileFinisher finisher(tree);
    m_tree = &tree;
    m_finisher = &finisher;
    PostReset(m_download.folder.filename().string());
    PostStatus("Receiving data...");
    BeginFolder();
    TransferResult result = ReceiveItems();
    // However the items ended, what arrived whole is synced and named before the end is told.
    finisher.Drain();
    m_finisher = nullptr;
    m_tree = nullptr;
    if (const auto failure = finisher.FirstFailure()) {
        PostAlert(kErrorTitle, "Could not write to localfile...\n" +
                                   tree.PathOf(failure->levels).string() + "\n" +
                                   std::strerror(failure->error));
        // A result that already names a failure stays as it is; Done and Cancelled would hide that
        // a file could not be finished.
        if (result == TransferResult::Done || result == TransferResult::Cancelled) {
            result = TransferResult::Broken;
        }
    }
    return result;
}

TransferResult FolderDownloadJob::ReceiveItems()
{
    for (uint32_t index = 0; index < m_download.itemCount; ++index) {
        // A file that could not be synced or named ends the download, as it did in line.
        if (m_finisher->FirstFailure()) return TransferResult::Broken;
        FolderTransferCodec::Item item;
        bool readable = false;
        if (Read read = ReadItem(&item, &readable); read != Read::Ok) return EndOfRead(read);
        if (!readable) {
            PostAlert(kErrorTitle, kNoItem);
            return TransferResult::Failed;
        }
        const std::vector<std::string> levels =
            LocalFolderTree::SafeLevels(item.levels, m_download.encoding);
        SetCurrent(Joined(levels));
        // The same path can come twice, and its first file may still be waiting for its sync and
        // name. Draining keeps LookAt from judging that half-finished state.
        if (m_finisher->Waiting(levels)) m_finisher->Drain();
        Item outcome = Item::Done;
        if (item.folder) {
            // A folder that cannot be made does not end the download: it is counted, and the
            // server still gets its answer, so that it goes on to the next item.
            if (!m_tree->MakeFolder(levels)) outcome = Item::InTheWay;
            if (!SendBytes(FolderTransferCodec::BuildAction(FolderTransferCodec::kNextFile))) {
                return EndOfRead(Read::Closed);
            }
        } else if (TransferResult result = ReceiveFile(levels, &outcome);
                   result != TransferResult::Done) {
            return result;
        }
        if (outcome == Item::InTheWay) ++m_inTheWay;
        ItemDone(outcome != Item::Done);
    }
    if (m_inTheWay > 0) {
        PostAlert("Folder download",
                  std::to_string(m_inTheWay) + " of " + std::to_string(m_download.itemCount) +
                      " items were not written: a folder, a file or a link of that name is in "
                      "the way in\n" +
                      m_download.folder.string(),
                  kit::AlertKind::Info);
    }
    return Cancelled() ? TransferResult::Cancelled : TransferResult::Done;
}

// Chooses the answer by what is on disk, then reads the object if one was asked for. Done means
// that "next file" has been sent, or at least tried after a received file, so the caller must not
// send another.
TransferResult FolderDownloadJob::ReceiveFile(const std::vector<std::string>& levels, Item* outcome)
{
    const LocalFolderTree::Look look = m_tree->LookAt(levels);
    // The resume action takes a 32-bit offset: a partial file of 4294967295 bytes can still be
    // resumed, while one byte more makes the item count as in the way.
    if (look.state == LocalFolderTree::State::Whole ||
        look.state == LocalFolderTree::State::InTheWay || look.held > UINT32_MAX) {
        *outcome = look.state == LocalFolderTree::State::Whole ? Item::Skipped : Item::InTheWay;
        const bool sent =
            SendBytes(FolderTransferCodec::BuildAction(FolderTransferCodec::kNextFile));
        return sent ? TransferResult::Done : EndOfRead(Read::Closed);
    }
    const uint64_t held = look.state == LocalFolderTree::State::Partial ? look.held : 0;
    // Asked for first: the file is made while the server answers. One that cannot be made
    // ends the download before a byte of it is read.
    const bool asked =
        SendBytes(held > 0 ? FolderTransferCodec::BuildResumeAction(uint32_t(held))
                           : FolderTransferCodec::BuildAction(FolderTransferCodec::kSendFile));
    const int fd = m_tree->OpenPartial(levels, held);
    if (fd < 0) {
        PostAlert(kErrorTitle, "Could not create localfile...\n" + m_tree->PathOf(levels).string() +
                                   "\n" + std::strerror(errno));
        return TransferResult::Failed;
    }
    TransferResult result = asked ? TransferResult::Done : EndOfRead(Read::Closed);
    if (asked) {
        uint8_t* buffer = m_buffer.get();
        Read read = Take(buffer, 4);
        if (read != Read::Ok) {
            result = EndOfRead(read);
        } else {
            const uint32_t objectSize = GetU32(std::span<const uint8_t>(buffer, 4), 0);
            Moved(4);
            result = ReceiveObject(fd, objectSize, held, m_tree->PathOf(levels));
        }
    }
    if (result != TransferResult::Done) {
        // The partial file is kept for a resume; synced, so that it holds what it says.
        fsync(fd);
        close(fd);
        return result;
    }
    // A server may end the connection after the last file instead of reading this: nothing is
    // lost then, and a connection that broke earlier shows at the next header. The next file is
    // asked for before this one is handed on, which may wait for room.
    SendBytes(FolderTransferCodec::BuildAction(FolderTransferCodec::kNextFile));
    // The finisher takes over the open descriptor, so it is not closed on this path.
    m_finisher->Hand(fd, levels);
    return TransferResult::Done;
}

// Reads the object in its fixed order: start, information fork, data fork header, data, leftovers.
// On Done the whole object has been consumed, so the next Take begins at the following item's
// header.
TransferResult FolderDownloadJob::ReceiveObject(int fd, uint64_t objectSize, uint64_t held,
                                                const std::filesystem::path& shown)
{
    uint8_t* buffer = m_buffer.get();
    const size_t startSize = TransferCodec::kObjectStartSize;
    const size_t forkHeader = TransferCodec::kForkHeaderSize;
    if (objectSize < startSize + forkHeader) {
        PostAlert(kErrorTitle, kUnknownObject);
        return TransferResult::Failed;
    }
    if (Read read = Take(buffer, startSize); read != Read::Ok) return EndOfRead(read);
    const TransferCodec::ObjectStart start =
        TransferCodec::ParseObjectStart(std::span<const uint8_t>(buffer, startSize));
    const uint64_t infoLength = start.first.length;
    // The announced information fork must leave room for the data fork's header within the object,
    // or the skip below would run into bytes that belong to the next item.
    if (start.magic != TransferCodec::kObjectMagic ||
        start.first.type != TransferCodec::kInfoFork ||
        startSize + infoLength + forkHeader > objectSize) {
        PostAlert(kErrorTitle, kUnknownObject);
        return TransferResult::Failed;
    }
    Read read = Skip(infoLength);
    if (read == Read::Ok) read = Take(buffer, forkHeader);
    if (read != Read::Ok) return EndOfRead(read);
    const TransferCodec::ForkHeader data =
        TransferCodec::ParseForkHeader(std::span<const uint8_t>(buffer, forkHeader));
    uint64_t consumed = startSize + infoLength + forkHeader;
    Moved(consumed);
    if (data.type != TransferCodec::kDataFork) {
        PostAlert(kErrorTitle, kUnknownObject);
        return TransferResult::Failed;
    }
    DownloadPlan::Facts facts;
    facts.forkLength = data.length;
    facts.held = held;
    facts.consumed = consumed;
    facts.transferSize = objectSize;
    facts.folderItem = true;
    const DownloadPlan plan = DownloadPlan::For(facts);
    // The whole file sent again (a server that counted only the rest): written over the
    // partial copy from its start.
    if (plan.fromStart && lseek(fd, 0, SEEK_SET) != 0) {
        PostAlert(kErrorTitle, "Could not write to localfile...\n" + shown.string() + "\n" +
                                   std::strerror(errno));
        return TransferResult::Broken;
    }
    uint64_t remaining = plan.toRead;
    while (remaining > 0) {
        // What arrives is written at once: a cancel or a break keeps it for the resume.
        const uint8_t* from = m_ahead.get() + m_aheadAt;
        size_t piece = size_t(std::min<uint64_t>(remaining, Ahead()));
        // The bytes stay readable in m_ahead after the index moves on, since this loop receives
        // into m_buffer. With 100000 remaining and 3000 ahead, the first pass writes 3000 without
        // a read and the second asks for at most 97000.
        m_aheadAt += piece;
        if (piece == 0) {
            const Wait wait = WaitForData();
            if (wait != Wait::Ready) {
                return EndOfRead(wait == Wait::Silent ? Read::Silent : Read::Cancelled);
            }
            const ssize_t n =
                Endpoint().Receive(buffer, size_t(std::min<uint64_t>(remaining, kBufferSize)));
            if (n <= 0) return EndOfRead(Cancelled() ? Read::Cancelled : Read::Closed);
            from = buffer;
            piece = size_t(n);
        }
        if (const int error = WriteAll(fd, from, piece); error != 0) {
            PostAlert(kErrorTitle, "Could not write to localfile...\n" + shown.string() + "\n" +
                                       std::strerror(error) +
                                       "\nWhat arrived whole before it is kept.");
            return TransferResult::Broken;
        }
        remaining -= piece;
        // The files' data, not the headers around it, is what the transfer says it moved.
        m_dataReceived += piece;
        SetMoved(m_dataReceived);
        Moved(piece);
    }
    consumed += plan.toRead;
    // Writing over a longer partial file would leave its tail: 300 new bytes over 500 old ones
    // would keep 200 that do not belong to the file.
    if (plan.fromStart && ftruncate(fd, off_t(plan.fullSize)) != 0) {
        PostAlert(kErrorTitle, "Could not write to localfile...\n" + shown.string() + "\n" +
                                   std::strerror(errno));
        return TransferResult::Broken;
    }
    // The forks after the data (a resource fork) are not kept. A server that sent the whole
    // file again counted it as the rest: its object is that much longer than it said.
    const uint64_t objectEnd = objectSize + (plan.fromStart ? held : 0);
    // Say the headers take 200 bytes, 400 are held and the file has 1000: the object announces 800
    // and ends at 1200, and 200 + 1000 consumed leaves 0. The comparison keeps the unsigned
    // difference from wrapping.
    const uint64_t after = objectEnd > consumed ? objectEnd - consumed : 0;
    if (Read rest = Skip(after); rest != Read::Ok) return EndOfRead(rest);
    Moved(after);
    return TransferResult::Done;
}

}  // namespace hl
