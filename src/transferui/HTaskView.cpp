#include "transferui/HTaskView.h"

#include "transfer/FolderTransferJob.h"
#include "transfer/TransferManager.h"
#include "transfer/TransferMessages.h"
#include "transferui/TaskRowAccessible.h"
#include "widgets/Pictures.h"
#include "widgets/ShowURL.h"
#include "widgets/SizeWords.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int64_t> g_nextSerial{1};

// The stripes step once per tick while a transfer connects.
constexpr int kPoleTickMs = 100;

}  // namespace

HTaskView::HTaskView(const QString& label, uint32_t task, uint32_t type, QWidget* parent)
    : QWidget(parent),
      m_task(task),
      m_type(type),
      m_serial(g_nextSerial.fetch_add(1)),
      m_label(label),
      m_barColor(QColor::fromRgb(QRgb(kDefaultBarColor)))
{
    TaskRowAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    setFixedHeight(kHeight);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
}

HTaskView::~HTaskView()
{
    StopReceiving();
}

void HTaskView::SetTransfer(const hl::TransferManager* manager, int64_t id)
{
    m_manager = manager;
    m_transferId = id;
}

void HTaskView::SetFiles(const std::string& localPath, const std::string& remotePath)
{
    m_localPath = localPath;
    m_remotePath = remotePath;
}

void HTaskView::SetRemoteShown(const QString& shown)
{
    m_remoteShown = shown;
    setToolTip(m_label + WhereText());
}

QString HTaskView::WhereText() const
{
    if (m_remoteShown.isEmpty()) return QString();
    QString where =
        QLatin1Char('\n') + (m_download ? tr("From %1") : tr("To %1")).arg(m_remoteShown);
    // A row from an earlier run may belong to another server than the one connected to.
    if (m_resume != Resume::None && m_record.server.Known())
        where +=
            QLatin1Char('\n') + tr("On %1").arg(QString::fromStdString(m_record.server.Shown()));
    return where;
}

void HTaskView::SetRecord(const hl::SavedTransfer& record)
{
    m_record = record;
    // Until the job says the file's size, the one it came with.
    if (m_fileSize == 0) m_fileSize = record.size;
    if (!m_remoteShown.isEmpty()) setToolTip(m_label + WhereText());
}

hl::SavedTransfer HTaskView::Record() const
{
    hl::SavedTransfer r = m_record;
    r.localPath = m_localPath;
    r.remotePath = m_remotePath;
    r.openPath = m_openPath.toStdString();
    r.remoteShown = m_remoteShown.toStdString();
    // A folder's label names the item on its way; a file's may have been made safe by the job.
    r.label = (m_folder && !m_folderName.isEmpty() ? m_folderName : m_label).toStdString();
    if (m_finished) {
        r.state = hl::SavedTransfer::State::Finished;
        if (m_fileSize > 0) r.size = m_fileSize;
        r.done = r.size;
        return r;
    }
    r.state = hl::SavedTransfer::State::Paused;
    // A row that never ran since it came back says what it came back with.
    if (m_resume != Resume::None) return r;
    if (m_fileSize > 0) r.size = m_fileSize;
    if (m_bytesKnown) r.done = m_folder ? m_value : m_heldBefore + m_value;
    return r;
}

void HTaskView::SetPaused(const QString& note)
{
    m_pauseNote = note;
    m_fileSize = m_record.size;
    m_max = std::max<uint64_t>(m_record.size, 1);
    m_value = std::min(m_record.done, m_max);
    SetBusy(false);
    SetResume(Resume::Paused);
}

void HTaskView::SetResume(Resume state)
{
    m_resume = state;
    const QString server = QString::fromStdString(m_record.server.Shown());
    QString text;
    switch (state) {
        case Resume::None:
            return;
        case Resume::Paused: {
            // Its server too: it may not be the one connected to.
            text = m_record.server.Known() ? tr("Paused on %1").arg(server) : tr("Paused");
            if (m_record.size > 0)
                text += QStringLiteral(" \u2014 ") +
                        tr("%1 of %2").arg(SizeText(m_record.done), SizeText(m_record.size));
            else if (m_record.done > 0)
                text += QStringLiteral(" \u2014 ") + SizeText(m_record.done);
            if (!m_pauseNote.isEmpty()) text += QStringLiteral(" \u2014 ") + m_pauseNote;
            break;
        }
        case Resume::Waiting:
            text = tr("Waiting for %1\u2026").arg(server);
            break;
        case Resume::Asked:
            text = tr("Asking %1\u2026").arg(server);
            break;
    }
    SetTrailingText(text);
    if (!m_remoteShown.isEmpty()) setToolTip(m_label + WhereText());
}

void HTaskView::SetFolder(bool folder)
{
    m_folder = folder;
    m_folderName = m_label;
}

void HTaskView::SetQueue(uint32_t position, bool first)
{
    if (first)
        SetMaxValue(position);
    else
        Update(int64_t(m_queue) - int64_t(position));
    m_queue = position;
    if (position != 0 || first) {
        SetTrailingText(tr("waiting queue: %1").arg(position));
    }
}

void HTaskView::SetFinished()
{
    if (m_finished) return;
    m_finished = true;
    SetBusy(false);
    m_value = m_max = std::max<uint64_t>(m_max, 1);
    m_ownProgress = true;
    QString text = tr("Done");
    if (!IsFolder()) {
        const QFileInfo local(m_openPath);
        const uint64_t shown =
            m_fileSize > 0 ? m_fileSize : uint64_t(std::max<qint64>(0, local.size()));
        text = tr("Done \u2014 %1").arg(SizeText(shown));
    } else if (!m_folderName.isEmpty()) {
        m_label = m_folderName;  // not the last item moved
    }
    m_trailing = text;
    update();
    NotifyAccessible(QAccessible::DescriptionChanged);
    NotifyAccessible(QAccessible::ValueChanged);
}

bool HTaskView::OpenFile() const
{
    if (m_openPath.isEmpty()) return false;
    return ShowURL(QUrl::fromLocalFile(m_openPath).toString());
}

bool HTaskView::ShowInFolder() const
{
    if (m_openPath.isEmpty()) return false;
    return ShowURL(QUrl::fromLocalFile(QFileInfo(m_openPath).absolutePath()).toString());
}

void HTaskView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_type != kTransferType) return;
    if (!hasFocus()) setFocus(Qt::PopupFocusReason);
    // Not the row's child: Remove from List and Clear Finished delete the row while the menu
    // still runs, and a child would go with it.
    QMenu menu;
    menu.setObjectName(QStringLiteral("taskmenu"));
    if (m_finished) {
        // A file moved or deleted since leaves nothing to open.
        const bool here = !m_openPath.isEmpty() && QFileInfo::exists(m_openPath);
        menu.addAction(tr("&Open"), this, [this] { OpenFile(); })->setEnabled(here);
        menu.addAction(tr("Show in &Folder"), this, [this] { ShowInFolder(); })->setEnabled(here);
        menu.addSeparator();
        menu.addAction(tr("&Remove from List"), this, [this] { Q_EMIT removeRequested(this); });
    } else if (m_resume != Resume::None) {
        menu.addAction(tr("Re&sume"), this, [this] { Q_EMIT resumeRequested(this); })
            ->setEnabled(m_resume == Resume::Paused);
        menu.addAction(tr("Resume &All"), this, [this] { Q_EMIT resumeAllRequested(); });
        menu.addSeparator();
        menu.addAction(tr("&Remove from List"), this, [this] { Q_EMIT removeRequested(this); });
    } else {
        menu.addAction(m_download ? tr("&Cancel Download") : tr("&Cancel Upload"), this,
                       [this] { Q_EMIT cancelRequested(this); });
    }
    menu.addAction(tr("C&lear Finished"), this, [this] { Q_EMIT clearFinishedRequested(); });
    menu.exec(event->globalPos());
}

bool HTaskView::HasStarted() const
{
    return m_manager && m_manager->HasStarted(m_transferId);
}

bool HTaskView::IsRunning() const
{
    return m_manager && m_manager->IsRunning(m_transferId);
}

void HTaskView::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case hl::MSG_TRANSFER_STATUS:
            // The job's own terse progress ("42% 17KB") gives way to the row's words.
            if (!m_ownProgress) SetTrailingText(QString::fromStdString(message.GetString("text")));
            break;
        case hl::MSG_TRANSFER_RESET:
            m_value = 0;
            m_label = QString::fromStdString(message.GetString("text"));
            m_trailing.clear();
            update();
            NotifyAccessible(QAccessible::NameChanged);
            NotifyAccessible(QAccessible::ValueChanged);
            break;
        case hl::MSG_TRANSFER_MAXIMUM:
            SetBusy(false);
            m_bytesKnown = true;
            SetMaxValue(uint64_t(std::max<int64_t>(0, message.GetInt64("max_value"))));
            if (!IsFolder()) {
                m_runClock.start();
                m_heldBefore = 0;
                const int64_t whole = message.GetInt64("file_size", 0);
                const int64_t run = message.GetInt64("max_value", 0);
                if (whole > run && run >= 0) m_heldBefore = uint64_t(whole - run);
            }
            // The file's own size, never the byte count of the transfer connection.
            if (message.HasField("file_size")) {
                m_fileSize = uint64_t(std::max<int64_t>(0, message.GetInt64("file_size")));
                setToolTip(m_label + WhereText() + QLatin1Char('\n') +
                           tr("%n byte(s)", "", int(message.GetInt64("file_size"))));
            }
            break;
        case hl::MSG_TRANSFER_ADVANCE:
            // "done" is exact even when the bar held the queue positions before.
            if (message.HasField("done"))
                SetValue(uint64_t(std::max<int64_t>(0, message.GetInt64("done"))));
            else
                Update(message.GetInt32("data"));
            if (!IsFolder() && m_runClock.isValid() && message.HasField("total")) {
                m_ownProgress = true;
                const auto done = uint64_t(std::max<int64_t>(0, message.GetInt64("done")));
                const auto total = uint64_t(std::max<int64_t>(0, message.GetInt64("total")));
                SetTrailingText(ProgressText(m_heldBefore + done, m_heldBefore + total,
                                             double(m_runClock.elapsed()) / 1000.0));
            }
            break;
        case hl::MSG_TRANSFER_BAR_COLOR:
            SetBarColor(QColor::fromRgb(QRgb(message.GetInt32("color"))));
            break;
        case hl::MSG_FOLDER_PROGRESS:
            FolderProgress(message);
            break;
        default:
            break;
    }
}

QString HTaskView::SizeText(uint64_t bytes)
{
    return SizeWords::Of(bytes);
}

QString HTaskView::ProgressText(uint64_t done, uint64_t total, double seconds)
{
    QString text = tr("%1 of %2").arg(SizeText(done), SizeText(total));
    // A speed from the first fraction of a second says nothing yet.
    if (seconds < 0.5 || done == 0) return text;
    const double speed = double(done) / seconds;
    text = tr("%1 \u2014 %2/s").arg(text, SizeText(uint64_t(speed)));
    if (done >= total) return text;
    const auto left = uint64_t(double(total - done) / speed + 0.5);
    QString when;
    if (left < 60)
        when = tr("%1 s").arg(left);
    else if (left < 3600)
        when = tr("%1 min").arg((left + 30) / 60);
    else
        when = tr("%1 h %2 min").arg(left / 3600).arg((left % 3600) / 60);
    return tr("%1 \u2014 %2 left").arg(text, when);
}

void HTaskView::FolderProgress(const kit::Message& message)
{
    m_bytesKnown = true;
    m_fileSize = uint64_t(std::max<int64_t>(0, message.GetInt64("bytes_total")));
    const QString name = QString::fromStdString(message.GetString("name"));
    SetLabel(name.isEmpty() ? m_folderName : m_folderName + QStringLiteral("/") + name);
    const int32_t total = message.GetInt32("items_total");
    QString tip = tr("%1 of %n item(s)", "", total).arg(message.GetInt32("items_done"));
    if (const int32_t skipped = message.GetInt32("skipped"); skipped > 0)
        tip = tr("%1 (%2 skipped)").arg(tip).arg(skipped);
    tip += QLatin1Char('\n') + tr("%1 of %2 bytes")
                                   .arg(message.GetInt64("bytes_done"))
                                   .arg(message.GetInt64("bytes_total"));
    setToolTip(m_folderName + WhereText() + QStringLiteral("\n") + tip);
}

void HTaskView::SetLabel(const QString& label)
{
    if (label == m_label) return;
    m_label = label;
    update();
    NotifyAccessible(QAccessible::NameChanged);
}

void HTaskView::SetTrailingText(const QString& text)
{
    if (text == m_trailing) return;
    m_trailing = text;
    update();
    NotifyAccessible(QAccessible::DescriptionChanged);
}

void HTaskView::SetMaxValue(uint64_t maximum)
{
    m_max = maximum;
    m_value = std::min(m_value, m_max);
    update();
    NotifyAccessible(QAccessible::ValueChanged);
}

void HTaskView::SetValue(uint64_t value)
{
    const uint64_t was = m_value;
    m_value = std::min(value, m_max);
    update();
    if (m_value != was) NotifyAccessible(QAccessible::ValueChanged);
}

void HTaskView::Update(int64_t delta)
{
    if (delta < 0) {
        const uint64_t down = uint64_t(-(delta + 1)) + 1;
        SetValue(down >= m_value ? 0 : m_value - down);
    } else {
        const uint64_t up = uint64_t(delta);
        SetValue(up > m_max - m_value ? m_max : m_value + up);
    }
}

void HTaskView::SetBarColor(const QColor& color)
{
    m_barColor = color;
    update();
}

void HTaskView::SetBusy(bool busy)
{
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy && !m_poleTimer) {
        m_poleTimer = new QTimer(this);
        connect(m_poleTimer, &QTimer::timeout, this, [this] {
            m_polePhase = m_polePhase == 0 ? 5 : m_polePhase - 1;
            update(BarRect());
        });
    }
    if (m_poleTimer) {
        if (busy)
            m_poleTimer->start(kPoleTickMs);
        else
            m_poleTimer->stop();
    }
    update();
}

QRect HTaskView::BarRect() const
{
    return QRect(4, 15, std::max(0, width() - 8), kBarHeight);
}

void HTaskView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));

    // Label on the left, trailing text on the right, above the bar.
    const QRect line(4, 1, std::max(0, width() - 8), 14);
    const QFontMetrics fm(font());
    p.setPen(pal.color(QPalette::WindowText));
    const int trailingWidth = m_trailing.isEmpty() ? 0 : fm.horizontalAdvance(m_trailing) + 6;
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, m_trailing);
    const QRect labelRect = line.adjusted(0, 0, -trailingWidth, 0);
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(m_label, Qt::ElideMiddle, labelRect.width()));

    const QRect bar = BarRect();
    p.setPen(QColor(150, 150, 150));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    const QRect inside = bar.adjusted(1, 1, -1, -1);
    p.fillRect(inside, pal.color(QPalette::Base));
    if (m_busy) {
        if (m_pole.isNull()) m_pole = Pictures::Pixmap("BMP:BARBERPOLE", 6);
        if (!m_pole.isNull()) p.drawTiledPixmap(inside, m_pole, QPoint(m_polePhase, 0));
    } else if (m_max > 0 && m_value > 0) {
        const double part = double(std::min(m_value, m_max)) / double(m_max);
        const int filled = int(inside.width() * part);
        p.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()), m_barColor);
    }

    // The outline shows which row the toolbar and Delete act on.
    p.setPen(m_focused ? pal.color(QPalette::Highlight) : pal.color(QPalette::Window));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void HTaskView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
}

void HTaskView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (m_finished && event->button() == Qt::LeftButton) OpenFile();
}

void HTaskView::NotifyAccessible(int change) const
{
    if (!QAccessible::isActive()) return;
    auto* self = const_cast<HTaskView*>(this);
    if (change == QAccessible::ValueChanged) {
        QAccessibleValueChangeEvent event(self, QVariant::fromValue<qulonglong>(m_value));
        QAccessible::updateAccessibility(&event);
        return;
    }
    QAccessibleEvent event(self, QAccessible::Event(change));
    QAccessible::updateAccessibility(&event);
}

void HTaskView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (m_finished) OpenFile();
        return;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End)
        return QWidget::keyPressEvent(event);
    QList<HTaskView*> rows;
    if (parentWidget()) rows = parentWidget()->findChildren<HTaskView*>(Qt::FindDirectChildrenOnly);
    rows.removeIf([](const HTaskView* r) { return r->isHidden(); });
    std::sort(rows.begin(), rows.end(),
              [](const HTaskView* a, const HTaskView* b) { return a->y() < b->y(); });
    const qsizetype here = rows.indexOf(this);
    if (here < 0 || rows.isEmpty()) return;
    qsizetype to = here;
    if (key == Qt::Key_Up) to = std::max<qsizetype>(0, here - 1);
    if (key == Qt::Key_Down) to = std::min<qsizetype>(rows.size() - 1, here + 1);
    if (key == Qt::Key_Home) to = 0;
    if (key == Qt::Key_End) to = rows.size() - 1;
    rows[to]->setFocus(Qt::OtherFocusReason);
}

void HTaskView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A row reached by the keyboard is scrolled into view.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            scroll->ensureWidgetVisible(this, 0, 0);
            break;
        }
    }
    if (m_focused) return;
    m_focused = true;
    update();
}

void HTaskView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (!m_focused) return;
    m_focused = false;
    update();
}
