#pragma once

#include <QFileDialog>

#include <functional>

// The folder chooser: lists folders only, its default button reads "Select", its title is the
// program's file name and ":Select Folder". The chosen folder's path goes to `chosen`.
class FolderPanel : public QFileDialog {
    Q_OBJECT
public:
    FolderPanel(std::function<void(const QString& path)> chosen, QWidget* parent = nullptr);

    // Shows the chooser, starting in `folder` when it exists.
    void Show(const QString& folder);
};
