#include "dialogs/HUserSettingView.h"

#include "dialogs/HIconView.h"
#include "dialogs/SettingMessages.h"
#include "store/HPrefs.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MessageBridge.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

namespace {

constexpr uint32_t kReloadIcons = kit::FourCC("MRES");

// The chooser's cells: the picture alone, centred, on the highlight when chosen.
class IconCellDelegate : public QStyledItemDelegate {
public:
    IconCellDelegate(HUserList* list, QSize cell)
        : QStyledItemDelegate(list), m_list(list), m_cell(cell)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const HUserItem* item = m_list->UserItemAt(index.row());
        if (!item) return;
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        if (option.state & QStyle::State_Selected)
            painter->fillRect(cell, option.palette.highlight());
        else if (option.state & QStyle::State_MouseOver)
            painter->fillRect(cell, option.palette.midlight());
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = cell;
            const QWidget* view = option.widget;
            (view ? view->style() : QApplication::style())
                ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
        }
        const QPixmap& picture = item->IconPixmap();
        if (picture.isNull()) return;
        QSize shown = picture.deviceIndependentSize().toSize();
        if (shown.width() > cell.width() || shown.height() > cell.height())
            shown.scale(cell.size(), Qt::KeepAspectRatio);
        const QRect target(cell.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
        painter->drawPixmap(target, picture);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return m_cell;
    }

private:
    HUserList* m_list;
    QSize m_cell;
};

}  // namespace

HUserSettingView::HUserSettingView(const SettingContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(6);

    m_nick = new QLineEdit(QString::fromStdString(m_context.prefs.GetString("nick")), this);
    m_nick->setObjectName(QStringLiteral("nick"));
    m_nick->setAccessibleName(tr("Nickname"));
    grid->addWidget(new QLabel(tr("Nickname:"), this), 0, 0);
    grid->addWidget(m_nick, 0, 1, 1, 2);

    auto* label = new QLabel(tr("Icon:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_iconView = new HIconView(m_context.icons, m_context.iconSetIsDataFile,
                               uint32_t(m_context.prefs.GetInt32("icon")), this);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_iconView, 1, 1, 1, 2);

    // Every icon of the set in a grid, filled as soon as the tab is made: choosing is a click.
    m_list = new HUserList(Messenger(), this);
    m_list->setObjectName(QStringLiteral("userlist"));
    m_list->setAccessibleName(tr("Icons"));
    m_list->setAccessibleDescription(tr("Choose the icon shown beside your nickname"));
    // A chooser of pictures: no user menu, nothing to drag.
    m_list->setDragEnabled(false);
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setSpacing(0);
    m_list->setMouseTracking(true);
    const QSize cell(kCellWidth, kCellHeight);
    m_list->setGridSize(cell);
    m_list->setItemDelegate(new IconCellDelegate(m_list, cell));
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);  // nor the Menu key
    grid->addWidget(m_list, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { MessageReceived(kit::Message(setmsg::kIconChosen)); });
    if (m_context.iconSet) Messenger().SendMessage(setmsg::kGatherIcons);
}

HUserSettingView::~HUserSettingView()
{
    m_gather.Stop();
    m_context.application.SendMessage(kReloadIcons);
}

kit::Messenger HUserSettingView::Messenger() const
{
    return m_bridge->Messenger();
}

std::string HUserSettingView::Nick() const
{
    return m_nick->text().toStdString();
}

uint32_t HUserSettingView::Icon() const
{
    return m_iconView->Icon();
}

bool HUserSettingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    if (watched == m_list && event->type() == QEvent::ContextMenu) return true;
    return QWidget::eventFilter(watched, event);
}

void HUserSettingView::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case setmsg::kGatherIcons:
            StartGathering();
            break;
        case setmsg::kIconChosen:
            if (HUserItem* item = m_list->SelectedUser()) m_iconView->SetIcon(item->IconNumber());
            break;
        case setmsg::kAddIcons: {
            // From a gathering that was stopped since: not for this list.
            if (message.GetInt32("generation") != m_gather.Generation()) break;
            int16_t number;
            for (size_t i = 0; message.FindInt16("icon", &number, i); ++i) {
                auto* item = new HUserItem(m_context.prefs, m_context.icons, 0, uint16_t(number), 0,
                                           std::string(), m_context.iconSetIsDataFile);
                item->setToolTip(QString::number(uint16_t(number)));
                // Only a picture on screen: a screen reader says its number.
                item->setData(Qt::AccessibleTextRole,
                              tr("Icon %1").arg(QString::number(uint16_t(number))));
                m_list->AddUserItem(item);
                // The icon in use shows chosen, in view, as the grid fills.
                if (uint16_t(number) == m_iconView->Icon() && !m_list->currentItem()) {
                    const QSignalBlocker quiet(m_list);
                    m_list->setCurrentItem(item);
                    m_list->scrollToItem(item);
                }
            }
            break;
        }
        case setmsg::kGatherEnded:
            break;
        default:
            break;
    }
}

void HUserSettingView::StartGathering()
{
    EmptyList();
    if (!m_context.iconSet) return;
    // No progress window: the grid itself shows the icons arriving.
    m_gather.Start(*m_context.iconSet, Messenger(), kit::Messenger());
}

void HUserSettingView::EmptyList()
{
    m_gather.Stop();
    m_list->RemoveAll();
}
