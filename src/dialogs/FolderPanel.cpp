#include "dialogs/FolderPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

FolderPanel::FolderPanel(std::function<void(const QString& path)> chosen, QWidget* parent)
    : QFileDialog(parent)
{
    setWindowTitle(tr("Select Folder"));

    setFileMode(QFileDialog::Directory);
    // Our own panel, so it looks and behaves the same on every desktop, "Select" included.
    setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    setLabelText(QFileDialog::Accept, tr("Select"));
    setWindowModality(Qt::ApplicationModal);
    connect(this, &QFileDialog::fileSelected, this,
            [chosen](const QString& path) { chosen(QDir::toNativeSeparators(path)); });
}

void FolderPanel::Show(const QString& folder)
{
    if (QFileInfo(folder).isDir()) setDirectory(folder);
    show();
    raise();
    activateWindow();
}
