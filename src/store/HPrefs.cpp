#include "store/HPrefs.h"

#include "kit/Paths.h"

HPrefs::HPrefs(std::string fileName, std::string folderName, Environment environment,
               std::filesystem::path settingsDir, FirstStore firstStore)
    : HSetting(std::move(fileName), std::move(folderName), std::move(settingsDir)),
      m_environment(std::move(environment))
{
    if (firstStore == FirstStore::kLater) StoreFirstStartLater();
    MakeDefault();
}

std::optional<kit::Rect> HPrefs::DefaultFrame(std::string_view key)
{
    static const std::pair<std::string_view, kit::Rect> frames[] = {
        {"window_rect", {50, 50, 500, 350}}, {"task_rect", {50, 50, 300, 200}},
        {"news15_rect", {30, 30, 300, 400}}, {"news_rect", {30, 30, 450, 450}},
        {"file_rect", {100, 100, 400, 300}}, {"prvchat_window_rect", {200, 200, 700, 450}},
    };
    for (const auto& [name, frame] : frames)
        if (name == key) return frame;
    return std::nullopt;
}

void HPrefs::MakeDefault()
{
    const std::string downloads = m_environment.downloadPath.empty()
                                      ? kit::Paths::DownloadDir().string()
                                      : m_environment.downloadPath;
    // The order is the field order of a newly created file.
    kit::Message& d = Defaults();
    d.AddString("nick", "unnamed");
    d.AddInt32("icon", 137);
    d.AddBool("showlogin", false);
    d.AddBool("preload", false);
    d.AddBool("sound", true);
    d.AddBool("refusechat", false);
    d.AddString("font_family", m_environment.fixedFontFamily);
    d.AddString("font_style", m_environment.fixedFontStyle);
    d.AddInt32("font_size", 12);
    d.AddInt32("encoding", 0);
    d.AddBool("sock5", false);
    d.AddBool("auth", false);
    d.AddString("firewall", "");
    d.AddInt32("firewall_port", 1080);
    d.AddString("firewall_user", "");
    d.AddString("firewall_password", "");
    d.AddInt32("back_color", m_environment.backColor);
    d.AddInt32("font_color", m_environment.fontColor);
    for (const char* key : {"window_rect", "task_rect", "news15_rect", "news_rect", "file_rect"})
        d.AddRect(key, *DefaultFrame(key));
    d.AddFloat("file_column_width", 140);
    d.AddInt32("news_hbar_pos", 150);
    d.AddInt32("news_vbar_pos", 150);
    d.AddInt32("main_vbar_pos", 300);
    d.AddBool("queue_download", true);
    d.AddInt32("prvchat_vbar_pos", 300);
    d.AddString("language", "English");
    d.AddInt32("nick_color", m_environment.nickColor);
    d.AddBool("timestamp", false);
    d.AddBool("taskiconfy", false);
    d.AddBool("keep_alive", false);
    d.AddInt32("interval", 10);
    d.AddInt32("main_hbar_pos", 170);
    d.AddRect("prvchat_window_rect", *DefaultFrame("prvchat_window_rect"));
    d.AddInt32("prvchat_hbar_pos", 200);
    d.AddString("download_path", downloads);
    d.AddInt32("url_color", m_environment.urlColor);
    d.AddBool("msgchat", true);
    d.AddBool("single_window", false);
    // Trackers asked for servers, one "host[:port]" a line.
    d.AddString("trackers", "hltracker.com\ntracked.agent79.org");
    d.AddRect("msgchat_window_rect", {0, 0, 350, 250});  // only its size is used
    // Chat kept on disk, and how many of its last lines a chat shows when it opens.
    d.AddBool("chat_history", true);
    d.AddInt32("history_lines", 200);
    // Desktop notifications while the main window is in the background.
    d.AddBool("notify", true);
    // A connection lost without the user asking is tried again.
    d.AddBool("auto_reconnect", true);
    // Chat lines a chat view keeps; older ones leave the view (0: no limit).
    d.AddInt32("chat_scrollback_lines", 10000);
    HSetting::MakeDefault();
}
