#pragma once

#include "kit/Messenger.h"

#include <QDialog>
#include <QPointer>

#include <filesystem>
#include <string>

class PasswordKeeper;
class QListWidget;
class QMessageBox;
class QPushButton;

// "Edit Bookmarks": the bookmarks in the folder, to connect to, edit or delete, by the buttons,
// the list's context menu, a double-click or Enter (connect) and the Delete key. Connect posts
// 'CBKM' with "name" to the window given; delete asks first, naming the bookmark, with Cancel
// the default. Its controls: "list", "connect", "edit", "delete", "close". It deletes itself
// when it closes.
class HBookmarksWindow : public QDialog {
    Q_OBJECT
public:
    // With a keeper, the editor reads and keeps passwords in the keyring as the connect
    // window does, and tells the application where a password went.
    HBookmarksWindow(kit::Messenger window, std::filesystem::path bookmarkDir,
                     QWidget* parent = nullptr, PasswordKeeper* keeper = nullptr,
                     kit::Messenger application = {});

    // Lists the folder again, keeping the selection where the name is still there.
    void Refresh();
    // The selected bookmark's name, or empty.
    std::string Selected() const;
    void Connect();
    void Edit();
    // Asks, then deletes.
    void AskDelete();

    QListWidget* List() const { return m_list; }
    QMessageBox* Question() const { return m_question; }

private:
    void UpdateButtons();
    void Select(const std::string& name);
    void ShowError(const QString& text);

    kit::Messenger m_window;
    std::filesystem::path m_bookmarkDir;
    PasswordKeeper* m_keeper = nullptr;
    kit::Messenger m_application;
    QListWidget* m_list = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPointer<QMessageBox> m_question;
    std::string m_pick;  // the name an edit saved under
};
