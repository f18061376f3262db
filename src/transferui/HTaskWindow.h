#pragma once

#include "kit/FourCC.h"

#include "engine/EngineClock.h"
#include "kit/Geometry.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "transfer/TransferList.h"
#include "transfer/TransferManager.h"
#include "widgets/MessageReceiver.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class HPrefs;
class HTaskView;
class QAction;
class QScrollArea;
class QTimer;
class QToolBar;

// The transfer list, titled "Task": one row per pending engine request and per file
// transfer, stacked in the order they came. Its TransferManager runs the transfers and keeps
// the local download queue ("queue_download"); the window hands it the grants, the server's
// queue positions, the user's cancel of a transfer (the toolbar, the row's menu or Delete) and
// the jobs' ends, and shows what it reports. A row goes as its transfer ends, but for one that
// ended whole: it stays until cleared. With "taskiconfy" it shows itself when a row comes and
// hides itself when the last one goes.
//
// The engine posts to Messenger(): 'MADD', 'MUPD', 'MSMT', 'MRET', 'MDOT', 'MUPT', 'MQUE',
// 'MALL'. The rows' jobs post 'MTRC' to it when they end. Nothing here waits for a transfer
// thread longer than a moment: cancelling closes the transfer connection.
class HTaskWindow : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    // Stores the window's frame under "task_rect".
    using SaveFrame = std::function<void(const kit::Rect& frame)>;

    static constexpr const char* kRemoveTip = QT_TR_NOOP("Cancel or remove the selected transfer");
    static constexpr const char* kClearTip = QT_TR_NOOP("Clear finished transfers");
    // An engine progress row's label, in the user's language.
    static QString EngineTaskLabel(const std::string& label);
    // To the application: an upload put its last byte on the server ("remotepath", wire).
    static constexpr uint32_t kUploadFinished = kit::FourCC("TUPF");
    // To the application: rows wait to resume on a server that is not the one logged in:
    // "address", "login", "name" strings, "port" int32, "tls" bool.
    static constexpr uint32_t kServerWanted = kit::FourCC("TSRV");
    // The tickets of the resume requests the window sends the engine; their MSG_REQUEST_DONE
    // comes back to the window.
    static constexpr int32_t kFirstTicket = 0x54520000;  // "TR"
    static bool OwnsTicket(int32_t ticket)
    {
        return ticket >= kFirstTicket && ticket <= kFirstTicket + 0xFFFF;
    }

    // frame: the setting "task_rect". prefs: "queue_download", "taskiconfy" and what the rows
    // need; it must outlive the window. application: the transfers' alerts and the "transfer
    // done" sound. saveFrame: empty stores into prefs and writes the settings file.
    HTaskWindow(const kit::Rect& frame, HPrefs& prefs, kit::Messenger application,
                SaveFrame saveFrame = {}, QWidget* parent = nullptr);
    // Stops every transfer that still runs.
    ~HTaskWindow() override;

    // The transfer list is kept in this file from now on: what it holds comes back as rows,
    // unfinished ones paused, and every change of the list is written to it (a moment later,
    // many changes in one write) and on quit. Without a call nothing is kept.
    void KeepListIn(const std::filesystem::path& file);
    // Writes the list now, if it is kept; false when the file could not be written.
    bool SaveList();
    // Where resume requests go.
    void SetEngine(kit::Messenger engine) { m_engine = std::move(engine); }
    // The server logged in to: new rows belong to it, and rows waiting for it resume. Empty
    // (ServerGone) once the connection has ended.
    void SetServer(const hl::TransferServer& server);
    void ServerGone() { m_server = {}; }
    const hl::TransferServer& Server() const { return m_server; }
    // The user resumes a paused row, or every paused row. A row on the server logged in to asks
    // for its transfer at once; one on another server waits for it and the application is
    // asked for that server (kServerWanted).
    void Resume(HTaskView* row);
    void ResumeAll();
    int CountPaused() const;

    void MessageReceived(const kit::Message& message) override;

    // Takes the row and puts it under the others.
    void AddView(HTaskView* row);
    // Deletes the row (stopping its transfer) and moves the rows below it up.
    void RemoveView(HTaskView* row);
    void RemoveAllView();
    void UpdateScrollBar();
    // Only with "taskiconfy": show the hidden window, or hide a shown one that has no rows.
    void ShowHide(bool show);
    // The application quits: stores the frame under "task_rect" and stops every transfer.
    void QuitRequested();
    // The main window's "Show Tasks": restored if minimised, shown if hidden, and raised.
    void ShowAndRaise();
    // The clock the pause between queued transfers is measured on (the system's unless set);
    // a test puts in one it moves by hand.
    void SetClock(std::shared_ptr<const EngineClock> clock)
    {
        m_transfers->SetClock(std::move(clock));
    }
    // Queued rows that wait for their pause to pass.
    size_t PendingStarts() const { return m_transfers->PendingStarts(); }

    // The first row of any type with this task number.
    HTaskView* LookupTaskView(uint32_t task) const;
    // The engine's progress row of the request with this task number.
    HTaskView* LookupProgressView(uint32_t task) const;
    // The first transfer row with this reference number.
    HTaskView* FindFileTrans(uint32_t ref) const;
    // The first transfer row after the given one.
    HTaskView* NextFileTrans(const HTaskView* row) const;
    // Transfer rows still waiting or running (finished ones stay in the list but do not count).
    int CountFileTrans() const;
    int CountFinished() const;
    // Takes every finished row out of the list.
    void ClearFinished();
    int CountRows() const { return int(m_rows.size()); }
    HTaskView* RowAt(int index) const;

    QAction* RemoveAction() const { return m_removeAction; }
    QAction* ClearAction() const { return m_clearAction; }
    QAction* ResumeAllAction() const { return m_resumeAllAction; }
    QScrollArea* ScrollView() const { return m_scroll; }
    QWidget* MainView() const { return m_mainView; }
    kit::Rect Frame() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddTask(const kit::Message& message);
    void TransferGranted(const kit::Message& message, bool download);
    void TransferEnded(const kit::Message& message);
    void RemoveFocused();
    // A finished row leaves the list; a waiting or running one is cancelled.
    void CancelOrRemove(HTaskView* row);
    void UpdateRemoveButton();
    void LayoutRows();
    void StoreFrame();
    HTaskView* FocusedRow() const;
    int IndexOf(const HTaskView* row) const;
    HTaskView* NewRow(const QString& label, uint32_t task, uint32_t type);
    // What the manager reports, as it happens.
    void ManagerReport(const kit::Message& report);
    // Starts the rows whose pause has passed on the clock.
    void StartDueRows();
    // A row of the kept list.
    void RestoreRow(hl::SavedTransfer record);
    // The list changed: it is written a moment later.
    void ScheduleSave();
    // Asks the engine for a waiting row's transfer again, resumed where it stopped.
    void SendResume(HTaskView* row);
    // The paused row a new grant carries on, or null.
    HTaskView* ResumedRowFor(const hl::TransferManager::Grant& grant) const;
    void ResumeRequestDone(const kit::Message& message);

    HPrefs& m_prefs;
    const kit::Messenger m_app;
    SaveFrame m_saveFrame;
    QToolBar* m_toolBar = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_resumeAllAction = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_mainView = nullptr;
    QTimer* m_pulse = nullptr;
    QTimer* m_startTimer = nullptr;  // runs while a row waits for its pause
    std::vector<HTaskView*> m_rows;  // children of the main view, top to bottom
    std::unique_ptr<hl::TransferManager> m_transfers;
    std::filesystem::path m_listFile;  // empty: nothing kept
    bool m_listClosed = false;         // the application quits: the list was written last
    bool m_saveFailed = false;         // said once in the log
    QTimer* m_saveTimer = nullptr;
    kit::Messenger m_engine;
    hl::TransferServer m_server;
    int32_t m_nextTicket = kFirstTicket;
    std::map<int32_t, HTaskView*> m_asked;  // resume requests by ticket
};
