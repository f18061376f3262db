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
             Command(H_FILE_LIST_REQUEST, [](kit::Message& m) { m.AddString("path", "\\"); }),
             Hex("000000C8 00000000 00000000 00000002 00000002 0000")},
            {"make folder a\\b\\New: the name, then the folders above it",
             Command(H_MAKE_FOLDER,
                     [](kit::Message& m) {
                         m.AddString("path", "a\\b");
                         m.AddString("text", "New");
                     }),
             Hex("000000CD 00000000 00000000 00000017 00000017 0002 00C9 0003 4E6577"
                 "00CA 000A 0002 0000 01 61 0000 01 62")},
            {"make folder under a path that ends in a backslash",
             Command(H_MAKE_FOLDER,
                     [](kit::Message& m) {
                         m.AddString("path", "a\\b\\");
                         m.AddString("text", "c");
                     }),
             Hex("000000CD 00000000 00000000 00000015 00000015 0002 00C9 0001 63"
                 "00CA 000A 0002 0000 01 61 0000 01 62")},
            {"make folder a\\x",
             Command(H_MAKE_FOLDER,
                     [](kit::Message& m) {
                         m.AddString("path", "a");
                         m.AddString("text", "x");
                     }),
             Hex("000000CD 00000000 00000000 00000011 00000011 0002 00C9 0001 78"
                 "00CA 0006 0001 0000 01 61")},
            {"make folder at the top",
             Command(H_MAKE_FOLDER,
                     [](kit::Message& m) {
                         m.AddString("path", "");
                         m.AddString("text", "x");
                     }),
             Hex("000000CD 00000000 00000000 00000007 00000007 0001 00C9 0001 78")},
            {"delete", Command(H_DELETE_FILE, [](kit::Message& m) { m.AddString("path", "x"); }),
             Hex("000000CC 00000000 00000000 00000007 00000007 0001 00C9 0001 78")},
            {"delete with an empty path",
             Command(H_DELETE_FILE, [](kit::Message& m) { m.AddString("path", ""); }),
             {}},
            {"file information",
             Command(H_FILE_INFO_REQUEST,
                     [](kit::Message& m) { m.AddString("path", "pub\\file.zip"); }),
             Hex("000000CE 00000000 00000000 0000001A 0000001A 0002 00C9 0008 66696C652E7A6970"
                 "00CA 0008 0001 0000 03 707562")},
            {"file information of the root",
             Command(H_FILE_INFO_REQUEST, [](kit::Message& m) { m.AddString("path", "\\"); }),
             {}},
            {"move without a source folder: 201 and 212 only",
             Command(H_MOVE_FILE,
                     [](kit::Message& m) {
                         m.AddString("file_name", "f");
                         m.AddString("file_path", "");
                         m.AddString("dest_path", "Up");
                     }),
             Hex("000000D0 00000000 00000000 00000012 00000012 0002 00C9 0001 66"
                 "00D4 0007 0001 0000 02 5570")},
            {"move from a folder",
             Command(H_MOVE_FILE,
                     [](kit::Message& m) {
                         m.AddString("file_name", "f");
                         m.AddString("file_path", "Up");
                         m.AddString("dest_path", "");
                     }),
             Hex("000000D0 00000000 00000000 00000018 00000018 0003 00C9 0001 66"
                 "00CA 0007 0001 0000 02 5570 00D4 0002 0000")},
            {"move without a destination is dropped",
             Command(H_MOVE_FILE,
                     [](kit::Message& m) {
                         m.AddString("file_name", "f");
                         m.AddString("file_path", "Up");
                     }),
             {}},
            {"download pub\\file.zip from byte 1000",
             Command(MSG_FILE_GET,
                     [](kit::Message& m) {
                         m.AddString("remotepath", "pub\\file.zip");
                         m.AddString("localpath", "/tmp/dl/file.zip");
                         m.AddInt32("data_size", 1000);
                     }),
             Cat({Hex("000000CA 00000000 00000000 00000068 00000068 0003"
                      "00C9 0008 66696C652E7A6970 00CA 0008 0001 0000 03 707562 00CB 004A"),
                  resume1000})},
            // 108 is the whole object: 24 + 16 + 74 + 5 ("a.txt") + 16 + 1000 = 1135; 204 goes
            // only with a resume.
            {"upload with resume 1",
             Command(MSG_FILE_PUT,
                     [&local](kit::Message& m) {
                         m.AddString("remotepath", "Up\\a.txt");
                         m.AddString("localpath", local);
                         m.AddInt16("resume", 1);
                     }),
             Hex("000000CB 00000000 00000000 00000022 00000022 0004 00C9 0005 612E747874"
                 "00CA 0007 0001 0000 02 5570 006C 0002 046F 00CC 0002 0001")},
            {"upload with resume 2 asks for no resume",
             Command(MSG_FILE_PUT,
                     [&local](kit::Message& m) {
                         m.AddString("remotepath", "Up\\a.txt");
                         m.AddString("localpath", local);
                         m.AddInt16("resume", 2);
                     }),
             Hex("000000CB 00000000 00000000 0000001C 0000001C 0003 00C9 0005 612E747874"
                 "00CA 0007 0001 0000 02 5570 006C 0002 046F")},
            {"upload of a file that is not there counts no data",
             Command(MSG_FILE_PUT,
                     [](kit::Message& m) {
                         m.AddString("remotepath", "a.txt");
                         m.AddString("localpath", "/nonexistent/kob/a.txt");
                     }),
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
        return Command(H_FILE_INFO_REQUEST, [path](kit::Message& m) { m.AddString("path", path); });
    };
    const auto move = [](const char* from) {
        return Command(H_MOVE_FILE, [from](kit::Message& m) {
            m.AddString("file_name", "f");
            m.AddString("file_path", from);
            m.AddString("dest_path", "Up");
        });
    };
    const auto get = [](const char* path) {
        return Command(MSG_FILE_GET, [path](kit::Message& m) {
            m.AddString("remotepath", path);
            m.AddString("localpath", "/tmp/x");
        });
    };
    const auto put = [](const char* path) {
        return Command(MSG_FILE_PUT, [path](kit::Message& m) {
            m.AddString("remotepath", path);
            m.AddString("localpath", "/tmp/x");
        });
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
        EXPECT_EQ(row[0].GetString("label"), c.label);
        EXPECT_EQ(row[0].GetInt32("type"), 1);
        for (size_t i = 0; i < c.updates.size(); ++i) {
            EXPECT_EQ(row[1 + i].what, MSG_TASK_UPDATE);
            EXPECT_EQ(row[1 + i].GetInt32("update"), c.updates[i]);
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
        int32_t size;
        int32_t modified;  // only in the extended layout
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

        kit::Message list(H_FILE_LIST_REQUEST);
        list.AddString("path", "Uploads");
        list.AddInt32("index", 4);
        ASSERT_TRUE(h.Post(list));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        // A second entry too short for its layout's fixed part is left out.
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id())
                                     .AddBytes(hl::FIELD_FOLDER_ENTRY, c.entry)
                                     .AddBytes(hl::FIELD_FOLDER_ENTRY, Hex("666C6472 0000"))));
        auto listing = h.App().Next(H_FILE_LIST_RECEIVED);
        ASSERT_TRUE(listing);
        EXPECT_EQ(listing->GetInt32("index"), 4);
        EXPECT_EQ(listing->CountValues("name"), 1u);
        EXPECT_EQ(listing->GetString("type"), c.type);
        EXPECT_EQ(listing->GetString("creator"), c.creator);
        EXPECT_EQ(listing->GetString("name"), c.name_);
        EXPECT_EQ(listing->GetInt32("size"), c.size);
        EXPECT_EQ(listing->HasField("modified"), c.extended);
        if (c.extended) {
            EXPECT_EQ(listing->GetInt32("modified"), c.modified);
        }
    }

    // The keep-alive's listing (index 0) is shown nowhere.
    ASSERT_TRUE(
        h.Post(Command(H_FILE_LIST_REQUEST, [](kit::Message& m) { m.AddString("path", ""); })));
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
        ASSERT_TRUE(h.Post(Command(H_FILE_INFO_REQUEST,
                                   [](kit::Message& m) { m.AddString("path", "pub\\file.zip"); })));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        auto bytes = c.reply.Build();
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(client->Send(WithId(*bytes, request->Id())));
        auto info = h.App().Next(MSG_FILE_INFO_RECEIVED);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->GetString("title"), "File information");
        EXPECT_EQ(info->GetString("text"), c.text);
    }

    // Local time, and the whole text in UTF-8 from the wire encoding.
    const ScopedTimeZone newYork("EST5");
    h.Prefs().SetData("encoding", TextUtils::EncodingValueForLabel("Shift-JIS"));
    ASSERT_TRUE(
        h.Post(Command(H_FILE_INFO_REQUEST, [](kit::Message& m) { m.AddString("path", "x"); })));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id())
                                 .AddBytes(hl::FIELD_FILE_NAME, Hex("93FA 967B"))
                                 .AddBytes(hl::FIELD_CREATE_DATE, FileDate(1970, 0))));
    auto info = h.App().Next(MSG_FILE_INFO_RECEIVED);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetString("text"),
              "File name: \xE6\x97\xA5\xE6\x9C\xAC\nFile type: \nCreator: \nSize: 0\n"
              "Created: Wed Dec 31 19:00:00 1969\nModified: \nComment:\n\n");
}

TEST_F(EngineTest, TransferGrantsCarryWhatTheJobsNeed)
{
    LogIn();
    ASSERT_TRUE(h.Post(Command(MSG_FILE_GET, [](kit::Message& m) {
        m.AddString("remotepath", "pub\\file.zip");
        m.AddString("localpath", "/tmp/dl/file.zip");
        m.AddInt32("data_size", 1000);
    })));
    auto get = client->ReadTransaction();
    ASSERT_TRUE(get);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(get->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x11223344)
                                 .AddInt16(hl::FIELD_TRANSFER_SIZE, 0x1234)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 3)));
    auto download = h.Tasks().Next(MSG_DOWNLOAD_GRANTED);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->GetInt32("task"), int32_t(get->Id()));
    EXPECT_EQ(download->GetInt32("ref"), 0x11223344);
    EXPECT_EQ(download->GetInt32("size"), 4660);
    EXPECT_EQ(download->GetInt32("queue"), 3);
    EXPECT_EQ(download->GetInt32("data_size"), 1000);
    EXPECT_EQ(download->GetString("localpath"), "/tmp/dl/file.zip");
    EXPECT_EQ(download->GetString("remotepath"), "pub\\file.zip");
    EXPECT_EQ(download->GetString("address"), FakeHotlineServer::kAddress);
    EXPECT_EQ(uint16_t(download->GetInt16("port")), server.Port());
    EXPECT_TRUE(download->GetBool("download"));

    // Uploads: the size is what the server already holds, from its resume record; a record
    // that does not reach that offset, or none at all, means nothing is held.
    struct Upload {
        const char* name;
        std::optional<hl::Bytes> record;
        int32_t size;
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
        ASSERT_TRUE(h.Post(Command(MSG_FILE_PUT, [](kit::Message& m) {
            m.AddString("remotepath", "Up\\a.txt");
            m.AddString("localpath", "/tmp/a.txt");
            m.AddInt16("resume", 1);
        })));
        auto put = client->ReadTransaction();
        ASSERT_TRUE(put);
        auto reply = FakeHotlineConnection::Reply(put->Id()).AddInt32(hl::FIELD_TRANSFER_REF, 77);
        if (u.record) reply.AddBytes(hl::FIELD_RESUME_DATA, *u.record);
        ASSERT_TRUE(client->Send(reply));
        auto upload = h.Tasks().Next(MSG_UPLOAD_GRANTED);
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->GetInt32("task"), int32_t(put->Id()));
        EXPECT_EQ(upload->GetInt32("ref"), 77);
        EXPECT_EQ(upload->GetInt32("size"), u.size);
        EXPECT_EQ(upload->GetInt32("queue"), 0);
        EXPECT_EQ(upload->GetString("localpath"), "/tmp/a.txt");
        EXPECT_EQ(upload->GetString("remotepath"), "Up\\a.txt");
        EXPECT_FALSE(upload->GetBool("download", true));
    }

    // Queue positions go on by reference number, with nothing pending.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_QUEUE_UPDATE)
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x11223344)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 2)));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_QUEUE_UPDATE)));
    for (const auto& [ref, queue] : {std::pair{0x11223344, 2}, std::pair{0, 0}}) {
        auto position = h.Tasks().Next(MSG_QUEUE_POSITION);
        ASSERT_TRUE(position);
        EXPECT_EQ(position->GetInt32("ref"), ref);
        EXPECT_EQ(position->GetInt32("queue"), queue);
    }
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, RefusedFileRequestsAlertAndLeaveNothingBehind)
{
    LogIn();
    const kit::Message commands[] = {
        Command(MSG_FILE_GET,
                [](kit::Message& m) {
                    m.AddString("remotepath", "gone.zip");
                    m.AddString("localpath", "/tmp/gone.zip");
                }),
        Command(H_FILE_LIST_REQUEST,
                [](kit::Message& m) {
                    m.AddString("path", "Secret");
                    m.AddInt32("index", 2);
                }),
        Command(H_FILE_INFO_REQUEST, [](kit::Message& m) { m.AddString("path", "gone.zip"); }),
        Command(H_DELETE_FILE, [](kit::Message& m) { m.AddString("path", "gone.zip"); }),
        // An upload of a name the server holds ("File already exists.") fails with its text.
        Command(MSG_FILE_PUT,
                [](kit::Message& m) {
                    m.AddString("remotepath", "Uploads\\gone.zip");
                    m.AddString("localpath", "/tmp/gone.zip");
                }),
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
    EXPECT_EQ(failed->GetInt32("index"), 2);
    EXPECT_EQ(failed->GetString("text"), "Not allowed.\nSorry.");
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
        ASSERT_TRUE(h.Post(Command(MSG_FILE_GET, [](kit::Message& m) {
            m.AddString("remotepath", "pub\\file.zip");
            m.AddString("localpath", "/tmp/dl/file.zip");
        })));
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
        auto download = h.Tasks().Next(MSG_DOWNLOAD_GRANTED);
        ASSERT_TRUE(download);
        EXPECT_EQ(download->GetInt32("ref"), 0x1234);
        EXPECT_EQ(download->GetInt32("queue"), 3);
        EXPECT_EQ(download->GetInt64("transfer_size"), int64_t(c.transferSize));
        EXPECT_EQ(download->GetInt64("file_size"), int64_t(c.fileSize));
        // The 32-bit "size" of older readers never shrinks a large size to a small one.
        EXPECT_EQ(uint32_t(download->GetInt32("size")),
                  uint32_t(std::min<uint64_t>(c.transferSize, UINT32_MAX)));
    }
}

TEST_F(EngineTest, AnUnansweredTransferRequestIsGivenUpInTimeAndSaidOnce)
{
    std::string folder = (std::filesystem::temp_directory_path() / "kob-never-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    struct Case {
        uint32_t what;
        std::string remotePath;
        std::string localPath;
        uint32_t granted;
        std::string alert;
    };
    const Case cases[] = {
        {MSG_FILE_PUT, "Uploads\\never.bin", "/tmp/never.bin", MSG_UPLOAD_GRANTED,
         "Uploading never.bin: the server does not answer this request. Nothing was sent."},
        {MSG_FOLDER_GET, "Files\\Music", "/tmp/dl/Music", MSG_FOLDER_DOWNLOAD_GRANTED,
         "Downloading Music: the server does not answer this request. Nothing was written."},
        {MSG_FOLDER_PUT, "Uploads\\Music", folder, MSG_FOLDER_UPLOAD_GRANTED,
         "Uploading Music: the server does not answer this request. Nothing was sent."},
    };
    LogIn();
    Sentinel();  // what the login asked for is answered
    size_t alerts = 0;
    for (const Case& c : cases) {
        const size_t tasksBefore = h.Engine().PendingTaskCount();
        const size_t entriesBefore = h.Engine().PendingEntryCount();
        ASSERT_TRUE(h.Post(Command(c.what, [&](kit::Message& m) {
            m.AddString("remotepath", c.remotePath);
            m.AddString("localpath", c.localPath);
            m.AddInt16("resume", 1);
        })));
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
            if (removed->GetInt32("task") == int32_t(put->Id())) break;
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
    ASSERT_TRUE(h.Post(Command(MSG_FILE_GET, [](kit::Message& m) {
        m.AddString("remotepath", "Uploads\\Music");
        m.AddString("localpath", "/tmp/dl/Music");
        m.AddString("type", "fldr");
    })));
    ExpectAlert("Error",
                "\"Music\" is a folder; folders cannot be downloaded yet, only the files "
                "in them.");
    EXPECT_TRUE(client->ExpectSilence(200ms)) << "a download request went out";
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}
