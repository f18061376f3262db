#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <cstdint>
#include <vector>

// The servers every tracker listed, as rows of one table. Names and descriptions arrive
// already converted for display; they are shown as plain text, never interpreted.
class HServerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName, kUsers, kDescription, kAddress, kTracker, kColumnCount };
    // The value a column sorts by (numbers as numbers).
    static constexpr int kSortRole = Qt::UserRole + 1;

    struct Row {
        QString name;
        QString description;
        QString address;  // host, without the port
        uint16_t port = 0;
        uint16_t users = 0;
        QString tracker;
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Append(std::vector<Row> rows);
    void Clear();
    const Row& At(int row) const { return m_rows[size_t(row)]; }
    // "host:port", with brackets around an IPv6 host.
    static QString AddressText(const Row& row);

private:
    std::vector<Row> m_rows;
};

// The rows whose name or description holds the filter text, in any case.
class HServerFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QString m_text;
};
