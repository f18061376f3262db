#pragma once

#include "files/FileContext.h"
#include "files/HFileListModel.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FileRowBuilder;
class HFileCaption;
class HFileItem;
class HFileList;
class HPreviewWindow;
class MessageBridge;
class QAction;
class QTimer;
class QToolBar;

// The server's files as a tree in which folder rows expand in place. Listings are asked for
// through the application ('FFRQ') and arrive as H_FILE_LIST_RECEIVED; downloads, uploads,
// folder creation, moves, deletion and file information go straight to the engine. Questions
// ("Delete “x”?", "File Exists", "Would you like to move it?") are window-modal
// boxes that do not stop the event loop. Closing stores "file_column_width" and "file_rect"
// and posts 'FRPT' to the owner; the window deletes itself.
//
// HSingleFileWindow shows one folder at a time; it overrides what differs.
class HFileWindow : public QMainWindow {
    Q_OBJECT
public:
    HFileWindow(FileContext context, const QString& title, bool showModified,
                QWidget* parent = nullptr);
    ~HFileWindow() override;

    kit::Messenger Messenger() const;
    void MessageReceived(const kit::Message& message);

    // One row under the row of parentIndex (1: the top level); dropped when that row is gone.
    virtual void InsertFileItem(const std::string& name, const std::string& type,
                                const std::string& creator, uint32_t size, bool isFolder,
                                uint32_t parentIndex, uint32_t modified);
    // Asks for a folder row's listing and starts the busy indicator.
    void GetSubItems(HFileItem* folder);
    void StartBarberPole(bool start);

    // 'FGFM' to the engine, its data offset the length of the partial local file, if any (0
    // without resume: the local file is written anew).
    void SendDownload(const std::string& remotePath, const std::string& localPath,
                      bool resume = true);
    void SendFolderDownload(const std::string& remotePath, const std::string& localPath);
    // 'FPFM' to the engine; the file name (after the last "\") goes as typed, the engine
    // encodes it.
    void SendUpload(const std::string& remotePath, const std::string& localPath, bool resume);
    // 'FPFO' to the engine: the local folder becomes a folder of its name in the folder that
    // uploads go to now; a name the server's encoding cannot write is said so instead.
    void SendFolderUpload(const std::string& localPath);
    // H_MOVE_FILE to the engine.
    void SendMove(const std::string& name, const std::string& filePath,
                  const std::string& destPath);
    // The remote path of a row.
    virtual std::string RemotePathOf(const HFileItem& item) const;
    // An upload of the user's ended with every byte on the server (remote path in the wire
    // encoding): the folder that holds it shows it, selected.
    void UploadFinished(const std::string& remotePath);

    HFileList* List() const { return m_list; }
    QToolBar* ToolBar() const { return m_toolBar; }
    HFileCaption* Caption() const { return m_caption; }
    // The toolbar button that posts `what` (filemsg::kParentFolder, ...), or null.
    QAction* Button(uint32_t what) const;
    // The question now open, if any.
    QMessageBox* Question() const { return m_question; }
    QFileDialog* UploadPanel() const { return m_uploadPanel; }
    QFileDialog* FolderPanel() const { return m_folderPanel; }
    QFileDialog* FolderUploadPanel() const { return m_folderUploadPanel; }
    // The preview now open, if any.
    HPreviewWindow* Preview() const;
    // Listings whose rows are still being made.
    size_t PendingListings() const;
    // Enables the toolbar buttons by the selection (and the access rights).
    void UpdateButtons();
    // Why the user may not do this to the row (null: none selected); "" when allowed.
    std::string WhyNot(uint32_t what, const HFileItem* row) const;
    bool Allowed(uint32_t what, const HFileItem* row) const { return WhyNot(what, row).empty(); }

protected:
    enum class Form { Tree, Single };
    HFileWindow(FileContext context, const QString& title, bool showModified, Form form,
                QWidget* parent);

    // What the one-folder window does differently.
    virtual void ReceiveListing(const kit::Message& message);
    virtual void ListingFailed(const kit::Message& message);
    virtual void OpenFolderRow(HFileItem* folder);
    virtual void Refresh();
    virtual std::string MakeFolderPath() const;
    virtual void UploadFile(const std::string& localPath);
    // The remote folder uploads go into now, "" for the top or ending in "\".
    virtual std::string UploadFolderPath() const;
    virtual void MoveDropped(const kit::Message& drop);
    virtual bool ButtonEnabled(uint32_t what) const;
    virtual void ParentFolder() {}

    // Makes the rows of a listing (on a thread when it is large) and hands them to apply on
    // this window's thread; a newer listing for the same key wins. Tree rows get fresh indexes.
    // apply adds the rows (HFileList::AddFileItems with the rows and the key they are sorted by).
    using ApplyRows = std::function<void(std::vector<std::unique_ptr<HFileItem>> rows,
                                         HFileListModel::SortKey sortedBy)>;
    void BuildRows(const kit::Message& listing, bool treeRows, uint64_t key, ApplyRows apply);
    // Posts 'FFRQ' for path with index and starts the busy indicator.
    void RequestListing(const std::string& path, int32_t index);
    // The file name of a local path in the wire encoding, and whether it names a file.
    static bool LocalFileName(const std::string& localPath, std::string* name);
    // A dropped or chosen path that is no file to upload: the status line says why, naming it.
    void SayNotUploaded(const std::string& localPath);
    // Opens a question; onOk runs when it is answered with "OK".
    void Ask(const QString& title, const QString& text, bool stopKind, std::function<void()> onOk);
    void ShowListingError(const std::string& text);
    uint32_t NextIndex() { return m_nextIndex++; }
    // The folder row a listing of this index goes under: it must still be there and open.
    HFileItem* ListingTarget(uint32_t index) const;
    const FileContext& Context() const { return m_context; }
    int32_t Encoding() const;

    // The folder at folder ("" the top, else its path without a trailing "\") was changed by
    // the user's own request: its rows are listed again, keeping what was open and selected,
    // and the row named select (when not empty) is selected. A folder not shown is left.
    virtual void FolderChanged(const std::string& folder, const std::string& select);
    // After a listing's rows went in under parent (null: the top level): reopens the folders
    // that were open before the listing and selects the row that was waited for.
    void RestoreRows(HFileItem* parent);
    // The path of the selected row now, for RestoreRows to select again.
    void KeepSelection();
    void SelectWhenListed(const std::string& path) { m_selectAfter = path; }

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildToolBar(Form form);
    void DownloadSelected();
    void DownloadSelectedTo();
    void DownloadFolderSelected();
    void MakeFolder();
    void GetInfo();
    // The selected file in a preview window: asked for with the preview option (a file over
    // the preview's limit is only said to be so).
    void PreviewSelected();
    void DeleteSelected();
    void ShowUploadPanel();
    void ShowFolderUploadPanel();
    // A local file or a whole local folder.
    void UploadLocal(const std::string& localPath);
    void RefsReceived(const kit::Message& message);
    void Dropped(const kit::Message& message);
    // A question whose buttons say what they do, and Cancel; defaultChoice -1 makes Cancel the
    // default.
    struct Choice {
        QString label;
        std::function<void()> action;
    };
    void Choose(const QString& title, const QString& text, const QString& detail,
                QMessageBox::Icon icon, std::vector<Choice> choices, int defaultChoice);
    // A name for a second copy in the download folder: "name (2).ext" and on.
    std::string FreeLocalName(const std::string& folder, const std::string& wireName) const;
    // Own changes (HFileWindowChanges.cpp). A request that changes the server's folders goes
    // out with a ticket; its end says whether to list the folders again or tell why not.
    struct Change {
        std::string failedText;  // "Could not delete “Notes.txt”."
        std::vector<std::pair<std::string, std::string>> folders;  // folder, row to select
        std::string gone;   // the remote path of a row that is no more
        bool opens = true;  // a closed folder opens to show the new row (not after a drag)
    };
    void SendChange(kit::Message request, Change change);
    void ChangeDone(const kit::Message& done);
    void SendMakeFolder(const kit::Message& request);
    // The open folder rows under parent (null: all), by remote path.
    void NoteExpanded(const HFileItem* parent);
    HFileItem* FindByPath(const std::string& path) const;

    FileContext m_context;
    std::unique_ptr<MessageBridge> m_bridge;
    std::unique_ptr<FileRowBuilder> m_rowBuilder;
    HFileList* m_list = nullptr;
    HFileCaption* m_caption = nullptr;
    QToolBar* m_toolBar = nullptr;
    std::map<uint32_t, QAction*> m_buttons;  // by what each posts
    QPointer<QMessageBox> m_question;
    QPointer<QFileDialog> m_uploadPanel;
    QPointer<QFileDialog> m_folderPanel;
    QPointer<QFileDialog> m_folderUploadPanel;
    QPointer<HPreviewWindow> m_preview;
    QTimer* m_pulse = nullptr;
    uint32_t m_nextIndex = 2;  // 1 stands for the root in listing requests
    bool m_closed = false;
    std::map<int32_t, Change> m_changes;  // by ticket
    std::set<std::string> m_reopen;       // folder rows to open again when they come back
    std::string m_selectAfter;            // the row to select when it comes back
};
