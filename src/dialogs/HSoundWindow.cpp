#include "dialogs/HSoundWindow.h"

#include "store/HPrefs.h"
#include "store/SoundEvents.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>
#include <fstream>

namespace {

// The events' labels come from the store (kSoundEvents); their translations are listed here.
[[maybe_unused]] constexpr const char* kEventLabels[] = {
    QT_TRANSLATE_NOOP("HSoundWindow", "Chat"),
    QT_TRANSLATE_NOOP("HSoundWindow", "News posted"),
    QT_TRANSLATE_NOOP("HSoundWindow", "Private message"),
    QT_TRANSLATE_NOOP("HSoundWindow", "Invitation"),
    QT_TRANSLATE_NOOP("HSoundWindow", "User joins"),
    QT_TRANSLATE_NOOP("HSoundWindow", "User leaves"),
    QT_TRANSLATE_NOOP("HSoundWindow", "Logged in"),
    QT_TRANSLATE_NOOP("HSoundWindow", "Transfer done"),
    QT_TRANSLATE_NOOP("HSoundWindow", "Chat mentions my nick"),
};

QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

}  // namespace

HSoundWindow::HSoundWindow(HPrefs& prefs, std::filesystem::path soundDir, QWidget* parent)
    : QDialog(parent), m_prefs(prefs), m_soundDir(std::move(soundDir))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Configure Sounds"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);

    m_events = new QTreeWidget(this);
    m_events->setObjectName(QStringLiteral("events"));
    m_events->setAccessibleName(tr("Sound events"));
    m_events->setHeaderLabels({tr("Event"), tr("Sound")});
    m_events->setRootIsDecorated(false);
    m_events->setAllColumnsShowFocus(true);
    for (const SoundEvent& e : kSoundEvents)
        new QTreeWidgetItem(m_events, {tr(e.label), QString()});
    m_events->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_events->setCurrentItem(m_events->topLevelItem(0));
    layout->addWidget(m_events, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* label, const char* name) {
        auto* b = new QPushButton(tr(label), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_choose = button(QT_TR_NOOP("Choose…"), "choose");
    m_play = button(QT_TR_NOOP("Play"), "play");
    m_default = button(QT_TR_NOOP("Default"), "default");
    buttons->addStretch(1);
    QPushButton* close = button(QT_TR_NOOP("Close"), "close");
    layout->addLayout(buttons);

    if (!m_output.HasOutput()) {
        m_play->setEnabled(false);
        m_play->setToolTip(tr("There is no sound output."));
    }
    connect(m_choose, &QPushButton::clicked, this, [this] { ChooseFile(); });
    connect(m_play, &QPushButton::clicked, this, [this] { Play(); });
    connect(m_default, &QPushButton::clicked, this, [this] { UseDefault(CurrentRow()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_events, &QTreeWidget::currentItemChanged, this, [this] { Refresh(); });
    Refresh();

    resize(QSize(460, 300).expandedTo(minimumSizeHint()));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
}

HSoundWindow::~HSoundWindow() = default;

int HSoundWindow::CurrentRow() const
{
    const QTreeWidgetItem* item = m_events->currentItem();
    return item ? m_events->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

std::filesystem::path HSoundWindow::FileFor(int row) const
{
    if (row < 0 || size_t(row) >= kSoundEventCount) return {};
    const SoundEvent& event = kSoundEvents[row];
    return ResolveSoundFile(event, m_prefs.GetString(SoundSettingsKey(event).c_str()), m_soundDir);
}

bool HSoundWindow::IsWaveFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

bool HSoundWindow::SetUserFile(int row, const std::filesystem::path& file)
{
    if (row < 0 || size_t(row) >= kSoundEventCount) return false;
    if (!IsWaveFile(file)) {
        auto* box =
            new QMessageBox(QMessageBox::Warning, tr("Error"),
                            tr("%1 is not a WAV sound file.").arg(PathText(file.filename())),
                            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
    m_prefs.SetData(SoundSettingsKey(kSoundEvents[row]).c_str(), file.string());
    Refresh();
    return true;
}

void HSoundWindow::UseDefault(int row)
{
    if (row < 0 || size_t(row) >= kSoundEventCount) return;
    m_prefs.SetData(SoundSettingsKey(kSoundEvents[row]).c_str(), std::string());
    Refresh();
}

void HSoundWindow::ChooseFile()
{
    const int row = CurrentRow();
    if (row < 0) return;
    auto* chooser =
        new QFileDialog(this, tr("Choose a sound for %1").arg(tr(kSoundEvents[row].label)));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setNameFilters({tr("WAV sounds (*.wav *.WAV)"), tr("All files (*)")});
    const std::filesystem::path current = FileFor(row);
    if (!current.empty()) chooser->setDirectory(PathText(current.parent_path()));
    connect(chooser, &QFileDialog::fileSelected, this,
            [this, row](const QString& file) { SetUserFile(row, file.toStdString()); });
    chooser->open();
}

void HSoundWindow::Play()
{
    const std::filesystem::path file = FileFor(CurrentRow());
    if (file.empty()) return;
    m_output.Play(file);
}

void HSoundWindow::Refresh()
{
    for (size_t i = 0; i < kSoundEventCount; ++i) {
        QTreeWidgetItem* item = m_events->topLevelItem(int(i));
        const std::string own = m_prefs.GetString(SoundSettingsKey(kSoundEvents[i]).c_str());
        const std::filesystem::path file = FileFor(int(i));
        QString shown;
        if (file.empty())
            shown = tr("None");
        else if (!own.empty() && file == std::filesystem::path(own))
            shown = PathText(file.filename());
        else
            shown = tr("Default (%1)").arg(PathText(file.filename()));
        item->setText(1, shown);
        item->setToolTip(1, PathText(file));
    }
    const int row = CurrentRow();
    const bool own =
        row >= 0 && !m_prefs.GetString(SoundSettingsKey(kSoundEvents[row]).c_str()).empty();
    m_default->setEnabled(own);
    if (m_output.HasOutput()) m_play->setEnabled(!FileFor(row).empty());
}
