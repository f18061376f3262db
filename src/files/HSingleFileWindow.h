#pragma once

#include "files/HFileWindow.h"

class QLabel;

// The server's files one folder at a time, with a "Parent folder" button. The current path is
// empty at the root, else each level followed by a backslash (Uploads\Music\). Rows have no
// expander; opening a folder row lists that folder in place. Only the answer to the newest
// listing request is shown, so a slow answer for a folder the user already left changes
// nothing.
class HSingleFileWindow : public HFileWindow {
    Q_OBJECT
public:
    HSingleFileWindow(FileContext context, const QString& title, bool showModified,
                      QWidget* parent = nullptr);
    ~HSingleFileWindow() override;

    const std::string& CurrentPath() const { return m_currentPath; }
    // The label at the end of the toolbar that shows where the window is.
    QLabel* PathLabel() const { return m_pathLabel; }
    // Adds the row at the top level, with index 0 and no expander.
    void InsertFileItem(const std::string& name, const std::string& type,
                        const std::string& creator, uint32_t size, bool isFolder,
                        uint32_t parentIndex, uint32_t modified) override;
    std::string RemotePathOf(const HFileItem& item) const override;
    std::string UploadFolderPath() const override { return m_currentPath; }

protected:
    void ReceiveListing(const kit::Message& message) override;
    void ListingFailed(const kit::Message& message) override;
    void OpenFolderRow(HFileItem* folder) override;
    void Refresh() override;
    void FolderChanged(const std::string& folder, const std::string& select) override;
    std::string MakeFolderPath() const override;
    void UploadFile(const std::string& localPath) override;
    void MoveDropped(const kit::Message& drop) override;
    bool ButtonEnabled(uint32_t what) const override;
    void ParentFolder() override;

private:
    // Lists the current path under a fresh index, the only one whose answer counts, and shows
    // the path.
    void ListCurrent();
    void ShowPath();

    std::string m_currentPath;               // wire levels, each followed by a backslash
    std::vector<std::string> m_shownLevels;  // the same levels as shown
    QLabel* m_pathLabel = nullptr;
    int32_t m_expected = 1;  // the main window asks for the root with index 1
};
