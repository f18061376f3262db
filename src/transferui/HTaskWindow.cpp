#include "transferui/HTaskWindow.h"

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/PathField.h"
#include "engine/RequestMessages.h"
#include "kit/AlertRequest.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"
#include "transfer/DownloadFileName.h"
#include "transfer/TransferMessages.h"
#include "transferui/HTaskView.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/Pictures.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using kit::FourCC;

namespace {

constexpr uint32_t MSG_REMOVE_TASK = FourCC("MREB");
constexpr uint32_t MSG_UPDATE_TOOLBAR = FourCC("MUTB");
constexpr int kToolBarHeight = 30;
constexpr int kPulseMs = 500;
// How often a row waiting for its pause looks at the clock.
constexpr int kStartCheckMs = 20;
// A stored frame narrower than this (damaged settings) would leave a window that cannot be
// widened again, as its width is fixed.
constexpr int kMinimumWidth = 100;
constexpr int kDefaultWidth = 440;
constexpr int kDefaultHeight = 240;
// Changes of the list that come together are written together.
constexpr int kSaveDelayMs = 300;

// The manager reports on the window's own thread while it acts, so the window hears at once.
class DirectTarget final : public kit::MessageTarget {
public:
    explicit DirectTarget(std::function<void(const kit::Message&)> receive)
        : m_receive(std::move(receive))
    {
    }
    bool Deliver(kit::Message message) override
    {
        m_receive(message);
        return true;
    }

private:
    const std::function<void(const kit::Message&)> m_receive;
};

}  // namespace

HTaskWindow::HTaskWindow(const kit::Rect& frame, HPrefs& prefs, kit::Messenger application,
                         SaveFrame saveFrame, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_prefs(prefs),
      m_app(std::move(application)),
      m_saveFrame(std::move(saveFrame)),
      m_transfers(std::make_unique<hl::TransferManager>(
          &prefs, kit::Messenger(std::make_shared<DirectTarget>(
                      [this](const kit::Message& report) { ManagerReport(report); }))))
{
    setWindowTitle(tr("Task"));
    setObjectName(QStringLiteral("taskwindow"));
    WindowKeys::AddCloseKeys(*this);
    // Delete acts on the row that has the focus, as the toolbar button does.
    connect(new QShortcut(QKeySequence(Qt::Key_Delete), this), &QShortcut::activated, this,
            [this] { MessageReceived(kit::Message(MSG_REMOVE_TASK)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setFixedHeight(kToolBarHeight);
    m_toolBar->setIconSize(QSize(20, 20));
    m_toolBar->setMovable(false);
    m_removeAction = new QAction(Pictures::Icon("BMP:DISCONNECT"), tr(kRemoveTip), this);
    m_removeAction->setObjectName(QStringLiteral("removebtn"));
    m_removeAction->setToolTip(tr(kRemoveTip));
    connect(m_removeAction, &QAction::triggered, this,
            [this] { MessageReceived(kit::Message(MSG_REMOVE_TASK)); });
    m_toolBar->addAction(m_removeAction);
    m_clearAction = new QAction(tr("Clear Finished"), this);
    m_clearAction->setObjectName(QStringLiteral("clearbtn"));
    m_clearAction->setToolTip(tr(kClearTip));
    connect(m_clearAction, &QAction::triggered, this, [this] { ClearFinished(); });
    m_toolBar->addAction(m_clearAction);
    m_resumeAllAction = new QAction(tr("Resume All"), this);
    m_resumeAllAction->setObjectName(QStringLiteral("resumeallbtn"));
    m_resumeAllAction->setToolTip(tr("Resume every paused transfer"));
    connect(m_resumeAllAction, &QAction::triggered, this, [this] { ResumeAll(); });
    m_toolBar->addAction(m_resumeAllAction);
    // The buttons must not take the focus from the row they are meant to act on.
    for (QAction* action : {m_removeAction, m_clearAction, m_resumeAllAction}) {
        if (QWidget* button = m_toolBar->widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
    }
    KeyboardAccess::NameToolBarExtension(*m_toolBar);
    layout->addWidget(m_toolBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("bscroll"));
    // The rows take the focus, never the area around them: the window's first row has it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAccessibleName(tr("Transfers"));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_mainView = new QWidget;
    m_mainView->setObjectName(QStringLiteral("mainview"));
    m_mainView->setBackgroundRole(QPalette::Window);
    m_mainView->setAutoFillBackground(true);
    m_mainView->resize(0, 0);
    m_scroll->setWidget(m_mainView);
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll);

    // The frame every settings file starts with is too narrow for a name and its progress.
    const bool chosen = frame != HPrefs::DefaultFrame("task_rect");
    int width = chosen ? int(frame.Width()) : kDefaultWidth;
    if (width < kMinimumWidth) width = kDefaultWidth;
    setGeometry(int(frame.left), int(frame.top), width,
                chosen ? std::max(int(frame.Height()), 60) : kDefaultHeight);
    WindowPlacement::KeepOnScreen(*this);
    width = this->width();
    // Not resizable horizontally.
    setMinimumWidth(width);
    setMaximumWidth(width);

    m_pulse = new QTimer(this);
    connect(m_pulse, &QTimer::timeout, this,
            [this] { MessageReceived(kit::Message(MSG_UPDATE_TOOLBAR)); });
    m_pulse->start(kPulseMs);
    m_startTimer = new QTimer(this);
    m_startTimer->setInterval(kStartCheckMs);
    connect(m_startTimer, &QTimer::timeout, this, [this] { StartDueRows(); });
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, [this] { SaveList(); });
    UpdateScrollBar();
    UpdateRemoveButton();
}

HTaskWindow::~HTaskWindow()
{
    // A change not written yet is written before the rows go.
    if (m_saveTimer->isActive()) SaveList();
    m_listClosed = true;
    RemoveAllView();
    // No engine report may arrive half way through the destruction of the widgets.
    StopReceiving();
}

void HTaskWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case MSG_TASK_ADD:
            AddTask(message);
            break;
        case MSG_TASK_UPDATE:
            if (const auto* update = message.Body<hl::TaskUpdate>()) {
                if (HTaskView* row = LookupProgressView(update->task))
                    row->SetValue(uint64_t(std::max<int32_t>(0, update->value)));
            }
            break;
        case MSG_TASK_SET_MAX:
            if (const auto* max = message.Body<hl::TaskSetMax>()) {
                if (HTaskView* row = LookupProgressView(max->task))
                    row->SetMaxValue(uint64_t(std::max<int32_t>(0, max->max)));
            }
            break;
        case MSG_TASK_REMOVE:
            if (const auto* gone = message.Body<hl::TaskRemove>();
                HTaskView* row = gone ? LookupProgressView(gone->task) : nullptr) {
                RemoveView(row);
                ShowHide(false);
            }
            break;
        case MSG_DOWNLOAD_GRANTED:
            TransferGranted(message, true);
            break;
        case MSG_UPLOAD_GRANTED:
            TransferGranted(message, false);
            break;
        case MSG_FOLDER_DOWNLOAD_GRANTED:
            TransferGranted(message, true);
            break;
        case MSG_FOLDER_UPLOAD_GRANTED:
            TransferGranted(message, false);
            break;
        case MSG_QUEUE_POSITION:
            if (const auto* place = message.Body<hl::QueuePosition>();
                HTaskView* row = place ? FindFileTrans(place->ref) : nullptr) {
                row->SetQueue(place->queue, false);
                m_transfers->SetServerQueue(row->TransferId(), place->queue);
            }
            break;
        case MSG_TASK_REMOVE_ALL: {
            // The connection went: the transfers that still wait or run go, the finished
            // rows stay.
            std::vector<HTaskView*> going;
            // Rows kept from before are no transfers of this connection; those that had asked
            // it for their transfer wait for the server again.
            for (HTaskView* row : m_rows) {
                if (row->ResumeState() == HTaskView::Resume::Asked)
                    row->SetResume(HTaskView::Resume::Waiting);
                else if (!row->IsFinished() && !row->IsPaused())
                    going.push_back(row);
            }
            m_asked.clear();
            for (HTaskView* row : going) RemoveView(row);
            ShowHide(false);
            UpdateRemoveButton();
            break;
        }
        case MSG_REMOVE_TASK:
            RemoveFocused();
            break;
        case hl::MSG_TRANSFER_ENDED:
            TransferEnded(message);
            break;
        case MSG_REQUEST_DONE:
            ResumeRequestDone(message);
            break;
        case MSG_UPDATE_TOOLBAR:
            UpdateRemoveButton();
            break;
        default:
            break;
    }
}

HTaskView* HTaskWindow::NewRow(const QString& label, uint32_t task, uint32_t type)
{
    auto* row = new HTaskView(label, task, type, m_mainView);
    connect(row, &HTaskView::cancelRequested, this, [this](HTaskView* r) { CancelOrRemove(r); });
    connect(row, &HTaskView::removeRequested, this, [this](HTaskView* r) { CancelOrRemove(r); });
    connect(row, &HTaskView::clearFinishedRequested, this, [this] { ClearFinished(); });
    connect(row, &HTaskView::resumeRequested, this, [this](HTaskView* r) { Resume(r); });
    connect(row, &HTaskView::resumeAllRequested, this, [this] { ResumeAll(); });
    return row;
}

namespace {

// The engine names its progress rows in English; the row shows them in the user's language.
// The table is what the translation tools read: keep it to the engine's labels.
[[maybe_unused]] constexpr const char* kEngineTaskLabels[] = {
    QT_TRANSLATE_NOOP("EngineTask", "Connecting..."),
    QT_TRANSLATE_NOOP("EngineTask", "Logging in ..."),
    QT_TRANSLATE_NOOP("EngineTask", "Getting user list..."),
    QT_TRANSLATE_NOOP("EngineTask", "Getting user information ..."),
    QT_TRANSLATE_NOOP("EngineTask", "Getting file information ..."),
    QT_TRANSLATE_NOOP("EngineTask", "Moving files..."),
    QT_TRANSLATE_NOOP("EngineTask", "Downloading file ..."),
    QT_TRANSLATE_NOOP("EngineTask", "Downloading folder ..."),
    QT_TRANSLATE_NOOP("EngineTask", "Uploading file ..."),
    QT_TRANSLATE_NOOP("EngineTask", "Uploading folder ..."),
    QT_TRANSLATE_NOOP("EngineTask", "Creating news category ..."),
    QT_TRANSLATE_NOOP("EngineTask", "Creating news folder ..."),
};

}  // namespace

QString HTaskWindow::EngineTaskLabel(const std::string& label)
{
    return QCoreApplication::translate("EngineTask", label.c_str());
}

void HTaskWindow::AddTask(const kit::Message& message)
{
    // The engine's own progress (a login, a listing) opens no list that is not wanted open.
    if (m_prefs.GetBool("taskiconfy")) ShowHide(true);
    const auto* task = message.Body<hl::TaskAdd>();
    if (!task) return;
    AddView(NewRow(EngineTaskLabel(task->label), task->task, uint32_t(task->type)));
}

void HTaskWindow::TransferGranted(const kit::Message& message, bool download)
{
    auto grant = hl::TransferManager::Grant::FromMessage(message);
    if (!grant) return;
    ShowHide(true);
    // The label is the name the file has on this machine.
    HTaskView* row = NewRow(QString::fromStdString(hl::TransferManager::ShownName(
                                *grant, m_prefs.GetInt32("encoding"))),
                            uint32_t(grant->task), HTaskView::kTransferType);
    row->SetFiles(grant->localPath, grant->remotePath);
    row->SetRef(grant->ref);
    row->SetDownload(download);
    std::string where = hl::ShownFilePath(grant->remotePath);
    TextUtils::ConvertToUTF8(where, m_prefs.GetInt32("encoding") - 1);
    row->SetRemoteShown(QString::fromStdString(where));
    if (grant->IsFolder()) row->SetFolder(true);
    row->SetQueue(grant->queue, true);
    HTaskView* resumed = ResumedRowFor(*grant);
    hl::SavedTransfer record;
    record.kind = grant->kind;
    record.encoding = m_prefs.GetInt32("encoding");
    if (resumed) {
        record = resumed->Record();
    } else {
        record.server = m_server;
        if (!record.server.Known()) record.server = {grant->address, grant->port, {}, false, {}};
        if (grant->kind == hl::TransferManager::Kind::FileDownload)
            record.size = grant->fileSize.value_or(0);
        if (grant->kind == hl::TransferManager::Kind::FileUpload)
            record.size = uint64_t(std::max<qint64>(0, QFileInfo(row->LocalPath().c_str()).size()));
    }
    row->SetRecord(record);
    AddView(row);
    if (resumed) {
        // The new row takes the paused one's place in the list.
        const int at = IndexOf(resumed);
        m_rows.pop_back();
        m_rows[size_t(at)] = row;
        for (auto it = m_asked.begin(); it != m_asked.end();)
            it = it->second == resumed ? m_asked.erase(it) : std::next(it);
        const bool focused = resumed->hasFocus();
        delete resumed;
        LayoutRows();
        if (focused) row->setFocus();
    }

    const hl::TransferTargets targets{row->Messenger(), Messenger(), m_app};
    // The manager reports a start or a wait at once, naming the row by its pointer.
    const hl::TransferManager::Id id = m_transfers->Add(std::move(*grant), targets, row);
    row->SetTransfer(m_transfers.get(), id);
    // Asked now: the manager forgets the transfer as it ends, and the finished row still opens it.
    row->SetOpenPath(QString::fromStdString(m_transfers->LocalPath(id).string()));
}

void HTaskWindow::ManagerReport(const kit::Message& report)
{
    const int index = IndexOf(static_cast<const HTaskView*>(report.GetPointer("pointer")));
    HTaskView* row = index < 0 ? nullptr : m_rows[size_t(index)];
    switch (report.what) {
        case hl::MSG_TRANSFER_QUEUED:
            if (row) row->SetTrailingText(tr("waiting queue..."));
            break;
        case hl::MSG_TRANSFER_STARTED:
            if (row) row->ShowStarted();
            break;
        case hl::MSG_TRANSFER_DELAYED:
            // Waits on a timer, not on the window's thread: the window stays responsive.
            if (!m_startTimer->isActive()) m_startTimer->start();
            break;
        default:
            break;
    }
}

void HTaskWindow::TransferEnded(const kit::Message& message)
{
    const hl::TransferManager::Id id = m_transfers->Ended(message);
    if (id == 0) return;
    HTaskView* row = nullptr;
    for (HTaskView* r : m_rows) {
        if (r->Type() == HTaskView::kTransferType && r->TransferId() == id) row = r;
    }
    if (!row) return;
    const auto result = hl::TransferResult(message.GetInt32("result"));
    if (!row->IsDownload() && result == hl::TransferResult::Done) {
        // The file window that shows the folder shows the new file.
        kit::Message finished(kUploadFinished);
        finished.AddString("remotepath", row->RemotePath());
        m_app.SendMessage(std::move(finished));
    }
    if (result == hl::TransferResult::Done || result == hl::TransferResult::Complete) {
        row->SetFinished();
        UpdateRemoveButton();
        ScheduleSave();
        return;
    }
    RemoveView(row);
    ShowHide(false);
}

void HTaskWindow::StartDueRows()
{
    m_transfers->StartDue();
    if (m_transfers->PendingStarts() == 0) m_startTimer->stop();
}

void HTaskWindow::RemoveFocused()
{
    if (m_rows.empty()) return;
    CancelOrRemove(FocusedRow());
}

void HTaskWindow::CancelOrRemove(HTaskView* row)
{
    // Progress rows of engine requests cannot be removed by the user.
    if (IndexOf(row) < 0 || row->Type() != HTaskView::kTransferType) return;
    // A paused row runs nothing: it leaves the list, its partial file stays where it is.
    if (row->IsFinished() || row->IsPaused()) {
        // The focus goes on to the row below, so that Delete clears one row after another.
        const int index = IndexOf(row);
        RemoveView(row);
        if (HTaskView* next = RowAt(std::min(index, CountRows() - 1))) next->setFocus();
        ShowHide(false);
        UpdateRemoveButton();
        return;
    }
    // A running transfer stops at once and reports 'MTRC'; a waiting one posts its own.
    m_transfers->Cancel(row->TransferId());
}

void HTaskWindow::ClearFinished()
{
    std::vector<HTaskView*> finished;
    for (HTaskView* row : m_rows)
        if (row->IsFinished()) finished.push_back(row);
    for (HTaskView* row : finished) RemoveView(row);
    ShowHide(false);
    UpdateRemoveButton();
}

void HTaskWindow::UpdateRemoveButton()
{
    m_clearAction->setEnabled(CountFinished() > 0);
    m_resumeAllAction->setEnabled(std::any_of(m_rows.begin(), m_rows.end(), [](const HTaskView* r) {
        return r->ResumeState() == HTaskView::Resume::Paused;
    }));
    if (m_rows.empty()) {
        m_removeAction->setEnabled(false);
        return;
    }
    const HTaskView* row = FocusedRow();
    if (row && row->Type() == HTaskView::kTransferType) m_removeAction->setEnabled(true);
}

// The cast gives null when the focus is on another kind of widget or on none, and IndexOf() turns
// null into -1, so the result is then null.
HTaskView* HTaskWindow::FocusedRow() const
{
    const int index = IndexOf(qobject_cast<const HTaskView*>(focusWidget()));
    return index < 0 ? nullptr : m_rows[size_t(index)];
}

void HTaskWindow::AddView(HTaskView* row)
{
    if (!row || IndexOf(row) >= 0) return;
    row->setParent(m_mainView);
    m_rows.push_back(row);
    LayoutRows();
    row->show();
    UpdateScrollBar();
    if (row->Type() == HTaskView::kTransferType) ScheduleSave();
}

void HTaskWindow::RemoveView(HTaskView* row)
{
    const int index = IndexOf(row);
    if (index < 0) return;
    m_rows.erase(m_rows.begin() + index);
    // The job first: it posts to the row until it is stopped.
    if (row->TransferId() != 0) m_transfers->Remove(row->TransferId());
    for (auto it = m_asked.begin(); it != m_asked.end();)
        it = it->second == row ? m_asked.erase(it) : std::next(it);
    const bool transfer = row->Type() == HTaskView::kTransferType;
    delete row;
    LayoutRows();
    UpdateScrollBar();
    if (transfer) ScheduleSave();
}

void HTaskWindow::RemoveAllView()
{
    std::vector<HTaskView*> rows;
    rows.swap(m_rows);
    m_asked.clear();
    m_transfers->RemoveAll();
    for (HTaskView* row : rows) delete row;
    LayoutRows();
    UpdateScrollBar();
}

// Position follows from the index alone: the third row sits at y = 60, and three rows make the
// main view 90 high. Any change to m_rows must be followed by this call to close gaps.
void HTaskWindow::LayoutRows()
{
    const int width = m_scroll->viewport()->width();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setGeometry(0, int(i) * HTaskView::kHeight, width, HTaskView::kHeight);
    }
    m_mainView->resize(width, int(m_rows.size()) * HTaskView::kHeight);
}

// Five rows in a viewport 100 high give a range of 0 to 50; two rows fit, and the negative
// difference is cut to 0.
void HTaskWindow::UpdateScrollBar()
{
    // The scroll area's range follows the main view: rows × 30 minus what is visible.
    m_scroll->verticalScrollBar()->setRange(
        0, std::max(0, int(m_rows.size()) * HTaskView::kHeight - m_scroll->viewport()->height()));
}

void HTaskWindow::ShowHide(bool show)
{
    // A transfer that starts shows where it stands; only "taskiconfy" hides the empty list.
    if (show) {
        if (isHidden()) this->show();
    } else if (m_prefs.GetBool("taskiconfy") && isVisible() && m_rows.empty()) {
        hide();
    }
}

void HTaskWindow::ShowAndRaise()
{
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void HTaskWindow::QuitRequested()
{
    StoreFrame();
    // Written as it stands, the transfers that still run among the paused: stopping them
    // below changes nothing in the file.
    SaveList();
    m_listClosed = true;
    m_saveTimer->stop();
    RemoveAllView();
}

// A given callback takes over completely: the preferences are then neither changed nor written
// here.
void HTaskWindow::StoreFrame()
{
    const kit::Rect frame = Frame();
    if (m_saveFrame) {
        m_saveFrame(frame);
    } else {
        m_prefs.SetData("task_rect", frame);
        m_prefs.StorePrefs();
    }
}

// Adds width and height because QRect::right() is one less than left plus width: left 10 and width
// 250 give 260 here, not 259. geometry() leaves out the title bar, matching the setGeometry() call
// that restores the frame.
kit::Rect HTaskWindow::Frame() const
{
    const QRect g = geometry();
    return {float(g.left()), float(g.top()), float(g.left() + g.width()),
            float(g.top() + g.height())};
}

void HTaskWindow::closeEvent(QCloseEvent* event)
{
    // The transfer list lives as long as the application (its frame is stored when that
    // quits): closing it hides it, and "Show Tasks" brings it back.
    event->ignore();
    hide();
}

// Only reacts to the resize and passes the event on, so the viewport still handles it as usual.
bool HTaskWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        LayoutRows();
        UpdateScrollBar();
    }
    return QWidget::eventFilter(watched, event);
}

HTaskView* HTaskWindow::LookupProgressView(uint32_t task) const
{
    // The request's transfer row has its number too, and a resumed one stands above it.
    for (HTaskView* row : m_rows) {
        if (row->Task() == task && row->Type() == HTaskView::kProgressType) return row;
    }
    return nullptr;
}

HTaskView* HTaskWindow::LookupTaskView(uint32_t task) const
{
    for (HTaskView* row : m_rows) {
        if (row->Task() == task) return row;
    }
    return nullptr;
}

HTaskView* HTaskWindow::FindFileTrans(uint32_t ref) const
{
    for (HTaskView* row : m_rows) {
        if (row->Type() == HTaskView::kTransferType && !row->IsFinished() && !row->IsPaused() &&
            row->Ref() == ref)
            return row;
    }
    return nullptr;
}

HTaskView* HTaskWindow::NextFileTrans(const HTaskView* row) const
{
    const int index = IndexOf(row);
    if (index < 0) return nullptr;
    for (size_t i = size_t(index) + 1; i < m_rows.size(); ++i) {
        if (m_rows[i]->Type() == HTaskView::kTransferType && !m_rows[i]->IsFinished() &&
            !m_rows[i]->IsPaused())
            return m_rows[i];
    }
    return nullptr;
}

int HTaskWindow::CountFileTrans() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const HTaskView* row) {
        return row->Type() == HTaskView::kTransferType && !row->IsFinished() && !row->IsPaused();
    }));
}

int HTaskWindow::CountPaused() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const HTaskView* row) { return row->IsPaused(); }));
}

int HTaskWindow::CountFinished() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const HTaskView* row) { return row->IsFinished(); }));
}

// Null for an index out of range, with negative ones caught before the cast to size_t.
HTaskView* HTaskWindow::RowAt(int index) const
{
    return index >= 0 && index < CountRows() ? m_rows[size_t(index)] : nullptr;
}

// Compares addresses without reading through the pointer, so TransferEnded() may pass one whose
// row has been deleted. Null or unlisted gives -1.
int HTaskWindow::IndexOf(const HTaskView* row) const
{
    if (!row) return -1;
    const auto it = std::find(m_rows.begin(), m_rows.end(), row);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

// --- The list kept across a restart ---

void HTaskWindow::KeepListIn(const std::filesystem::path& file)
{
    m_listFile = file;
    m_listClosed = false;
    hl::TransferList::Loaded loaded = hl::TransferList::Load(file);
    if (!loaded.note.empty()) qWarning("%s", loaded.note.c_str());
    for (hl::SavedTransfer& record : loaded.list) RestoreRow(std::move(record));
    // What came back is in the file already.
    m_saveTimer->stop();
    UpdateRemoveButton();
}

void HTaskWindow::RestoreRow(hl::SavedTransfer record)
{
    HTaskView* row = NewRow(QString::fromStdString(record.label), 0, HTaskView::kTransferType);
    row->SetFiles(record.localPath, record.remotePath);
    row->SetDownload(record.IsDownload());
    row->SetRemoteShown(QString::fromStdString(record.remoteShown));
    if (record.IsFolder()) row->SetFolder(true);
    row->SetOpenPath(QString::fromStdString(record.openPath));
    QString note;
    if (record.state == hl::SavedTransfer::State::Paused) {
        std::error_code ec;
        if (record.kind == hl::TransferManager::Kind::FileDownload) {
            // The partial file says how far the download got, whatever the list said.
            const uint64_t held = hl::DownloadFileName::HeldFor(record.openPath);
            if (held == 0 && record.done > 0) note = tr("partial file gone, starts over");
            record.done = held;
            // Whole under its own name: it ended as the program quit, before the list heard.
            if (record.size > 0 && held == record.size &&
                !std::filesystem::exists(hl::DownloadFileName::PartialOf(record.openPath), ec))
                record.state = hl::SavedTransfer::State::Finished;
        } else if (!record.IsDownload() && !std::filesystem::exists(record.localPath, ec)) {
            note = tr("the file to send is gone");
        }
    }
    row->SetRecord(record);
    if (record.state == hl::SavedTransfer::State::Paused) {
        // One paused row per partial file: two resumed together would write the same file.
        for (HTaskView* other : m_rows) {
            if (other->IsPaused() && other->IsDownload() == record.IsDownload() &&
                other->IsFolder() == record.IsFolder() && other->LocalPath() == record.localPath &&
                other->RemotePath() == record.remotePath) {
                RemoveView(other);
                break;
            }
        }
    }
    if (record.state == hl::SavedTransfer::State::Finished) {
        row->SetMaxValue(std::max<uint64_t>(record.size, 1));
        row->SetFinished();
    } else {
        row->SetPaused(note);
    }
    AddView(row);
}

void HTaskWindow::ScheduleSave()
{
    if (m_listFile.empty() || m_listClosed) return;
    if (!m_saveTimer->isActive()) m_saveTimer->start();
}

bool HTaskWindow::SaveList()
{
    m_saveTimer->stop();
    if (m_listFile.empty() || m_listClosed) return false;
    std::vector<hl::SavedTransfer> list;
    for (const HTaskView* row : m_rows) {
        if (row->Type() == HTaskView::kTransferType) list.push_back(row->Record());
    }
    std::string error;
    if (hl::TransferList::Save(m_listFile, list, &error)) {
        m_saveFailed = false;
        return true;
    }
    if (!m_saveFailed) qWarning("%s", error.c_str());
    m_saveFailed = true;
    return false;
}

void HTaskWindow::SetServer(const hl::TransferServer& server)
{
    m_server = server;
    if (!m_server.Known()) return;
    std::vector<HTaskView*> waiting;
    for (HTaskView* row : m_rows) {
        if (row->ResumeState() == HTaskView::Resume::Waiting && row->Server().SameAs(server))
            waiting.push_back(row);
    }
    for (HTaskView* row : waiting) SendResume(row);
}

void HTaskWindow::Resume(HTaskView* row)
{
    if (IndexOf(row) < 0 || row->ResumeState() != HTaskView::Resume::Paused) return;
    if (!row->IsDownload()) {
        std::error_code ec;
        if (!std::filesystem::exists(row->LocalPath(), ec)) {
            m_app.SendMessage(kit::MakeAlertRequest(
                tr("Cannot Resume").toStdString(),
                tr("\u201C%1\u201D cannot be sent on: the file %2 is not there any more.")
                    .arg(row->Label(), QString::fromStdString(row->LocalPath()))
                    .toStdString(),
                kit::AlertKind::Stop));
            return;
        }
    }
    if (m_server.Known() && row->Server().SameAs(m_server)) {
        SendResume(row);
        return;
    }
    row->SetResume(HTaskView::Resume::Waiting);
    UpdateRemoveButton();
    const hl::TransferServer& server = row->Server();
    kit::Message wanted(kServerWanted);
    wanted.AddString("address", server.address);
    wanted.AddInt32("port", server.port);
    wanted.AddString("login", server.login);
    wanted.AddBool("tls", server.tls);
    wanted.AddString("name", server.name);
    m_app.SendMessage(std::move(wanted));
}

void HTaskWindow::ResumeAll()
{
    std::vector<HTaskView*> paused;
    for (HTaskView* row : m_rows)
        if (row->ResumeState() == HTaskView::Resume::Paused) paused.push_back(row);
    // Rows of the server logged in to go at once; of the others only one server is asked for,
    // the first in the list: the rest wait until theirs is connected to.
    const HTaskView* other = nullptr;
    for (HTaskView* row : paused) {
        const bool here = m_server.Known() && row->Server().SameAs(m_server);
        if (here || !other || row->Server().SameAs(other->Server())) {
            if (!here && !other) other = row;
            Resume(row);
        } else {
            row->SetResume(HTaskView::Resume::Waiting);
        }
    }
    UpdateRemoveButton();
}

void HTaskWindow::SendResume(HTaskView* row)
{
    const hl::SavedTransfer record = row->Record();
    hl::WirePath remote;
    for (std::string_view level : hl::SplitPath(record.remotePath, hl::kFilePathSeparator)) {
        if (!level.empty()) remote.push_back(hl::WireName{std::string(level), {}});
    }
    kit::Message request;
    switch (record.kind) {
        case hl::TransferManager::Kind::FileDownload: {
            // From where the partial file ends; nothing there (it went away) starts over.
            const uint64_t held = hl::DownloadFileName::HeldFor(
                hl::DownloadFileName::TargetOf(record.localPath, record.remotePath, record.encoding)
                    .path);
            request = kit::Message::Of(
                MSG_FILE_GET, hl::FileGet{remote, record.localPath,
                                          uint32_t(std::min<uint64_t>(held, UINT32_MAX)), false});
            break;
        }
        case hl::TransferManager::Kind::FolderDownload:
            // The folder job goes on with each item where its partial file ends.
            request = kit::Message::Of(MSG_FOLDER_GET, hl::FolderGet{remote, record.localPath});
            break;
        case hl::TransferManager::Kind::FileUpload:
            // The server's resume record says where its copy ends.
            request = kit::Message::Of(MSG_FILE_PUT, hl::FilePut{remote, record.localPath, 1});
            break;
        case hl::TransferManager::Kind::FolderUpload:
            request = kit::Message::Of(MSG_FOLDER_PUT, hl::FolderPut{remote, record.localPath});
            break;
    }
    const int32_t ticket = m_nextTicket++;
    if (m_nextTicket > kFirstTicket + 0xFFFF) m_nextTicket = kFirstTicket;
    request.ticket = ticket;
    m_asked[ticket] = row;
    row->SetResume(HTaskView::Resume::Asked);
    UpdateRemoveButton();
    if (!m_engine.SendMessage(std::move(request))) {
        m_asked.erase(ticket);
        row->SetPaused(tr("could not ask the server"));
    }
}

HTaskView* HTaskWindow::ResumedRowFor(const hl::TransferManager::Grant& grant) const
{
    // The one that asked for it; else a paused row of the same transfer, which the new one
    // supersedes: two rows must never write one partial file.
    HTaskView* same = nullptr;
    for (HTaskView* row : m_rows) {
        if (row->IsPaused() && row->IsDownload() == grant.IsDownload() &&
            row->IsFolder() == grant.IsFolder() && row->RemotePath() == grant.remotePath &&
            row->LocalPath() == grant.localPath) {
            if (row->ResumeState() == HTaskView::Resume::Asked) return row;
            if (!same) same = row;
        }
    }
    return same;
}

void HTaskWindow::ResumeRequestDone(const kit::Message& message)
{
    const auto it = m_asked.find(message.ticket);
    if (it == m_asked.end()) return;
    HTaskView* row = it->second;
    m_asked.erase(it);
    const auto* done = message.Body<hl::RequestDone>();
    // A grant took the row's place already, or is on its way.
    if (!done || !done->Failed() || IndexOf(row) < 0 ||
        row->ResumeState() != HTaskView::Resume::Asked)
        return;
    row->SetPaused(tr("the server refused"));
    UpdateRemoveButton();
    m_app.SendMessage(
        kit::MakeAlertRequest(tr("Cannot Resume").toStdString(),
                              tr("The server did not let \u201C%1\u201D go on: %2")
                                  .arg(row->Label(), QString::fromStdString(done->failure))
                                  .toStdString(),
                              kit::AlertKind::Stop));
}
