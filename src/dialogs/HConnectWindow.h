#pragma once

#include "kit/FourCC.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "kit/Paths.h"
#include "store/BookmarkFile.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class NumberControl;
class PassControl;
class PasswordKeeper;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The small modal dialog in which the user types a server's address, port, login and
// password, to connect at once (connect mode, "Connect") or to keep them as a bookmark under a
// name (save mode, "Add to Bookmarks"). Its controls are found by name: "name" (save mode
// only), "address", "Bookmarks", "port", "login", "password", "tls", "keep_history",
// "connect" or "add", "cancel".
// It deletes itself when it closes.
class HConnectWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t MSG_CONNECT = kit::FourCC("CCRM");  // a Bookmark
    static constexpr uint32_t MSG_SAVE = kit::FourCC("CADR");
    static constexpr uint32_t MSG_BOOKMARK = kit::FourCC("CBKM");
    static constexpr uint32_t MSG_QUIT_REQUESTED = kit::FourCC("_QRQ");

    static constexpr int kWidth = 300;
    static constexpr int kHeight = 230;
    static constexpr int kNameRowHeight = 30;
    static constexpr uint16_t kDefaultPort = 5500;

    // application receives 'CCRM'; bookmarks are read from and saved into bookmarkDir. With a
    // keeper, bookmark passwords live in the keyring while it runs, and the files hold none.
    HConnectWindow(kit::Messenger application, bool saveMode,
                   std::filesystem::path bookmarkDir = kit::Paths::BookmarkDir(),
                   QWidget* parent = nullptr, PasswordKeeper* keeper = nullptr);

    bool IsSaveMode() const { return m_saveMode; }

    // UTF-8 texts for the named controls (the password through its masking setter).
    void SetName(std::string_view name);
    void SetAddress(std::string_view address);
    void SetPort(std::string_view port);
    void SetLogin(std::string_view login);
    void SetPassword(std::string_view password);
    void SetTls(bool tls);
    void SetKeepHistory(bool keep);

    // Turns a save-mode window into the editor of the bookmark `name`: its title says so and
    // its fields hold the bookmark; saved under another name, the old file goes. False when
    // the bookmark cannot be read.
    bool EditBookmark(std::string_view name);

    // Every field and check box from a connect request (as BookmarkFile::ToMessage makes it).
    void Fill(const kit::Message& request);
    // The keyboard goes to the named control ("address", "password" ...), its text selected.
    void FocusField(std::string_view name);

    // Lists the bookmark folder into the "Bookmarks" menu, one item per entry.
    void InitBookmarks();
    // Writes the bookmark `name`; false with *error set when it is refused or cannot be written.
    bool SaveServer(std::string_view name, const Bookmark& bookmark, std::string* error = nullptr);
    // Fills the fields and check boxes from the bookmark `name`; they keep their content (and
    // false comes back) when it cannot be read or is not a bookmark. A password the file does
    // not hold comes from the keyring a moment later.
    bool LoadServer(std::string_view name);

    // 'CCRM', 'CADR', 'CBKM' with "name", '_QRQ'.
    void MessageReceived(const kit::Message& message);

Q_SIGNALS:
    // A bookmark was written under this name (UTF-8).
    void BookmarkSaved(const QByteArray& name);

private:
    void BuildControls();
    // What the fields say, or false (and a message shown) when the port is no port number.
    bool ReadBookmark(Bookmark* bookmark);
    // "host:port" or a hotline:// address typed into the address field is spread over the
    // fields; false (after saying why) when the port it names is not one.
    bool TakeAddressParts(bool quiet = false);
    void ShowError(const QString& text);
    // Save mode: the password goes into the keyring, then the file is written (without it,
    // when the keyring took it) and the window closes.
    void SaveWithKeyring(const std::string& name, Bookmark bookmark);
    void FinishSave(const std::string& name, const Bookmark& bookmark);

    kit::Messenger m_application;
    bool m_saveMode;
    std::filesystem::path m_bookmarkDir;
    PasswordKeeper* m_keeper = nullptr;
    int m_loads = 0;        // a password read from the keyring fills in only the latest bookmark
    std::string m_editing;  // the bookmark being edited, empty when adding

    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QToolButton* m_bookmarks = nullptr;
    QMenu* m_bookmarkMenu = nullptr;
    NumberControl* m_port = nullptr;
    QLineEdit* m_login = nullptr;
    PassControl* m_password = nullptr;
    QCheckBox* m_tls = nullptr;
    QCheckBox* m_keepHistory = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
