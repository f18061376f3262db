#pragma once

#include "engine/TrackerClient.h"
#include "kit/Messenger.h"
#include "trackerui/HServerListModel.h"
#include "widgets/MessageReceiver.h"

#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

class HPrefs;
class QLabel;
class QLineEdit;
class QTreeView;
class QTreeWidget;

// What the servers window needs: the settings ("trackers", the firewall, "encoding", its
// frame), the application for connecting, and the main window for the connect and bookmark
// windows it opens filled in.
struct ServersContext {
    HPrefs& prefs;
    kit::Messenger application;
    kit::Messenger owner;
};

// The "Servers" window: asks every tracker of the list at once and shows what they list in
// one table that filters as the user types and sorts by every column. Each tracker has a row
// of its own above the table, busy while it is asked and then saying how many servers it
// listed or why it failed.
class HServersWindow : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    explicit HServersWindow(ServersContext context, QWidget* parent = nullptr);
    ~HServersWindow() override;

    // Asks every tracker of the settings again; what was shown goes.
    void Refresh();
    void MessageReceived(const kit::Message& message) override;

    // For tests and the filter: the rows shown and the rows known.
    int ShownCount() const;
    int KnownCount() const { return m_model.rowCount(); }
    HServerFilterModel& Filter() { return m_filter; }
    QTreeView& Table() { return *m_table; }
    QTreeWidget& TrackerRows() { return *m_trackers; }
    QLineEdit& FilterBox() { return *m_filterBox; }
    // The server of a shown row (a row of Table()'s model).
    const HServerListModel::Row& ShownServer(int row) const;
    // What double click and Enter do: connect to the server as a guest.
    void ConnectTo(int shownRow);
    void ConnectWithLogin(int shownRow);
    void AddToBookmarks(int shownRow);
    // Changes the tracker list (the dialog's result) and asks again.
    void SetTrackers(const std::vector<hl::TrackerClient::Address>& trackers);

    static constexpr const char* kFrameKey = "servers_rect";
    static constexpr const char* kColumnsKey = "servers_column_widths";

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Fetch;

    void BuildControls();
    void StopFetches();
    void Batch(const kit::Message& message);
    void Done(const kit::Message& message);
    void UpdateCount();
    void EditTrackers();
    void ShowMenu(const QPoint& at);
    QString Shown(const std::string& wire) const;

    ServersContext m_context;
    HServerListModel m_model;
    HServerFilterModel m_filter;
    QLineEdit* m_filterBox = nullptr;
    QTreeWidget* m_trackers = nullptr;
    QTreeView* m_table = nullptr;
    QLabel* m_count = nullptr;

    std::vector<std::unique_ptr<Fetch>> m_fetches;
    std::vector<hl::TrackerClient::Address> m_asked;
    std::vector<int> m_perTracker;  // servers each tracker listed, shown or not
    std::set<std::string> m_seen;   // "host:port" of the rows shown, so a server shows once
    int m_generation = 0;
};
