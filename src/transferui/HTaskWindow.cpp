#include "transferui/HTaskWindow.h"

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/PathField.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"
#include "transfer/TransferMessages.h"
#include "transferui/HTaskView.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/Pictures.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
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
    // The buttons must not take the focus from the row they are meant to act on.
    for (QAction* action : {m_removeAction, m_clearAction}) {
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
    UpdateScrollBar();
    UpdateRemoveButton();
}

HTaskWindow::~HTaskWindow()
{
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
                if (HTaskView* row = LookupTaskView(update->task))
                    row->SetValue(uint64_t(std::max<int32_t>(0, update->value)));
            }
            break;
        case MSG_TASK_SET_MAX:
            if (const auto* max = message.Body<hl::TaskSetMax>()) {
                if (HTaskView* row = LookupTaskView(max->task))
                    row->SetMaxValue(uint64_t(std::max<int32_t>(0, max->max)));
            }
            break;
        case MSG_TASK_REMOVE:
            if (const auto* gone = message.Body<hl::TaskRemove>();
                HTaskView* row = gone ? LookupTaskView(gone->task) : nullptr) {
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
            for (HTaskView* row : m_rows)
                if (!row->IsFinished()) going.push_back(row);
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
    return row;
}

void HTaskWindow::AddTask(const kit::Message& message)
{
    // The engine's own progress (a login, a listing) opens no list that is not wanted open.
    if (m_prefs.GetBool("taskiconfy")) ShowHide(true);
    const auto* task = message.Body<hl::TaskAdd>();
    if (!task) return;
    AddView(NewRow(QString::fromStdString(task->label), task->task, uint32_t(task->type)));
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
    AddView(row);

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
    if (row->IsFinished()) {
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
    if (m_rows.empty()) {
        m_removeAction->setEnabled(false);
        return;
    }
    const HTaskView* row = FocusedRow();
    if (row && row->Type() == HTaskView::kTransferType) m_removeAction->setEnabled(true);
}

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
}

void HTaskWindow::RemoveView(HTaskView* row)
{
    const int index = IndexOf(row);
    if (index < 0) return;
    m_rows.erase(m_rows.begin() + index);
    // The job first: it posts to the row until it is stopped.
    if (row->TransferId() != 0) m_transfers->Remove(row->TransferId());
    delete row;
    LayoutRows();
    UpdateScrollBar();
}

void HTaskWindow::RemoveAllView()
{
    std::vector<HTaskView*> rows;
    rows.swap(m_rows);
    m_transfers->RemoveAll();
    for (HTaskView* row : rows) delete row;
    LayoutRows();
    UpdateScrollBar();
}

void HTaskWindow::LayoutRows()
{
    const int width = m_scroll->viewport()->width();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setGeometry(0, int(i) * HTaskView::kHeight, width, HTaskView::kHeight);
    }
    m_mainView->resize(width, int(m_rows.size()) * HTaskView::kHeight);
}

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
    RemoveAllView();
}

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

bool HTaskWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        LayoutRows();
        UpdateScrollBar();
    }
    return QWidget::eventFilter(watched, event);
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
        if (row->Type() == HTaskView::kTransferType && !row->IsFinished() && row->Ref() == ref)
            return row;
    }
    return nullptr;
}

HTaskView* HTaskWindow::NextFileTrans(const HTaskView* row) const
{
    const int index = IndexOf(row);
    if (index < 0) return nullptr;
    for (size_t i = size_t(index) + 1; i < m_rows.size(); ++i) {
        if (m_rows[i]->Type() == HTaskView::kTransferType && !m_rows[i]->IsFinished())
            return m_rows[i];
    }
    return nullptr;
}

int HTaskWindow::CountFileTrans() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const HTaskView* row) {
        return row->Type() == HTaskView::kTransferType && !row->IsFinished();
    }));
}

int HTaskWindow::CountFinished() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const HTaskView* row) { return row->IsFinished(); }));
}

HTaskView* HTaskWindow::RowAt(int index) const
{
    return index >= 0 && index < CountRows() ? m_rows[size_t(index)] : nullptr;
}

int HTaskWindow::IndexOf(const HTaskView* row) const
{
    if (!row) return -1;
    const auto it = std::find(m_rows.begin(), m_rows.end(), row);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}
