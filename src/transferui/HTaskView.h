#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"
#include "transfer/TransferList.h"
#include "widgets/MessageReceiver.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

namespace hl {
class TransferManager;
}

// One row of the transfer list: a bar with a label above it on the left and a trailing text
// on the right. A type 1 row shows the progress of a pending engine request; a type 2 row
// shows one download or upload that the window's TransferManager runs. The job reports to the
// row through the row's own messenger, so the row only ever changes on the GUI thread.
class HTaskView : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    static constexpr uint32_t kProgressType = 1;
    static constexpr uint32_t kTransferType = 2;
    static constexpr int kHeight = 30;
    static constexpr int kBarHeight = 12;
    // The bar colour of a download, 0x00RRGGBB.
    static constexpr int32_t kDefaultBarColor = 0x003296FF;
    // Kept for what still names a row by its serial; 'MTRC' names its transfer by the
    // manager's id.
    static constexpr const char* kSerialField = "row_serial";

    HTaskView(const QString& label, uint32_t task, uint32_t type, QWidget* parent = nullptr);
    ~HTaskView() override;

    // The transfer the row shows: asked whether it started and runs. The manager must outlive
    // the row's questions.
    void SetTransfer(const hl::TransferManager* manager, int64_t id);
    int64_t TransferId() const { return m_transferId; }
    void SetFiles(const std::string& localPath, const std::string& remotePath);
    // Where the file is on the server, as the program shows remote paths ("/a/b"): the
    // tooltip names it.
    void SetRemoteShown(const QString& shown);
    void SetRef(uint32_t ref) { m_ref = ref; }
    void SetDownload(bool download) { m_download = download; }
    // A whole folder's transfer: the label names the folder and the row shows the items and
    // bytes done.
    void SetFolder(bool folder);
    bool IsFolder() const { return m_folder; }

    // The server's waiting-queue position. The first call sets the bar's maximum to it; later
    // ones fill the bar as the row moves up.
    void SetQueue(uint32_t position, bool first);
    // The manager started the transfer's job: the bar shows stripes until the bytes move.
    void ShowStarted() { SetBusy(true); }

    // The file or folder the transfer reads or writes here, as the manager names it: what
    // Open and Show in Folder act on.
    void SetOpenPath(const QString& path) { m_openPath = path; }
    QString OpenPath() const { return m_openPath; }
    // A transfer that ended whole stays in the list until cleared: its bar full, its
    // trailing text "Done — 512 MB", and its menu offers Open and Show in Folder.
    void SetFinished();
    bool IsFinished() const { return m_finished; }
    // What the row keeps across a restart: its server, paths and kind, set as it is made. The
    // state, the size and the bytes done are filled in from the row as it stands.
    void SetRecord(const hl::SavedTransfer& record);
    hl::SavedTransfer Record() const;
    const hl::TransferServer& Server() const { return m_record.server; }

    // A transfer kept from an earlier run, or one the user resumes: it runs no job. Paused
    // waits for the user; Waiting for its server's login; Asked for the server's grant, which
    // makes a new row in its place.
    enum class Resume { None, Paused, Waiting, Asked };
    // Paused with the bar at the bytes done; `note` says what became of the local file.
    void SetPaused(const QString& note = QString());
    void SetResume(Resume state);
    Resume ResumeState() const { return m_resume; }
    bool IsPaused() const { return m_resume != Resume::None; }

    // Open hands the file to the desktop; Show in Folder opens the folder that holds it.
    bool OpenFile() const;
    bool ShowInFolder() const;

    // Where the job posts the row's updates ('MSTT', 'MRES', 'MMAX', 'MUPP', 'MBCL').
    void MessageReceived(const kit::Message& message) override;

    // The bar.
    void SetLabel(const QString& label);
    void SetTrailingText(const QString& text);
    void SetMaxValue(uint64_t maximum);
    void SetValue(uint64_t value);
    // Moves the value by delta, kept between 0 and the maximum.
    void Update(int64_t delta);
    void SetBarColor(const QColor& color);

    QString Label() const { return m_label; }
    QString TrailingText() const { return m_trailing; }
    // "62 bytes", "1 byte", "2.5 KB", "52.0 MB", "512 MB", "2.0 GB".
    static QString SizeText(uint64_t bytes);
    // What a running file transfer says of itself: "52.0 MB of 512 MB — 2.5 MB/s — 3 min left".
    static QString ProgressText(uint64_t done, uint64_t total, double seconds);
    uint64_t Value() const { return m_value; }
    uint64_t MaxValue() const { return m_max; }
    QColor BarColor() const { return m_barColor; }
    // True while a started transfer has not yet said how much it moves: the bar shows stripes.
    bool IsBusy() const { return m_busy; }
    bool HasFocusOutline() const { return m_focused; }

    uint32_t Task() const { return m_task; }
    uint32_t Type() const { return m_type; }
    uint32_t Queue() const { return m_queue; }
    uint32_t Ref() const { return m_ref; }
    bool IsDownload() const { return m_download; }
    const std::string& LocalPath() const { return m_localPath; }
    const std::string& RemotePath() const { return m_remotePath; }
    int64_t Serial() const { return m_serial; }
    // True once the manager started the row's transfer.
    bool HasStarted() const;
    bool IsRunning() const;

Q_SIGNALS:
    // The row's menu: stop this transfer, or take a finished row out of the list.
    void cancelRequested(HTaskView* row);
    void removeRequested(HTaskView* row);
    void clearFinishedRequested();
    // A paused row's menu: resume it, or every paused row.
    void resumeRequested(HTaskView* row);
    void resumeAllRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Up, Down, Home and End move between the rows; Enter opens a finished row's file.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void FolderProgress(const kit::Message& message);
    void SetBusy(bool busy);
    QRect BarRect() const;
    // Tells assistive technology that the row's name, state or bar changed.
    void NotifyAccessible(int change) const;

    // "\nFrom /a/b" or "\nTo /a/b", for the tooltip; empty when the row has no remote path.
    QString WhereText() const;

    const hl::TransferManager* m_manager = nullptr;
    int64_t m_transferId = 0;
    QTimer* m_poleTimer = nullptr;

    const uint32_t m_task;
    const uint32_t m_type;
    const int64_t m_serial;
    uint32_t m_queue = 0;
    bool m_download = true;
    bool m_folder = false;
    std::string m_localPath;
    std::string m_remotePath;
    uint32_t m_ref = 0;
    QString m_folderName;  // a folder row's label before the item being moved
    QString m_remoteShown;
    QString m_openPath;
    uint64_t m_fileSize = 0;  // the file's whole size, once the job said it
    bool m_finished = false;
    hl::SavedTransfer m_record;
    Resume m_resume = Resume::None;
    QString m_pauseNote;

    QString m_label;
    QString m_trailing;
    // The row says its progress in its own words once the bytes move (file rows only).
    QElapsedTimer m_runClock;
    bool m_ownProgress = false;
    uint64_t m_heldBefore = 0;  // a resume's bytes already here
    bool m_bytesKnown = false;  // the bar counts bytes now, not queue places
    uint64_t m_value = 0;
    uint64_t m_max = 10;
    QColor m_barColor;
    bool m_busy = false;
    int m_polePhase = 5;
    QPixmap m_pole;  // loaded when first drawn
    bool m_focused = false;
};
