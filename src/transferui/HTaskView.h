#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/MessageReceiver.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HPrefs;
class QTimer;

namespace hl {
class TransferJob;
}

// One row of the transfer list: a bar with a label above it on the left and a trailing text
// on the right. A type 1 row shows the progress of a pending engine request and has no thread;
// a type 2 row owns one download or upload and the job that runs it on a thread of its own.
// The job reports to the row through the row's own messenger, so the row only ever changes on
// the GUI thread; when the job ends it reports 'MTRC' to the owner (the window).
class HTaskView : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    static constexpr uint32_t kProgressType = 1;
    static constexpr uint32_t kTransferType = 2;
    static constexpr int kHeight = 30;
    static constexpr int kBarHeight = 12;
    // The bar colour of a download, 0x00RRGGBB.
    static constexpr int32_t kDefaultBarColor = 0x003296FF;
    // 'MTRC' of a row carries its serial under this name as well as "pointer": a report that
    // arrives after its row has gone is then never taken for a newer row at the same address.
    static constexpr const char* kSerialField = "row_serial";

    // prefs gives "encoding" and the firewall settings of the job, and must outlive the row.
    // owner receives 'MTRC'; app receives the job's alerts and the "transfer done" sound.
    HTaskView(const QString& label, uint32_t task, uint32_t type, HPrefs& prefs,
              kit::Messenger owner, kit::Messenger app, QWidget* parent = nullptr);
    // A running transfer is stopped and waited for (a moment); nothing is posted.
    ~HTaskView() override;

    // tlsFingerprint: the certificate the transfer connection must show ("" without TLS).
    void SetServer(const std::string& address, uint16_t port,
                   const std::string& tlsFingerprint = {});
    void SetFiles(const std::string& localPath, const std::string& remotePath);
    void SetRefAndSize(uint32_t ref, uint32_t size);
    // A download's grant in full: field 108 in 64 bits (the bytes the connection carries) and
    // field 207 (the file's size) when the server sent it.
    void SetTransferSizes(uint64_t transferSize, std::optional<uint64_t> fileSize);
    void SetDownload(bool download) { m_download = download; }
    // The data fork offset the download request asked for: the data is written from there.
    // Without one it is appended to the local file.
    void SetResumeOffset(uint32_t offset) { m_resumeOffset = offset; }
    // A whole folder's download of this many items (files and folders): the row runs a
    // FolderDownloadJob and shows the items and bytes done.
    void SetFolderItems(uint32_t items) { m_folderItems = items; }
    // A whole local folder's upload: the walk and size its grant carries. The row runs a
    // FolderUploadJob.
    void SetFolderUpload(const kit::Message& grant);
    bool IsFolder() const { return m_folderItems.has_value() || m_folderUpload != nullptr; }

    // The server's waiting-queue position. The first call sets the bar's maximum to it; later
    // ones fill the bar as the row moves up, and position 0 starts the transfer.
    void SetQueue(uint32_t position, bool first);
    // Starts the transfer thread, once, and only while the server's queue position is 0.
    void Start();
    // A row that never started posts 'MTRC' to its owner; a running one is stopped at once
    // and its job posts 'MTRC' as it ends.
    void Cancel();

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
    uint32_t Size() const { return m_size; }
    bool IsDownload() const { return m_download; }
    const std::string& LocalPath() const { return m_localPath; }
    const std::string& RemotePath() const { return m_remotePath; }
    int64_t Serial() const { return m_serial; }
    // True once a thread was started for the row.
    bool HasStarted() const;
    bool IsRunning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void StartJob();
    void FolderProgress(const kit::Message& message);
    void SetBusy(bool busy);
    QRect BarRect() const;

    HPrefs& m_prefs;
    const kit::Messenger m_owner;
    const kit::Messenger m_app;
    std::unique_ptr<hl::TransferJob> m_job;
    QTimer* m_poleTimer = nullptr;

    const uint32_t m_task;
    const uint32_t m_type;
    const int64_t m_serial;
    uint32_t m_queue = 0;
    bool m_download = true;
    std::string m_address;
    uint16_t m_port = 0;
    std::string m_tlsFingerprint;
    std::string m_localPath;
    std::string m_remotePath;
    uint32_t m_ref = 0;
    uint32_t m_size = 0;
    std::optional<uint64_t> m_transferSize;
    std::optional<uint64_t> m_fileSize;
    std::optional<uint32_t> m_resumeOffset;
    std::optional<uint32_t> m_folderItems;
    std::unique_ptr<kit::Message> m_folderUpload;  // the grant of a folder upload
    QString m_folderName;  // a folder row's label before the item being moved
    int32_t m_encoding = 0;
    bool m_cancelled = false;  // cancelled before it ever started: it never will

    QString m_label;
    QString m_trailing;
    // The row says its progress in its own words once the bytes move (file rows only).
    QElapsedTimer m_runClock;
    bool m_ownProgress = false;
    uint64_t m_heldBefore = 0;  // a resume's bytes already here
    uint64_t m_value = 0;
    uint64_t m_max = 10;
    QColor m_barColor;
    bool m_busy = false;
    int m_polePhase = 5;
    QPixmap m_pole;  // loaded when first drawn
    bool m_focused = false;
};
