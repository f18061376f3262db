#include "dialogs/HUserSettingView.h"

#include "dialogs/HIconView.h"
#include "dialogs/HProgressWindow.h"
#include "dialogs/SettingMessages.h"
#include "store/HPrefs.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MessageBridge.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr uint32_t kReloadIcons = kit::FourCC("MRES");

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
    grid->addWidget(new QLabel(QStringLiteral("Nickname:"), this), 0, 0);
    grid->addWidget(m_nick, 0, 1, 1, 2);

    auto* label = new QLabel(QStringLiteral("Icon:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_iconView = new HIconView(m_context.icons, m_context.iconSetIsDataFile,
                               uint32_t(m_context.prefs.GetInt32("icon")), this);
    m_gatherButton = new QPushButton(QStringLiteral("Show all icons"), this);
    m_gatherButton->setObjectName(QStringLiteral("gatherbtn"));
    m_gatherButton->setAutoDefault(false);
    m_gatherButton->setEnabled(m_context.iconSet != nullptr);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_iconView, 1, 1);
    grid->addWidget(m_gatherButton, 1, 2);

    m_list = new HUserList(Messenger(), this);
    m_list->setObjectName(QStringLiteral("userlist"));
    // A chooser of pictures: no user menu, nothing to drag.
    m_list->setDragEnabled(false);
    m_list->viewport()->installEventFilter(this);
    grid->addWidget(m_list, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    const kit::Messenger self = Messenger();
    connect(m_gatherButton, &QPushButton::clicked, this,
            [self] { self.SendMessage(setmsg::kGatherIcons); });
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { MessageReceived(kit::Message(setmsg::kIconChosen)); });
}

HUserSettingView::~HUserSettingView()
{
    m_gather.Stop();
    CloseProgress();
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
                m_list->AddUserItem(new HUserItem(m_context.prefs, m_context.icons, 0,
                                                  uint16_t(number), 0, std::string(),
                                                  m_context.iconSetIsDataFile));
                if (m_progress) m_progress->MessageReceived(kit::Message(setmsg::kProgressStep));
            }
            break;
        }
        case setmsg::kGatherEnded:
            if (message.GetInt32("generation") == m_gather.Generation()) CloseProgress();
            break;
        default:
            break;
    }
}

void HUserSettingView::StartGathering()
{
    EmptyList();
    if (!m_context.iconSet) return;
    m_progress = new HProgressWindow(QStringLiteral("Wait..."),
                                     QStringLiteral("Gathering all icons..."), window());
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->show();
    m_gather.Start(*m_context.iconSet, Messenger(), m_progress->Messenger());
}

void HUserSettingView::CloseProgress()
{
    if (m_progress) m_progress->MessageReceived(kit::Message(setmsg::kQuitRequested));
    m_progress = nullptr;
}

void HUserSettingView::EmptyList()
{
    m_gather.Stop();
    CloseProgress();
    m_list->RemoveAll();
}
