#include "trackerui/HTrackerListDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

HTrackerListDialog::HTrackerListDialog(const std::vector<hl::TrackerClient::Address>& trackers,
                                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Trackers"));
    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("Trackers"));
    for (const auto& t : trackers) {
        auto* item = new QListWidgetItem(
            QString::fromStdString(hl::TrackerClient::FormatAddress(t)), m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    auto* add = new QPushButton(tr("Add"), this);
    auto* remove = new QPushButton(tr("Remove"), this);
    auto* up = new QPushButton(tr("Move Up"), this);
    auto* down = new QPushButton(tr("Move Down"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        auto* item = new QListWidgetItem(QString(), m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_list->setCurrentItem(item);
        m_list->editItem(item);
    });
    connect(remove, &QPushButton::clicked, this, [this] { delete m_list->currentItem(); });
    connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(1); });

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, remove, up, down}) side->addWidget(b);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(side);

    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("color: #c01c28"));
    m_error->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &HTrackerListDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &HTrackerListDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Trackers asked for servers (host or host:port):"), this));
    layout->addLayout(row, 1);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    resize(420, 300);
}

void HTrackerListDialog::Move(int by)
{
    const int from = m_list->currentRow();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= m_list->count()) return;
    QListWidgetItem* item = m_list->takeItem(from);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}

void HTrackerListDialog::accept()
{
    std::vector<hl::TrackerClient::Address> result;
    for (int i = 0; i < m_list->count(); ++i) {
        const QString text = m_list->item(i)->text().trimmed();
        if (text.isEmpty()) continue;
        const auto address = hl::TrackerClient::ParseAddress(text.toStdString());
        if (!address) {
            m_error->setText(tr("\"%1\" is not a tracker address.").arg(text));
            m_error->show();
            m_list->setCurrentRow(i);
            return;
        }
        result.push_back(*address);
    }
    m_result = std::move(result);
    QDialog::accept();
}
