// The file commands and transfers on the real servers: listings and their errors, downloads
// and uploads whole, cut off by the relay and resumed, and folders.

#include "InteropFixture.h"
#include "InteropRelay.h"

#include <filesystem>
#include <string>

namespace kobtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Cut = InteropRelay::Cut;

// Sizes the servers' shared files have.
constexpr size_t kReadmeSize = 62;
constexpr size_t kBigSize = 5242880;

class InteropFiles : public InteropTest {};

TEST_P(InteropFiles, ListStatAndTheirErrors)
{
    const auto top = Cli({"ls"});
    ASSERT_EQ(top.status, 0) << top.err;
    for (const char* name : {"readme.txt", "random-5mb.bin", "Subfolder/", "Uploads/"})
        EXPECT_NE(top.out.find(name), std::string::npos) << top.out;
    EXPECT_NE(top.out.find(std::to_string(kBigSize)), std::string::npos) << top.out;
    const auto stat = Cli({"stat", "readme.txt"});
    ASSERT_EQ(stat.status, 0) << stat.err;
    EXPECT_NE(stat.out.find("Size: 62\n"), std::string::npos) << stat.out;
    EXPECT_NE(stat.out.find("\nModified: "), std::string::npos) << stat.out;

    // Errors exit non-zero with the server's text, and the same again on a second try.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (peer.mobius) {
            // mobius lists a missing folder as empty, and answers a missing file's info with
            // a guess from its name: both are successes there.
            const auto missing = Cli({"ls", "no-such-folder"});
            EXPECT_EQ(missing.status, 0) << missing.err;
            EXPECT_EQ(missing.out, "");
        } else {
            EXPECT_TRUE(FailsWith(Cli({"ls", "no-such-folder"}),
                                  "The specified directory does not exist."));
            EXPECT_TRUE(FailsWith(Cli({"stat", "no-such-file"}), "No such file or directory."));
        }
        EXPECT_TRUE(FailsWith(Cli({"rm", "readme.txt"}),
                              peer.mobius ? "You are not allowed to delete files."
                                          : "You are not allowed to delete files."));
    }
}

TEST_P(InteropFiles, MkdirMoveAndDeleteAsAdministrator)
{
    const std::string folder = Unique("dir");
    ASSERT_EQ(Admin({"mkdir", "Uploads/" + folder}).status, 0);
    EXPECT_TRUE(fs::is_directory(peer.files / "Uploads" / folder));
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(FailsWith(Admin({"mkdir", "Uploads/" + folder}),
                              peer.mobius ? "there is already a file or folder with that name"
                                          : "Specified directory already exists."));
    }
    ASSERT_EQ(Admin({"mv", "Uploads/" + folder, "Subfolder"}).status, 0);
    EXPECT_TRUE(fs::is_directory(peer.files / "Subfolder" / folder));
    EXPECT_FALSE(fs::exists(peer.files / "Uploads" / folder));
    ASSERT_EQ(Admin({"rm", "Subfolder/" + folder}).status, 0);
    EXPECT_FALSE(fs::exists(peer.files / "Subfolder" / folder));
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(FailsWith(Admin({"rm", "Subfolder/" + folder}),
                              peer.mobius ? "because it does not exist or cannot be found"
                                          : "Specified file or directory does not exist."));
        // mobius leaves a move of a missing item unanswered.
        const auto moved =
            Admin({"mv", "Uploads/" + folder, "Subfolder"}, Run().With({"--timeout", "3"}));
        EXPECT_TRUE(
            FailsWith(moved, peer.mobius ? "does not answer" : "Invalid file or directory."))
            << moved.err;
    }
}

TEST_P(InteropFiles, DownloadWholeThenCutOffAndResumedByteForByte)
{
    const std::string server = ReadWhole(peer.files / "random-5mb.bin");
    ASSERT_EQ(server.size(), kBigSize);
    const fs::path into = Local() / "in";

    const auto small = Cli({"get", "readme.txt", into.string()});
    ASSERT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(ReadWhole(into / "readme.txt"), ReadWhole(peer.files / "readme.txt"));
    EXPECT_EQ(ReadWhole(into / "readme.txt").size(), kReadmeSize);

    // Cut after a megabyte and some, through the relay; the partial file stays, under its
    // partial name only.
    InteropRelay relay(peer.host, peer.port);
    ASSERT_TRUE(relay.Start());
    relay.CutNextTransfer(Cut::ToClientAfter, 1000000 + 333);
    const auto cut = Cli({"get", "random-5mb.bin", into.string()}, Run().At(relay.Address()));
    EXPECT_NE(cut.status, 0) << cut.out;
    EXPECT_EQ(relay.Cuts(), 1);
    EXPECT_FALSE(fs::exists(into / "random-5mb.bin")) << "not whole, so not under its name";
    const std::string partial = ReadWhole(into / "random-5mb.bin.hpf");
    ASSERT_GT(partial.size(), 0u);
    ASSERT_LT(partial.size(), kBigSize);
    EXPECT_EQ(partial, server.substr(0, partial.size()));

    // phxd counts fork, 207 and 108 as what is still to come; mobius names the whole file in
    // the fork. Either way the file ends whole, and is reported so.
    const auto resumed = Cli({"get", "random-5mb.bin", into.string()});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("Downloaded "), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find(std::to_string(kBigSize - partial.size()) + " bytes"),
              std::string::npos)
        << resumed.out;
    EXPECT_TRUE(ReadWhole(into / "random-5mb.bin") == server) << "the file is not the server's";
    EXPECT_FALSE(fs::exists(into / "random-5mb.bin.hpf"));

    // Once more: nothing is left to fetch, and it says so.
    const auto again = Cli({"get", "random-5mb.bin", into.string()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("already complete"), std::string::npos) << again.out;
    EXPECT_TRUE(ReadWhole(into / "random-5mb.bin") == server);
}

TEST_P(InteropFiles, CatPrintsTheReadmeAndRefusesAPictureAndBinaryData)
{
    // Both servers honour the preview option: the bare data fork, nothing written anywhere.
    const auto text = Cli({"cat", "readme.txt"});
    ASSERT_EQ(text.status, 0) << text.err;
    std::string served = ReadWhole(peer.files / "readme.txt");
    // Its CR LF line ends are printed as line feeds.
    std::erase(served, '\r');
    EXPECT_EQ(text.out, served);
    EXPECT_FALSE(fs::exists(Local() / "readme.txt"));

    const std::string picture = Unique("picture") + ".png";
    WriteWhole(peer.files / picture, std::string("\x89PNG\r\n\x1A\n", 8) + Pattern(2000, 7));
    const auto refused = Cli({"cat", picture});
    fs::remove(peer.files / picture);
    EXPECT_EQ(refused.status, 10) << refused.err;
    EXPECT_NE(refused.err.find("is not text (a PNG picture)"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");

    const auto binary = Cli({"cat", "random-5mb.bin"});
    EXPECT_EQ(binary.status, 10) << binary.err;
    EXPECT_NE(binary.err.find("is not text (binary data)"), std::string::npos) << binary.err;
}

TEST_P(InteropFiles, ALocalCopyLongerThanTheServersFileIsNoSuccess)
{
    // A partial file that cannot be the server's (longer than it) is never reported done.
    const fs::path into = Local() / "in";
    WriteWhole(into / "readme.txt", std::string(kReadmeSize + 10, 'z'));
    const auto got = Cli({"get", "readme.txt", into.string()});
    EXPECT_NE(got.status, 0) << got.out;
}

TEST_P(InteropFiles, UploadWholeThenCutOffAndResumed)
{
    const std::string name = Unique("up.bin");
    const std::string data = Pattern(3 * 1024 * 1024 + 17, 7);
    WriteWhole(Local() / name, data);
    // A guest may upload only into a drop box on phxd: the administrator uploads there.
    const auto whole = Admin({"put", (Local() / name).string(), "Uploads"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_NE(whole.out.find("Uploaded "), std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return ReadWhole(peer.files / "Uploads" / name) == data; }, 10s));

    const std::string cutName = Unique("cut.bin");
    WriteWhole(Local() / cutName, data);
    InteropRelay relay(peer.host, peer.port);
    ASSERT_TRUE(relay.Start());
    relay.CutNextTransfer(Cut::ToServerAfter, 1500000);
    const auto cut =
        Admin({"put", (Local() / cutName).string(), "Uploads"}, Run().At(relay.Address()));
    EXPECT_NE(cut.status, 0) << cut.out;
    EXPECT_EQ(cut.out.find("Uploaded "), std::string::npos) << cut.out;
    EXPECT_EQ(relay.Cuts(), 1);

    const auto resumed =
        Admin({"put", (Local() / cutName).string(), "Uploads"}, Run().With({"--resume"}));
    // Neither server resumes an upload: both keep what they got of a broken one under the
    // file's name (mobius renames its partial file, phxd writes in place) and refuse another
    // upload of that name, resume or not (phxd refuses before its own resume code is reached).
    EXPECT_TRUE(
        FailsWith(resumed, peer.mobius ? "there is already a file named" : "File already exists."));
    const std::string kept = ReadWhole(peer.files / "Uploads" / cutName);
    EXPECT_LT(kept.size(), data.size());
    EXPECT_EQ(kept, data.substr(0, kept.size()));
}

TEST_P(InteropFiles, AnUploadMetByAResetAtItsEndIsNotDone)
{
    const std::string name = Unique("reset.bin");
    WriteWhole(Local() / name, Pattern(200000, 3));
    InteropRelay relay(peer.host, peer.port);
    ASSERT_TRUE(relay.Start());
    relay.CutNextTransfer(Cut::ResetOnHalfClose);
    const auto put =
        Admin({"put", (Local() / name).string(), "Uploads"}, Run().At(relay.Address()));
    EXPECT_TRUE(FailsWith(put, "may hold only part"));
    EXPECT_EQ(put.out.find("Uploaded "), std::string::npos) << put.out;
}

TEST_P(InteropFiles, AFolderAskedForAsAFileIsRefusedBeforeAnythingIsWritten)
{
    const fs::path into = Local() / "in";
    EXPECT_TRUE(FailsWith(Cli({"get", "Subfolder", into.string()}), "is a folder"));
    EXPECT_FALSE(fs::exists(into / "Subfolder"));
}

TEST_P(InteropFiles, FolderTransfers)
{
    const fs::path into = Local() / "in";
    if (!peer.mobius) {
        // phxd has no folder transfers and leaves the request unanswered.
        const auto got =
            Cli({"get", "-r", "Subfolder", into.string()}, Run().With({"--timeout", "3"}));
        EXPECT_TRUE(FailsWith(got, "does not answer folder transfers"));
        EXPECT_FALSE(fs::exists(into / "Subfolder" / "nested.txt"));
        return;
    }
    const auto got = Cli({"get", "-r", "Subfolder", into.string()});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(ReadWhole(into / "Subfolder" / "nested.txt"),
              ReadWhole(peer.files / "Subfolder" / "nested.txt"));
    // The files' data, not the transfer's headers, and the last progress line is the end.
    const size_t nested = fs::file_size(peer.files / "Subfolder" / "nested.txt");
    EXPECT_NE(got.out.find(": " + std::to_string(nested) + " bytes"), std::string::npos) << got.out;

    const std::string folder = Unique("tree");
    WriteWhole(Local() / folder / "a.txt", "first file\n");
    WriteWhole(Local() / folder / "deeper" / "b.bin", Pattern(70000, 11));
    const auto put = Admin({"put", "-r", (Local() / folder).string(), "Uploads"});
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_TRUE(WaitFor(
        [&] {
            return ReadWhole(peer.files / "Uploads" / folder / "deeper" / "b.bin") ==
                   Pattern(70000, 11);
        },
        10s));
    EXPECT_EQ(ReadWhole(peer.files / "Uploads" / folder / "a.txt"), "first file\n");
}

TEST_P(InteropFiles, AFolderDownloadResumesAPartialItemAndGoesOn)
{
    if (!peer.mobius) GTEST_SKIP() << "phxd has no folder transfers";
    // mobius counts only the rest of a resumed item but sends it whole from its first byte.
    const std::string folder = Unique("resume");
    const std::string big = Pattern(2 * 1024 * 1024 + 5, 21);
    WriteWhole(peer.files / folder / "a.bin", big);
    WriteWhole(peer.files / folder / "b.txt", "after the partial one\n");
    WriteWhole(peer.files / folder / "c.txt", "and the last\n");
    const fs::path into = Local() / "in";
    WriteWhole(into / folder / "a.bin.hpf", big.substr(0, 700001));

    const auto got = Cli({"get", "-r", folder, into.string()});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_TRUE(ReadWhole(into / folder / "a.bin") == big) << "the resumed item is not whole";
    EXPECT_EQ(ReadWhole(into / folder / "b.txt"), "after the partial one\n");
    EXPECT_EQ(ReadWhole(into / folder / "c.txt"), "and the last\n");
    EXPECT_FALSE(fs::exists(into / folder / "a.bin.hpf"));

    // Cut in the middle of the big item by the relay, then again to the end.
    const fs::path second = Local() / "second";
    InteropRelay relay(peer.host, peer.port);
    ASSERT_TRUE(relay.Start());
    relay.CutNextTransfer(Cut::ToClientAfter, 900000);
    EXPECT_NE(Cli({"get", "-r", folder, second.string()}, Run().At(relay.Address())).status, 0);
    const auto resumed = Cli({"get", "-r", folder, second.string()});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_TRUE(ReadWhole(second / folder / "a.bin") == big);
    EXPECT_EQ(ReadWhole(second / folder / "c.txt"), "and the last\n");
    std::error_code ignored;
    fs::remove_all(peer.files / folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(Servers, InteropFiles, ::testing::Values("mobius", "phxd", "phxd_tls"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kobtest
