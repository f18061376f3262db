// File requests byte for byte, their progress rows, listings in both layouts, the file
// information text, and the transfer grants with their queue positions.

#include "RequestTable.h"

#include "store/TextUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Builder = kobtest::WireBuilder;
using testing_support::BodyOf;
using testing_support::WirePathOf;

// A plain folder entry: type, creator, size, unused, name length, name.
hl::Bytes PlainEntry(std::string_view type, std::string_view creator, uint32_t size,
                     std::string_view name, uint32_t claimedLength)
{
    hl::Bytes e = Ascii(type);
    hl::PutBytes(e, creator);
    hl::PutU32(e, size);
    hl::PutU32(e, 0);
    hl::PutU32(e, claimedLength);
    hl::PutBytes(e, name);
    return e;
}

hl::Bytes ExtendedEntry(std::string_view type, uint32_t size, uint32_t modified,
                        std::string_view name)
{
    hl::Bytes e = Ascii(type);
    hl::PutBytes(e, std::string_view("KOBA"));
    hl::PutU32(e, size);
    hl::PutU32(e, 0);
    hl::PutU32(e, modified);
    hl::PutU32(e, uint32_t(name.size()));
    hl::PutBytes(e, name);
    return e;
}

hl::Bytes FileDate(uint16_t year, uint32_t seconds)
{
    hl::Bytes d;
    hl::PutU16(d, year);
    hl::PutU16(d, 0);
    hl::PutU32(d, seconds);
    return d;
}

TEST_F(EngineTest, FileCommandsBecomeTheirExactRequests)
{
    const std::string local = testing::TempDir() + "kob-engine-upload-a.txt";
    std::ofstream(local, std::ios::binary) << std::string(1000, 'x');
    const hl::Bytes resume1000 =
        Cat({Ascii("RFLT"), Hex("0001"), hl::Bytes(34, 0), Hex("0002"), Ascii("DATA"),
             Hex("000003E8"), hl::Bytes(8, 0), Ascii("MACR"), Hex("00000000"), hl::Bytes(8, 0)});
    LogIn();
    ExpectRequests(
        h, *client,
        {
            {"root listing, no field",
             kit::Message::Of(H_FILE_LIST_REQUEST, hl::FileListRequest{WirePathOf("\\"), 0}),
             Hex("000000C8 00000000 00000000 00000002 00000002 0000")},
            {"make folder a\\b\\New: the name, then the folders above it",
             kit::Message::Of(H_MAKE_FOLDER, hl::NewFolder{WirePathOf("a\\b"), "New"}),
             Hex("000000CD 00000000 00000000 00000017 00000017 0002 00C9 0003 4E6577"
                 "00CA 000A 0002 0000 01 61 0000 01 62")},
            {"make folder under a path that ends in a backslash",
             kit::Message::Of(H_MAKE_FOLDER, hl::NewFolder{WirePathOf("a\\b\\"), "c"}),
             Hex("000000CD 00000000 00000000 00000015 00000015 0002 00C9 0001 63"
                 "00CA 000A 0002 0000 01 61 0000 01 62")},
            {"make folder a\\x",
             kit::Message::Of(H_MAKE_FOLDER, hl::NewFolder{WirePathOf("a"), "x"}),
             Hex("000000CD 00000000 00000000 00000011 00000011 0002 00C9 0001 78"
                 "00CA 0006 0001 0000 01 61")},
            {"make folder at the top", kit::Message::Of(H_MAKE_FOLDER, hl::NewFolder{{}, "x"}),
             Hex("000000CD 00000000 00000000 00000007 00000007 0001 00C9 0001 78")},
            {"delete", kit::Message::Of(H_DELETE_FILE, hl::FileDelete{WirePathOf("x")}),
             Hex("000000CC 00000000 00000000 00000007 00000007 0001 00C9 0001 78")},
            {"delete with an empty path", kit::Message::Of(H_DELETE_FILE, hl::FileDelete{}), {}},
            {"file information",
             kit::Message::Of(H_FILE_INFO_REQUEST,
                              hl::FileInfoRequest{WirePathOf("pub\\file.zip")}),
             Hex("000000CE 00000000 00000000 0000001A 0000001A 0002 00C9 0008 66696C652E7A6970"
                 "00CA 0008 0001 0000 03 707562")},
            {"file information of the root",
             kit::Message::Of(H_FILE_INFO_REQUEST, hl::FileInfoRequest{WirePathOf("\\")}),
             {}},
            {"move without a source folder: 201 and 212 only",
             kit::Message::Of(H_MOVE_FILE, hl::FileMove{WirePathOf("f"), WirePathOf("Up")}),
             Hex("000000D0 00000000 00000000 00000012 00000012 0002 00C9 0001 66"
                 "00D4 0007 0001 0000 02 5570")},
            {"move from a folder",
             kit::Message::Of(H_MOVE_FILE, hl::FileMove{WirePathOf("Up\\f"), {}}),
             Hex("000000D0 00000000 00000000 00000018 00000018 0003 00C9 0001 66"
                 "00CA 0007 0001 0000 02 5570 00D4 0002 0000")},
            {"move of nothing is dropped",
             kit::Message::Of(H_MOVE_FILE, hl::FileMove{{}, WirePathOf("Up")}),
             {}},
            {"a command without its body is dropped", kit::Message(H_MOVE_FILE), {}},
            {"download pub\\file.zip from byte 1000",
             kit::Message::Of(MSG_FILE_GET, hl::FileGet{WirePathOf("pub\\file.zip"),
                                                        "/tmp/dl/file.zip", 1000, false}),
             Cat({Hex("000000CA 00000000 00000000 00000068 00000068 0003"
                      "00C9 0008 66696C652E7A6970 00CA 0008 0001 0000 03 707562 00CB 004A"),
                  resume1000})},
            // 108 is the whole object: 24 + 16 + 74 + 5 ("a.txt") + 16 + 1000 = 1135; 204 goes
            // only with a resume.
            {"upload with resume 1",
             kit::Message::Of(MSG_FILE_PUT, hl::FilePut{WirePathOf("Up\\a.txt"), local, 1}),
             Hex("000000CB 00000000 00000000 00000022 00000022 0004 00C9 0005 612E747874"
                 "00CA 0007 0001 0000 02 5570 006C 0002 046F 00CC 0002 0001")},
            {"upload with resume 2 asks for no resume",
             kit::Message::Of(MSG_FILE_PUT, hl::FilePut{WirePathOf("Up\\a.txt"), local, 2}),
             Hex("000000CB 00000000 00000000 0000001C 0000001C 0003 00C9 0005 612E747874"
                 "00CA 0007 0001 0000 02 5570 006C 0002 046F")},
            {"upload of a file that is not there counts no data",
             kit::Message::Of(MSG_FILE_PUT,
                              hl::FilePut{WirePathOf("a.txt"), "/nonexistent/kob/a.txt", 0}),
             Hex("000000CB 00000000 00000000 00000011 00000011 0002 00C9 0005 612E747874"
                 "006C 0002 0087")},
        });
}

TEST_F(EngineTest, FileRequestsShowTheirProgressRows)
{
    struct Case {
        const char* name;
        kit::Message command;
        std::string label;
        std::vector<int32_t> updates;
        bool removedAtOnce;  // requests nobody waits for lose their row once written
    };
    const auto info = [](const char* path) {
        return kit::Message::Of(H_FILE_INFO_REQUEST, hl::FileInfoRequest{WirePathOf(path)});
    };
    const auto move = [](const char* from) {
        return kit::Message::Of(
            H_MOVE_FILE, hl::FileMove{hl::Child(WirePathOf(from), {"f", {}}), WirePathOf("Up")});
    };
    const auto get = [](const char* path) {
        return kit::Message::Of(MSG_FILE_GET, hl::FileGet{WirePathOf(path), "/tmp/x", 0, false});
    };
    const auto put = [](const char* path) {
        return kit::Message::Of(MSG_FILE_PUT, hl::FilePut{WirePathOf(path), "/tmp/x", 0});
    };
    const Case cases[] = {
        {"info, one level", info("x"), "Getting file information ...", {3, 5, 7}, false},
        {"info, with parent", info("a\\x"), "Getting file information ...", {3, 5, 7, 9}, false},
        {"move from a folder", move("a"), "Moving files...", {4, 5, 6, 7, 8}, true},
        {"move from the top", move(""), "Moving files...", {5, 6, 7, 9}, true},
        {"download, with parent", get("a\\x"), "Downloading file ...", {2, 3, 5, 6, 8}, false},
        {"download, one level", get("x"), "Downloading file ...", {2, 4, 6, 8}, false},
        {"upload, with parent", put("a\\x"), "Uploading file ...", {2, 4, 6, 7, 9}, false},
        {"upload, one level", put("x"), "Uploading file ...", {2, 5, 7, 9}, false},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Post(c.command));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        const size_t expected = 1 + c.updates.size() + (c.removedAtOnce ? 1 : 0);
        auto row = TaskMessages(h.Tasks(), request->Id(), expected);
        ASSERT_EQ(row.size(), expected);
        EXPECT_EQ(row[0].what, MSG_TASK_ADD);
        EXPECT_EQ(BodyOf<hl::TaskAdd>(row[0]).label, c.label);
        EXPECT_EQ(BodyOf<hl::TaskAdd>(row[0]).type, 1);
        for (size_t i = 0; i < c.updates.size(); ++i) {
            EXPECT_EQ(row[1 + i].what, MSG_TASK_UPDATE);
            EXPECT_EQ(BodyOf<hl::TaskUpdate>(row[1 + i]).value, c.updates[i]);
        }
        if (c.removedAtOnce) {
            EXPECT_EQ(row.back().what, MSG_TASK_REMOVE);
            continue;
        }
        // The others lose their row with the reply, whatever it said.
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id())));
        row = TaskMessages(h.Tasks(), request->Id(), expected + 1);
        ASSERT_EQ(row.size(), expected + 1);
        EXPECT_EQ(row.back().what, MSG_TASK_REMOVE);
    }
    Sentinel();  // the last reply's handling has ended
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, ListingsInThePlainAndTheExtendedLayout)
{
    struct Case {
        const char* name;
        bool extended;
        hl::Bytes entry;
        std::string type, creator, name_;
        uint32_t size;
        uint32_t modified;  // only in the extended layout
    };
    const Case cases[] = {
        {"plain file", false, PlainEntry("TEXT", "ttxt", 1234, "read me", 7), "TEXT", "ttxt",
         "read me", 1234, 0},
        {"plain, a code with a zero byte", false,
         PlainEntry(std::string_view("ab\0\0", 4), "ttxt", 0, "x", 1), "ab", "ttxt", "x", 0, 0},
        {"plain, a name that claims more than its field", false,
         PlainEntry("BINA", "????", 5, "short", 300), "BINA", "????", "short", 5, 0},
        {"extended folder", true, ExtendedEntry("fldr", 3, 1700000000, "Music"), "fldr", "KOBA",
         "Music", 3, 1700000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHotlineConnection::LoginScript script;
        script.kobaltrineMode = c.extended;
        LogIn(script);
        Sentinel();  // the mode answer has been read
        ASSERT_EQ(h.Engine().IsKobaltrineMode(), c.extended);

        ASSERT_TRUE(h.Post(
            kit::Message::Of(H_FILE_LIST_REQUEST, hl::FileListRequest{WirePathOf("Uploads"), 4})));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        // A second entry too short for its layout's fixed part is left out.
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id())
                                     .AddBytes(hl::FIELD_FOLDER_ENTRY, c.entry)
                                     .AddBytes(hl::FIELD_FOLDER_ENTRY, Hex("666C6472 0000"))));
        auto posted = h.App().Next(H_FILE_LIST_RECEIVED);
        ASSERT_TRUE(posted);
        const auto listing = BodyOf<hl::FileList>(*posted);
        EXPECT_EQ(listing.index, 4);
        EXPECT_EQ(listing.dated, c.extended);
        ASSERT_EQ(listing.entries.size(), 1u);
        const hl::FileEntry& entry = listing.entries[0];
        EXPECT_EQ(entry.type, c.type);
        EXPECT_EQ(entry.creator, c.creator);
        EXPECT_EQ(entry.name, (hl::WireName{c.name_, c.name_}));
        EXPECT_EQ(entry.size, c.size);
        EXPECT_EQ(entry.modified, c.modified);
    }

    // The keep-alive's listing (index 0) is shown nowhere.
    ASSERT_TRUE(h.Post(kit::Message::Of(H_FILE_LIST_REQUEST, hl::FileListRequest{})));
    auto keepAlive = client->ReadTransaction();
    ASSERT_TRUE(keepAlive);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(keepAlive->Id())
                                 .AddBytes(hl::FIELD_FOLDER_ENTRY, cases[0].entry)));
    Sentinel();
    EXPECT_EQ(h.App().Count(H_FILE_LIST_RECEIVED), std::size(cases));
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, FileInformationTextWithItsDates)
{
    const ScopedTimeZone utc("UTC0");
    struct Case {
        const char* name;
        Builder reply;  // id filled in below
        std::string text;
    };
    const auto reply = [] { return FakeHotlineConnection::Reply(0); };
    std::vector<Case> cases;
    cases.push_back({"every field; 1904 and 2000 with no nine-hour shift",
                     reply()
                         .AddText(hl::FIELD_FILE_NAME, "file.zip")
                         .AddText(hl::FIELD_FILE_TYPE, "ZIP ")
                         .AddText(hl::FIELD_FILE_CREATOR, "SITx")
                         .AddInt16(hl::FIELD_FILE_SIZE, 0x1234)
                         .AddBytes(hl::FIELD_CREATE_DATE, FileDate(1904, 2082844800))
                         .AddBytes(hl::FIELD_MODIFY_DATE, FileDate(1904, 2082844800))
                         .AddText(hl::FIELD_FILE_COMMENT, "A comment")
                         .AddBytes(hl::FIELD_FILE_INFO_EXTRA, Hex("0001")),
                     "File name: file.zip\nFile type: ZIP \nCreator: SITx\nSize: 4660\n"
                     "Created: Thu Jan  1 00:00:00 1970\nModified: Thu Jan  1 00:00:00 1970\n"
                     "Comment:\nA comment\n"});
    cases.push_back({"other base years; a size above 2^31 stays unsigned",
                     reply()
                         .AddInt32(hl::FIELD_FILE_SIZE, 3000000000u)
                         .AddBytes(hl::FIELD_CREATE_DATE, FileDate(2000, 0))
                         .AddBytes(hl::FIELD_MODIFY_DATE, FileDate(2024, 86400 * 60 + 5)),
                     "File name: \nFile type: \nCreator: \nSize: 3000000000\n"
                     "Created: Sat Jan  1 00:00:00 2000\nModified: Fri Mar  1 00:00:05 2024\n"
                     "Comment:\n\n"});
    cases.push_back({"a folder's zero creator shows as nothing; codes end at a zero; 8 bytes",
                     reply()
                         .AddText(hl::FIELD_FILE_NAME, "Music")
                         .AddText(hl::FIELD_FILE_TYPE, std::string("fl\0r", 4))
                         .AddText(hl::FIELD_FILE_CREATOR, std::string(4, '\0'))
                         .AddInt64(hl::FIELD_FILE_SIZE, 0x100000000),
                     "File name: Music\nFile type: fl\nCreator: \nSize: 4294967296\n"
                     "Created: \nModified: \nComment:\n\n"});
    cases.push_back({"no creation date: the labels share a line",
                     reply()
                         .AddText(hl::FIELD_FILE_NAME, "a")
                         .AddBytes(hl::FIELD_MODIFY_DATE, FileDate(1970, 5)),
                     "File name: a\nFile type: \nCreator: \nSize: 0\n"
                     "Created: \nModified: Thu Jan  1 00:00:05 1970\nComment:\n\n"});
    cases.push_back({"year 0 and a short date field give no date",
                     reply()
                         .AddBytes(hl::FIELD_CREATE_DATE, FileDate(0, 5))
                         .AddBytes(hl::FIELD_MODIFY_DATE, Hex("07D0 0000 0000")),
                     "File name: \nFile type: \nCreator: \nSize: 0\n"
                     "Created: \nModified: \nComment:\n\n"});

    LogIn();
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Post(kit::Message::Of(H_FILE_INFO_REQUEST,
                                            hl::FileInfoRequest{WirePathOf("pub\\file.zip")})));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        auto bytes = c.reply.Build();
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(client->Send(WithId(*bytes, request->Id())));
        auto info = h.App().Next(MSG_FILE_INFO_RECEIVED);
        ASSERT_TRUE(info);
        EXPECT_EQ(BodyOf<hl::FileInfo>(*info).title, "File information");
        EXPECT_EQ(BodyOf<hl::FileInfo>(*info).text, c.text);
    }

    // Local time, and the whole text in UTF-8 from the wire encoding.
    const ScopedTimeZone newYork("EST5");
    h.Prefs().SetData("encoding", TextUtils::EncodingValueForLabel("Shift-JIS"));
    ASSERT_TRUE(
        h.Post(kit::Message::Of(H_FILE_INFO_REQUEST, hl::FileInfoRequest{WirePathOf("x")})));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id())
                                 .AddBytes(hl::FIELD_FILE_NAME, Hex("93FA 967B"))
                                 .AddBytes(hl::FIELD_CREATE_DATE, FileDate(1970, 0))));
    auto info = h.App().Next(MSG_FILE_INFO_RECEIVED);
    ASSERT_TRUE(info);
    EXPECT_EQ(BodyOf<hl::FileInfo>(*info).text,
              "File name: \xE6\x97\xA5\xE6\x9C\xAC\nFile type: \nCreator: \nSize: 0\n"
              "Created: Wed Dec 31 19:00:00 1969\nModified: \nComment:\n\n");
}

TEST_F(EngineTest, TransferGrantsCarryWhatTheJobsNeed)
{
    LogIn();
    ASSERT_TRUE(h.Post(kit::Message::Of(
        MSG_FILE_GET, hl::FileGet{WirePathOf("pub\\file.zip"), "/tmp/dl/file.zip", 1000, false})));
    auto get = client->ReadTransaction();
    ASSERT_TRUE(get);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(get->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x11223344)
                                 .AddInt16(hl::FIELD_TRANSFER_SIZE, 0x1234)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 3)));
    auto posted = h.Tasks().Next(MSG_DOWNLOAD_GRANTED);
    ASSERT_TRUE(posted);
    const auto download = BodyOf<hl::TransferGrant>(*posted);
    EXPECT_EQ(download.kind, hl::GrantKind::FileDownload);
    EXPECT_EQ(download.task, get->Id());
    EXPECT_EQ(download.ref, 0x11223344u);
    EXPECT_EQ(download.size, 4660u);
    EXPECT_EQ(download.transferSize, 4660u);
    EXPECT_EQ(download.fileSize, std::nullopt);
    EXPECT_EQ(download.queue, 3u);
    EXPECT_EQ(download.dataOffset, 1000u);
    EXPECT_EQ(download.localPath, "/tmp/dl/file.zip");
    EXPECT_EQ(download.remotePath, "pub\\file.zip");
    EXPECT_EQ(download.address, FakeHotlineServer::kAddress);
    EXPECT_EQ(download.port, server.Port());
    EXPECT_TRUE(download.IsDownload());

    // Uploads: the size is what the server already holds, from its resume record; a record
    // that does not reach that offset, or none at all, means nothing is held.
    struct Upload {
        const char* name;
        std::optional<hl::Bytes> record;
        uint32_t size;
    };
    const hl::Bytes full =
        Cat({Ascii("RFLT"), Hex("0001"), hl::Bytes(34, 0), Hex("0002"), Ascii("DATA"),
             Hex("00000190"), hl::Bytes(8, 0), Ascii("MACR"), Hex("00000000"), hl::Bytes(8, 0)});
    const Upload uploads[] = {
        {"whole record", full, 400},
        {"record reaching offset 50", hl::Bytes(full.begin(), full.begin() + 50), 400},
        {"record of 49 bytes", hl::Bytes(full.begin(), full.begin() + 49), 0},
        {"no record", std::nullopt, 0},
    };
    for (const Upload& u : uploads) {
        SCOPED_TRACE(u.name);
        ASSERT_TRUE(h.Post(
            kit::Message::Of(MSG_FILE_PUT, hl::FilePut{WirePathOf("Up\\a.txt"), "/tmp/a.txt", 1})));
        auto put = client->ReadTransaction();
        ASSERT_TRUE(put);
        auto reply = FakeHotlineConnection::Reply(put->Id()).AddInt32(hl::FIELD_TRANSFER_REF, 77);
        if (u.record) reply.AddBytes(hl::FIELD_RESUME_DATA, *u.record);
        ASSERT_TRUE(client->Send(reply));
        auto granted = h.Tasks().Next(MSG_UPLOAD_GRANTED);
        ASSERT_TRUE(granted);
        const auto upload = BodyOf<hl::TransferGrant>(*granted);
        EXPECT_EQ(upload.kind, hl::GrantKind::FileUpload);
        EXPECT_EQ(upload.task, put->Id());
        EXPECT_EQ(upload.ref, 77u);
        EXPECT_EQ(upload.size, u.size);
        EXPECT_EQ(upload.queue, 0u);
        EXPECT_EQ(upload.localPath, "/tmp/a.txt");
        EXPECT_EQ(upload.remotePath, "Up\\a.txt");
        EXPECT_FALSE(upload.IsDownload());
    }

    // Queue positions go on by reference number, with nothing pending.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_QUEUE_UPDATE)
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x11223344)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 2)));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_QUEUE_UPDATE)));
    for (const auto& [ref, queue] : {std::pair{0x11223344u, 2u}, std::pair{0u, 0u}}) {
        auto position = h.Tasks().Next(MSG_QUEUE_POSITION);
        ASSERT_TRUE(position);
        EXPECT_EQ(BodyOf<hl::QueuePosition>(*position).ref, ref);
        EXPECT_EQ(BodyOf<hl::QueuePosition>(*position).queue, queue);
    }
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, RefusedFileRequestsAlertAndLeaveNothingBehind)
{
    LogIn();
    const kit::Message commands[] = {
        kit::Message::Of(MSG_FILE_GET,
                         hl::FileGet{WirePathOf("gone.zip"), "/tmp/gone.zip", 0, false}),
        kit::Message::Of(H_FILE_LIST_REQUEST, hl::FileListRequest{WirePathOf("Secret"), 2}),
        kit::Message::Of(H_FILE_INFO_REQUEST, hl::FileInfoRequest{WirePathOf("gone.zip")}),
        kit::Message::Of(H_DELETE_FILE, hl::FileDelete{WirePathOf("gone.zip")}),
        // An upload of a name the server holds ("File already exists.") fails with its text.
        kit::Message::Of(MSG_FILE_PUT,
                         hl::FilePut{WirePathOf("Uploads\\gone.zip"), "/tmp/gone.zip", 0}),
    };
    for (const kit::Message& command : commands) {
        ASSERT_TRUE(h.Post(command));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id(), 1)
                                     .AddText(hl::FIELD_ERROR_TEXT, "Not allowed.\rSorry.")));
        ExpectAlert("Error", "Not allowed.\nSorry.");
        // A late grant for the refused request finds nothing to start.
        ASSERT_TRUE(client->Send(
            FakeHotlineConnection::Reply(request->Id()).AddInt32(hl::FIELD_TRANSFER_REF, 1)));
    }
    Sentinel();
    EXPECT_EQ(h.Tasks().Count(MSG_DOWNLOAD_GRANTED), 0u);
    EXPECT_EQ(h.Tasks().Count(MSG_UPLOAD_GRANTED), 0u);
    EXPECT_EQ(h.App().Count(H_FILE_LIST_RECEIVED), 0u);
    EXPECT_EQ(h.App().Count(MSG_FILE_INFO_RECEIVED), 0u);
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
    // The refused listing tells its window which request failed and why.
    ASSERT_EQ(h.App().Count(MSG_FILE_LIST_FAILED), 1u);
    auto failed = h.App().Next(MSG_FILE_LIST_FAILED);
    ASSERT_TRUE(failed);
    EXPECT_EQ(BodyOf<hl::FileListFailed>(*failed).index, 2);
    EXPECT_EQ(BodyOf<hl::FileListFailed>(*failed).text, "Not allowed.\nSorry.");
}

}  // namespace

TEST_F(EngineTest, GrantsReadIntegersOfEveryWidth)
{
    LogIn();
    // Reference, transfer size, queue position and file size, each as a server of that width
    // sends it; 8 bytes also carries a size above 4 GiB.
    struct Case {
        const char* what;
        int width;
        uint64_t transferSize;
        uint64_t fileSize;
    } const cases[] = {
        {"2 bytes", 2, 202, 62},
        {"4 bytes", 4, 202, 62},
        {"8 bytes", 8, 202, 62},
        {"8 bytes over 4 GiB", 8, 0x100000086, 0x100000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(h.Post(kit::Message::Of(
            MSG_FILE_GET, hl::FileGet{WirePathOf("pub\\file.zip"), "/tmp/dl/file.zip", 0, false})));
        auto get = client->ReadTransaction();
        ASSERT_TRUE(get);
        auto reply = FakeHotlineConnection::Reply(get->Id());
        const auto add = [&](uint16_t id, uint64_t value) {
            if (c.width == 2) reply.AddInt16(id, uint16_t(value));
            if (c.width == 4) reply.AddInt32(id, uint32_t(value));
            if (c.width == 8) reply.AddInt64(id, value);
        };
        add(hl::FIELD_TRANSFER_REF, 0x1234);
        add(hl::FIELD_TRANSFER_SIZE, c.transferSize);
        add(hl::FIELD_QUEUE_POSITION, 3);
        add(hl::FIELD_FILE_SIZE, c.fileSize);
        ASSERT_TRUE(client->Send(reply));
        auto granted = h.Tasks().Next(MSG_DOWNLOAD_GRANTED);
        ASSERT_TRUE(granted);
        const auto download = BodyOf<hl::TransferGrant>(*granted);
        EXPECT_EQ(download.ref, 0x1234u);
        EXPECT_EQ(download.queue, 3u);
        EXPECT_EQ(download.transferSize, c.transferSize);
        EXPECT_EQ(download.fileSize, c.fileSize);
        // The 32-bit size never shrinks a large size to a small one.
        EXPECT_EQ(download.size, uint32_t(std::min<uint64_t>(c.transferSize, UINT32_MAX)));
    }
}

TEST_F(EngineTest, AnUnansweredTransferRequestIsGivenUpInTimeAndSaidOnce)
{
    std::string folder = (std::filesystem::temp_directory_path() / "kob-never-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    struct Case {
        kit::Message command;
        std::string remotePath;
        std::string localPath;
        uint32_t granted;
        std::string alert;
    };
    const Case cases[] = {
        {kit::Message::Of(MSG_FILE_PUT,
                          hl::FilePut{WirePathOf("Uploads\\never.bin"), "/tmp/never.bin", 1}),
         "Uploads\\never.bin", "/tmp/never.bin", MSG_UPLOAD_GRANTED,
         "Uploading never.bin: the server does not answer this request. Nothing was sent."},
        {kit::Message::Of(MSG_FOLDER_GET,
                          hl::FolderGet{WirePathOf("Files\\Music"), "/tmp/dl/Music"}),
         "Files\\Music", "/tmp/dl/Music", MSG_FOLDER_DOWNLOAD_GRANTED,
         "Downloading Music: the server does not answer this request. Nothing was written."},
        {kit::Message::Of(MSG_FOLDER_PUT, hl::FolderPut{WirePathOf("Uploads\\Music"), folder}),
         "Uploads\\Music", folder, MSG_FOLDER_UPLOAD_GRANTED,
         "Uploading Music: the server does not answer this request. Nothing was sent."},
    };
    LogIn();
    Sentinel();  // what the login asked for is answered
    size_t alerts = 0;
    for (const Case& c : cases) {
        const size_t tasksBefore = h.Engine().PendingTaskCount();
        const size_t entriesBefore = h.Engine().PendingEntryCount();
        ASSERT_TRUE(h.Post(c.command));
        auto put = client->ReadTransaction();
        ASSERT_TRUE(put);
        EXPECT_EQ(h.Engine().PendingTaskCount(), tasksBefore + 1);

        // Just short of the limit nothing happens; past it the row goes and the user is told,
        // once.
        h.Clock().Advance(HotlineClient::kTransferReplyLimitSeconds - 1);
        ASSERT_TRUE(h.Clock().WaitForReads(3, 2s));
        EXPECT_EQ(h.App().Count(kit::kAlertRequest), alerts);
        h.Clock().Advance(1);
        ExpectAlert("Error", c.alert);
        ++alerts;
        for (;;) {
            auto removed = h.Tasks().Next(MSG_TASK_REMOVE);
            ASSERT_TRUE(removed) << "the row stayed: " << c.remotePath;
            if (BodyOf<hl::TaskRemove>(*removed).task == put->Id()) break;
        }
        EXPECT_EQ(h.Engine().PendingTaskCount(), tasksBefore);
        EXPECT_EQ(h.Engine().PendingEntryCount(), entriesBefore);

        // An answer that comes after all starts nothing.
        ASSERT_TRUE(client->Send(
            FakeHotlineConnection::Reply(put->Id()).AddInt32(hl::FIELD_TRANSFER_REF, 9)));
        Sentinel();
        ASSERT_TRUE(h.Clock().WaitForReads(3, 2s));
        EXPECT_EQ(h.Tasks().Count(c.granted), 0u);
        EXPECT_EQ(h.App().Count(kit::kAlertRequest), alerts) << c.remotePath;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(EngineTest, AFolderRowIsNeverAskedForAsAFile)
{
    LogIn();
    ASSERT_TRUE(h.Post(kit::Message::Of(
        MSG_FILE_GET, hl::FileGet{WirePathOf("Uploads\\Music"), "/tmp/dl/Music", 0, true})));
    ExpectAlert("Error",
                "\"Music\" is a folder; folders cannot be downloaded yet, only the files "
                "in them.");
    EXPECT_TRUE(client->ExpectSilence(200ms)) << "a download request went out";
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

// Names are decoded once, here: a listing's names arrive as text beside their bytes, the bytes
// go back as they came, and a typed name is written in the server's encoding or refused.
TEST_F(EngineTest, NamesAreDecodedComingInAndTypedNamesEncodedGoingOut)
{
    using testing_support::BodyOf;
    using testing_support::WirePathOf;
    const std::string wire = "\x93\xFA\x96\x7B";  // 日本 in Shift_JIS
    const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC";
    h.Prefs().SetData("encoding", TextUtils::EncodingValueForLabel("Shift-JIS"));
    LogIn();

    ASSERT_TRUE(h.Post(
        kit::Message::Of(H_FILE_LIST_REQUEST, hl::FileListRequest{WirePathOf("Uploads"), 3})));
    auto list = client->ReadTransaction();
    ASSERT_TRUE(list);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(list->Id())
            .AddBytes(hl::FIELD_FOLDER_ENTRY, PlainEntry("fldr", "????", 0, wire, 4))));
    auto posted = h.App().Next(H_FILE_LIST_RECEIVED);
    ASSERT_TRUE(posted);
    const auto listing = BodyOf<hl::FileList>(*posted);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].name, (hl::WireName{wire, text}));

    // A folder made inside it: the listed level as it came, the typed name encoded.
    ASSERT_TRUE(h.Post(
        kit::Message::Of(H_MAKE_FOLDER, hl::NewFolder{{listing.entries[0].name}, text + "2"})));
    auto make = client->ReadTransaction();
    ASSERT_TRUE(make);
    EXPECT_EQ(make->Fields().Text(hl::FIELD_FILE_NAME), wire + "2");
    EXPECT_EQ(ToHex(make->Fields().Find(hl::FIELD_FILE_PATH)->data),
              ToHex(Hex("0001 0000 04 93FA967B")));

    // An alert names a level it only has the bytes of by its text.
    ASSERT_TRUE(h.Post(
        kit::Message::Of(MSG_FILE_GET, hl::FileGet{{hl::WireName{wire, {}}}, "/tmp/x", 0, true})));
    ExpectAlert("Error", "\"" + text +
                             "\" is a folder; folders cannot be downloaded yet, only the files in "
                             "them.");

    // 表 is 95 5C: its second byte is the separator, so the name is refused, not cut in two.
    // So is a folder whose name the encoding cannot write; each says why and sends nothing.
    ASSERT_TRUE(h.Post(
        kit::Message::Of(H_DELETE_FILE, hl::FileDelete{{hl::WireName::Typed("\xE8\xA1\xA8")}})));
    ExpectAlert("Error",
                "\"\xE8\xA1\xA8\" cannot be named to the server in this encoding: a "
                "character of it holds the byte of the path separator");
    ASSERT_TRUE(h.Post(kit::Message::Of(
        MSG_FOLDER_PUT, hl::FolderPut{{hl::WireName::Typed("\xE0\xB8\x81")}, "/tmp/kob-thai"})));
    ExpectAlert("Upload Folder",
                "Could not upload the folder /tmp/kob-thai: its name has "
                "characters the server's encoding cannot write");
    EXPECT_TRUE(client->ExpectSilence(200ms)) << "a refused name went out";
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}
