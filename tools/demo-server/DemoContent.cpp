// What the demo server offers when it starts: the agreement, a small file tree with a file
// large enough to show a transfer's progress, threaded news with a few threads, and the flat
// news. Everything a client adds lives beside it until the server ends. Texts on the wire end
// their lines with carriage returns; the files are files of this system and use line feeds.

#include "DemoSite.h"

#include <memory>

namespace demo {

namespace {

constexpr std::time_t kHour = 3600;

std::shared_ptr<const std::string> Text(std::string text)
{
    return std::make_shared<const std::string>(std::move(text));
}

// Bytes that look like nothing in particular and are the same at every start.
std::shared_ptr<const std::string> Noise(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return std::make_shared<const std::string>(std::move(bytes));
}

DemoFileTree::File MakeFile(std::string name, std::string type, std::string creator,
                            std::shared_ptr<const std::string> data, std::string comment,
                            std::time_t age)
{
    DemoFileTree::File file;
    file.name = std::move(name);
    file.type = std::move(type);
    file.creator = std::move(creator);
    file.data = std::move(data);
    file.comment = std::move(comment);
    file.created = file.modified = std::time(nullptr) - age;
    return file;
}

void FillFiles(DemoFileTree& files)
{
    files.AddFile({}, MakeFile("Read Me.txt", "TEXT", "ttxt",
                               Text("This is the Kobaltrine demo server.\n\n"
                                    "It runs on this machine only, on the loopback address, "
                                    "and forgets everything when the program ends.\n"
                                    "Download anything here; upload into Uploads (files of up "
                                    "to 32 MiB are kept in memory).\n"),
                               "Start here.", 30 * 24 * kHour));
    files.AddFolder({}, "Documents");
    files.AddFolder({}, "Downloads");
    files.AddFolder({}, "Uploads");
    files.AddFile({"Documents"},
                  MakeFile("Ports.txt", "TEXT", "ttxt",
                           Text("A server listens on its base port for transactions, and on "
                                "the base port plus one for file transfers.\n"),
                           "", 20 * 24 * kHour));
    files.AddFile({"Documents"},
                  MakeFile("Shortcuts.txt", "TEXT", "ttxt",
                           Text("Enter sends a chat line. Double-click a user to write to "
                                "them. Double-click a folder to open it, a file to download "
                                "it.\n"),
                           "", 12 * 24 * kHour));
    files.AddFile({"Downloads"}, MakeFile("Small File.bin", "BINA", "????", Noise(1000, 7),
                                          "A thousand bytes.", 5 * 24 * kHour));
    files.AddFile({"Downloads"},
                  MakeFile("Big File.bin", "BINA", "????", Noise(6 * 1024 * 1024, 11),
                           "Six megabytes, sent slowly enough to watch.", 2 * 24 * kHour));
}

DemoNews::Article Article(std::string title, std::string poster, std::string text, std::time_t age)
{
    DemoNews::Article article;
    article.title = std::move(title);
    article.poster = std::move(poster);
    article.text = std::move(text);
    article.posted = std::time(nullptr) - age;
    return article;
}

void FillNews(DemoNews& news)
{
    news.AddBundle({}, "Kobaltrine");
    news.AddCategory({}, "General");
    news.AddBundle({}, "Archive");
    news.AddCategory({"Kobaltrine"}, "Announcements");
    news.AddCategory({"Kobaltrine"}, "Questions");
    news.AddCategory({"Archive"}, "Old News");

    const DemoNews::Levels announcements{"Kobaltrine", "Announcements"};
    uint32_t welcome = 0, thanks = 0;
    news.Post(announcements, 0,
              Article("Welcome to the demo", "Admin",
                      "Everything on this server is here to be tried: read the threads, "
                      "reply, start a thread of your own.",
                      48 * kHour),
              &welcome);
    news.Post(announcements, welcome,
              Article("Re: Welcome to the demo", "Ada",
                      "Thanks! Replies nest under the "
                      "article they answer.",
                      40 * kHour),
              &thanks);
    news.Post(announcements, thanks,
              Article("Re: Re: Welcome to the demo", "Bashful", "And replies to replies too.",
                      30 * kHour));
    news.Post(announcements, 0,
              Article("Files", "Admin",
                      "Downloads/Big File.bin is large enough to watch a "
                      "transfer go.",
                      20 * kHour));

    const DemoNews::Levels questions{"Kobaltrine", "Questions"};
    uint32_t how = 0;
    news.Post(questions, 0,
              Article("How do I post?", "Ada", "Is there a button for a new thread?", 10 * kHour),
              &how);
    news.Post(
        questions, how,
        Article("Re: How do I post?", "Admin", "Yes: select a category and post.", 9 * kHour));

    news.Post({"General"}, 0,
              Article("Anything goes", "Ada", "This category is for everything else.", 5 * kHour));

    news.PostFlat("Admin", "The flat news: one text that posts are added to, newest first.");
    news.PostFlat("Ada", "Post here to add to it; everyone sees the new post at once.");
}

}  // namespace

void FillDemoSite(DemoSite& site)
{
    site.agreement =
        "Welcome to the Kobaltrine demo server.\r\r"
        "It runs on this machine only and shows what the program can do: chat with the "
        "residents, send them messages, browse and download files, upload into Uploads, and "
        "read and post the news.\r\r"
        "Nothing here is kept when the program ends.";
    FillFiles(site.files);
    FillNews(site.news);
}

}  // namespace demo
