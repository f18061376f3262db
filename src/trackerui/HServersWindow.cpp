#include "trackerui/HServersWindow.h"

#include "engine/TrackerList.h"
#include "store/BookmarkFile.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"
#include "trackerui/HTrackerListDialog.h"
#include "trackerui/ServersMessages.h"
#include "widgets/Pictures.h"
#include "widgets/WindowFrame.h"
#include "widgets/WindowKeys.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <thread>

namespace {

enum TrackerColumn { kTrackerName, kTrackerServers, kTrackerStatus };

}  // namespace

// One tracker asked on a thread of its own; destroying it stops the fetch at once.
class HServersWindow::Fetch {
public:
    Fetch(hl::TrackerClient::Address address, hl::TrackerClient::Options options,
          kit::Messenger window, int generation, int index)
    {
        m_thread = std::thread([this, address, options, window, generation, index] {
            auto tagged = [&](uint32_t what) {
                kit::Message m(what);
                m.AddInt32("generation", generation);
                m.AddInt32("index", index);
                return m;
            };
            const auto result =
                m_client.Fetch(address, options, [&](const std::vector<hl::TrackerServer>& more) {
                    kit::Message batch = tagged(serversmsg::kBatch);
                    for (const hl::TrackerServer& s : more) {
                        batch.AddString("address", s.address);
                        batch.AddInt32("port", s.port);
                        batch.AddInt32("users", s.users);
                        batch.AddString("name", s.name);
                        batch.AddString("description", s.description);
                    }
                    window.SendMessage(batch);
                });
            kit::Message done = tagged(serversmsg::kDone);
            done.AddBool("ok", result.ok);
            done.AddString("error", result.ok ? result.note : result.error);
            window.SendMessage(done);
        });
    }
    ~Fetch()
    {
        m_client.Cancel();
        m_thread.join();
    }

private:
    hl::TrackerClient m_client;
    std::thread m_thread;
};

HServersWindow::HServersWindow(ServersContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Servers"));
    BuildControls();
    WindowFrame::Place(m_context.prefs, kFrameKey, *this, QSize(760, 480));
    // Escape empties the filter first, as a search field does; the next one closes.
    WindowKeys::AddCloseKeys(*this, [this] {
        if (m_filterBox->text().isEmpty()) return true;
        m_filterBox->clear();
        return false;
    });
    m_filterBox->setFocus();  // a person opens this window to look for a server by name
    Refresh();
}

HServersWindow::~HServersWindow()
{
    StopReceiving();
    StopFetches();
}

void HServersWindow::BuildControls()
{
    m_filterBox = new QLineEdit(this);
    m_filterBox->setPlaceholderText(tr("Filter by name or description"));
    m_filterBox->setClearButtonEnabled(true);
    m_filterBox->setAccessibleName(tr("Filter servers"));
    // The field's clear button is a picture only.
    for (QToolButton* clear : m_filterBox->findChildren<QToolButton*>()) {
        clear->setAccessibleName(tr("Clear the filter"));
        clear->setAccessibleDescription(tr("Shows every server again"));
    }
    connect(m_filterBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.SetFilterText(text);
        UpdateCount();
    });
    auto* refresh = new QPushButton(Pictures::Icon("BMP:REFRESH"), tr("Refresh"), this);
    refresh->setToolTip(tr("Ask every tracker again"));
    connect(refresh, &QPushButton::clicked, this, &HServersWindow::Refresh);
    auto* edit = new QPushButton(tr("Trackers…"), this);
    edit->setToolTip(tr("Add, remove or reorder the trackers"));
    connect(edit, &QPushButton::clicked, this, &HServersWindow::EditTrackers);
    auto* top = new QHBoxLayout;
    top->addWidget(m_filterBox, 1);
    top->addWidget(refresh);
    top->addWidget(edit);

    m_trackers = new QTreeWidget(this);
    m_trackers->setColumnCount(3);
    m_trackers->setAccessibleName(tr("Trackers"));
    m_trackers->setHeaderLabels({tr("Tracker"), tr("Servers"), tr("Status")});
    m_trackers->setRootIsDecorated(false);
    m_trackers->setMaximumHeight(110);
    m_trackers->header()->setStretchLastSection(true);
    m_trackers->setColumnWidth(kTrackerName, 220);
    m_trackers->setColumnWidth(kTrackerServers, 70);

    m_filter.setSourceModel(&m_model);
    m_filter.setSortRole(HServerListModel::kSortRole);
    m_filter.setSortCaseSensitivity(Qt::CaseInsensitive);
    m_table = new QTreeView(this);
    m_table->setModel(&m_filter);
    m_table->setAccessibleName(tr("Servers"));
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(HServerListModel::kUsers, Qt::DescendingOrder);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setAllColumnsShowFocus(true);
    const int widths[] = {220, 60, 300, 150, 150};
    const QStringList stored =
        QString::fromStdString(m_context.prefs.GetString(kColumnsKey)).split(QLatin1Char(','));
    for (int c = 0; c < HServerListModel::kColumnCount; ++c) {
        const int w = c < stored.size() ? stored[c].toInt() : 0;
        m_table->setColumnWidth(c, w >= 20 && w <= 2000 ? w : widths[c]);
    }
    // Double click, or Enter, as the desktop's own lists activate a row.
    connect(m_table, &QTreeView::activated, this,
            [this](const QModelIndex& index) { ConnectTo(index.row()); });
    connect(m_table, &QTreeView::customContextMenuRequested, this, &HServersWindow::ShowMenu);

    m_count = new QLabel(this);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_trackers);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_count);
}

void HServersWindow::StopFetches()
{
    // Each fetch ends at once when it is destroyed, so this never waits on a tracker.
    m_fetches.clear();
}

void HServersWindow::Refresh()
{
    StopFetches();
    ++m_generation;
    m_model.Clear();
    m_seen.clear();
    m_trackers->clear();
    m_asked = hl::TrackerList::Load(m_context.prefs);
    m_perTracker.assign(m_asked.size(), 0);

    hl::TrackerClient::Options options;
    options.firewall = hl::TrackerList::Firewall(m_context.prefs);
    for (size_t i = 0; i < m_asked.size(); ++i) {
        auto* row = new QTreeWidgetItem(m_trackers);
        row->setText(kTrackerName,
                     QString::fromStdString(hl::TrackerClient::FormatAddress(m_asked[i])));
        auto* busy = new QProgressBar(m_trackers);
        busy->setRange(0, 0);  // moving: the tracker is being asked
        busy->setTextVisible(false);
        busy->setMaximumHeight(14);
        m_trackers->setItemWidget(row, kTrackerStatus, busy);
        m_fetches.push_back(
            std::make_unique<Fetch>(m_asked[i], options, Messenger(), m_generation, int(i)));
    }
    if (m_asked.empty()) {
        auto* row = new QTreeWidgetItem(m_trackers);
        row->setText(kTrackerName, tr("No trackers"));
        row->setText(kTrackerStatus, tr("Add one with \"Trackers…\""));
    }
    UpdateCount();
}

void HServersWindow::SetTrackers(const std::vector<hl::TrackerClient::Address>& trackers)
{
    hl::TrackerList::Store(m_context.prefs, trackers);
    m_context.prefs.StorePrefs();
    Refresh();
}

void HServersWindow::EditTrackers()
{
    auto* dialog = new HTrackerListDialog(hl::TrackerList::Load(m_context.prefs), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { SetTrackers(dialog->Trackers()); });
    dialog->open();
}

QString HServersWindow::Shown(const std::string& wire) const
{
    std::string text = wire;
    const int32_t encoding = m_context.prefs.GetInt32("encoding");
    if (encoding != 0) TextUtils::ConvertToUTF8(text, encoding - 1);
    TextUtils::ConvertReturnsToLF(text);
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

void HServersWindow::MessageReceived(const kit::Message& message)
{
    // Anything from an earlier round of asking belongs to a list that is gone.
    if (message.GetInt32("generation") != m_generation) return;
    if (message.what == serversmsg::kBatch) Batch(message);
    if (message.what == serversmsg::kDone) Done(message);
}

void HServersWindow::Batch(const kit::Message& message)
{
    const int index = message.GetInt32("index");
    if (index < 0 || size_t(index) >= m_asked.size()) return;
    const QString tracker =
        QString::fromStdString(hl::TrackerClient::FormatAddress(m_asked[size_t(index)]));
    std::vector<HServerListModel::Row> rows;
    const size_t n = message.CountValues("address");
    for (size_t i = 0; i < n; ++i) {
        HServerListModel::Row r;
        const std::string address = message.GetString("address", {}, i);
        r.port = uint16_t(message.GetInt32("port", 0, i));
        if (!m_seen.insert(address + ":" + std::to_string(r.port)).second) continue;
        r.address = QString::fromStdString(address);
        r.users = uint16_t(message.GetInt32("users", 0, i));
        r.name = Shown(message.GetString("name", {}, i));
        r.description = Shown(message.GetString("description", {}, i));
        r.tracker = tracker;
        rows.push_back(std::move(r));
    }
    m_perTracker[size_t(index)] += int(n);
    if (QTreeWidgetItem* row = m_trackers->topLevelItem(index))
        row->setText(kTrackerServers, QString::number(m_perTracker[size_t(index)]));
    m_model.Append(std::move(rows));
    UpdateCount();
}

void HServersWindow::Done(const kit::Message& message)
{
    const int index = message.GetInt32("index");
    QTreeWidgetItem* row = m_trackers->topLevelItem(index);
    if (!row) return;
    m_trackers->removeItemWidget(row, kTrackerStatus);
    row->setText(kTrackerServers, QString::number(m_perTracker[size_t(index)]));
    if (message.GetBool("ok")) {
        // A list cut off says why, but what came is a list all the same.
        const QString note = QString::fromStdString(message.GetString("error"));
        row->setText(kTrackerStatus, note.isEmpty() ? tr("Done") : tr("Done: %1").arg(note));
        row->setToolTip(kTrackerStatus, note);
        row->setForeground(kTrackerStatus, palette().color(QPalette::Text));
    } else {
        const QString error = QString::fromStdString(message.GetString("error"));
        row->setText(kTrackerStatus, error);
        row->setToolTip(kTrackerStatus, error);
        row->setForeground(kTrackerStatus, QColor(0xc0, 0x1c, 0x28));
    }
}

int HServersWindow::ShownCount() const
{
    return m_filter.rowCount();
}

void HServersWindow::UpdateCount()
{
    const int known = m_model.rowCount();
    const int shown = m_filter.rowCount();
    m_count->setText(shown == known ? tr("%n server(s) found", "", known)
                                    : tr("%1 of %n server(s) shown", "", known).arg(shown));
}

const HServerListModel::Row& HServersWindow::ShownServer(int row) const
{
    return m_model.At(m_filter.mapToSource(m_filter.index(row, 0)).row());
}

void HServersWindow::ConnectTo(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_filter.rowCount()) return;
    const HServerListModel::Row& r = ShownServer(shownRow);
    Bookmark guest;
    guest.address = r.address.toStdString();
    guest.port = uint16_t(r.port);
    m_context.application.SendMessage(kit::Message::Of(serversmsg::kConnectRequest, guest));
}

void HServersWindow::ConnectWithLogin(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_filter.rowCount()) return;
    const HServerListModel::Row& r = ShownServer(shownRow);
    kit::Message open(serversmsg::kConnectWindow);
    open.AddString("address", r.address.toStdString());
    open.AddInt16("port", int16_t(r.port));
    m_context.owner.SendMessage(open);
}

void HServersWindow::AddToBookmarks(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_filter.rowCount()) return;
    const HServerListModel::Row& r = ShownServer(shownRow);
    kit::Message open(serversmsg::kAddBookmark);
    open.AddString("name", r.name.toStdString());
    open.AddString("address", r.address.toStdString());
    open.AddInt16("port", int16_t(r.port));
    m_context.owner.SendMessage(open);
}

void HServersWindow::ShowMenu(const QPoint& at)
{
    const QModelIndex index = m_table->indexAt(at);
    if (!index.isValid()) return;
    const int row = index.row();
    QMenu menu(this);
    menu.addAction(tr("&Connect"), this, [this, row] { ConnectTo(row); });
    menu.addAction(tr("Connect with &Login…"), this, [this, row] { ConnectWithLogin(row); });
    menu.addAction(tr("&Add to Bookmarks…"), this, [this, row] { AddToBookmarks(row); });
    menu.addSeparator();
    menu.addAction(tr("Copy A&ddress"), this, [this, row] {
        QGuiApplication::clipboard()->setText(HServerListModel::AddressText(ShownServer(row)));
    });
    menu.exec(m_table->viewport()->mapToGlobal(at));
}

void HServersWindow::closeEvent(QCloseEvent* event)
{
    StopFetches();
    WindowFrame::Save(m_context.prefs, kFrameKey, *this);
    QStringList widths;
    for (int c = 0; c < HServerListModel::kColumnCount; ++c)
        widths << QString::number(m_table->columnWidth(c));
    m_context.prefs.SetData(kColumnsKey, widths.join(QLatin1Char(',')).toStdString());
    m_context.prefs.StorePrefs();
    QWidget::closeEvent(event);
}
