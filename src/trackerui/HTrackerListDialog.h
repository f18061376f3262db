#pragma once

#include "engine/TrackerClient.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QLabel;

// Edits the list of trackers: add, remove, move up and down, each entry "host[:port]". OK
// takes only entries that read as tracker addresses and says which one does not.
class HTrackerListDialog : public QDialog {
    Q_OBJECT
public:
    HTrackerListDialog(const std::vector<hl::TrackerClient::Address>& trackers,
                       QWidget* parent = nullptr);

    std::vector<hl::TrackerClient::Address> Trackers() const { return m_result; }
    QListWidget& List() { return *m_list; }

    void accept() override;

private:
    void Move(int by);

    QListWidget* m_list = nullptr;
    QLabel* m_error = nullptr;
    std::vector<hl::TrackerClient::Address> m_result;
};
