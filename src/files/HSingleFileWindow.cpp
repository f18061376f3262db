#include "files/HSingleFileWindow.h"

#include "engine/FileMessages.h"
#include "files/FileMessages.h"
#include "files/HFileItem.h"
#include "files/HFileList.h"
#include "files/HFileListModel.h"
#include "store/HPrefs.h"

#include <QApplication>
#include <QLabel>
#include <QToolBar>

HSingleFileWindow::HSingleFileWindow(FileContext context, const QString& title, bool showModified,
                                     QWidget* parent)
    : HFileWindow(std::move(context), title, showModified, Form::Single, parent)
{
    auto* spacer = new QWidget(ToolBar());
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar()->addWidget(spacer);
    m_pathLabel = new QLabel(ToolBar());
    m_pathLabel->setObjectName(QStringLiteral("pathlabel"));
    m_pathLabel->setTextFormat(Qt::PlainText);  // folder names from the server, as they are
    m_pathLabel->setContentsMargins(4, 0, 6, 0);
    ToolBar()->addWidget(m_pathLabel);
    ShowPath();
    UpdateButtons();
}

void HSingleFileWindow::ShowPath()
{
    // With "/" as every path the program shows: the server's separator is its own business.
    QString shown;
    for (const std::string& level : m_shownLevels)
        shown += QLatin1Char('/') + QString::fromStdString(level);
    m_pathLabel->setText(shown.isEmpty() ? QStringLiteral("/") : shown);
}

HSingleFileWindow::~HSingleFileWindow() = default;

void HSingleFileWindow::InsertFileItem(const std::string& name, const std::string& type,
                                       const std::string& creator, uint32_t size, bool, uint32_t,
                                       uint32_t modified)
{
    List()->AddFileItem(std::make_unique<HFileItem>(hl::WireName{name, name}, type, creator, size,
                                                    0, modified, false));
}

std::string HSingleFileWindow::RemotePathOf(const HFileItem& item) const
{
    return m_currentPath + item.Name();
}

void HSingleFileWindow::ListCurrent()
{
    ShowPath();
    m_expected = int32_t(NextIndex());
    RequestListing(m_currentPath, m_expected);
}

void HSingleFileWindow::ReceiveListing(const kit::Message& message)
{
    const auto* listing = message.Body<hl::FileList>();
    if (!listing || listing->index != m_expected) return;
    const int32_t index = listing->index;
    // One folder is shown, so every listing has the same key: the newest wins.
    BuildRows(message, false, 0,
              [this, index](std::vector<std::unique_ptr<HFileItem>> rows,
                            HFileListModel::SortKey sortedBy) {
                  if (index != m_expected) return;
                  KeepSelection();
                  List()->RemoveAll();
                  List()->AddFileItems(std::move(rows), nullptr, sortedBy);
                  RestoreRows(nullptr);
                  StartBarberPole(false);
              });
}

void HSingleFileWindow::ListingFailed(const kit::Message& message)
{
    const auto* failed = message.Body<hl::FileListFailed>();
    if (!failed || failed->index != m_expected) return;
    ShowListingError(failed->text);
}

void HSingleFileWindow::OpenFolderRow(HFileItem* folder)
{
    m_currentPath += folder->Name() + "\\";
    m_shownLevels.push_back(folder->DecodedName());
    List()->clearSelection();
    List()->RemoveAll();
    ListCurrent();
}

void HSingleFileWindow::ParentFolder()
{
    if (m_currentPath.empty()) return;
    List()->clearSelection();
    List()->RemoveAll();
    // From Uploads\Music\ to Uploads\; a path of one level becomes empty.
    const size_t cut = m_currentPath.rfind('\\', m_currentPath.size() - 2);
    m_currentPath = cut == std::string::npos ? std::string() : m_currentPath.substr(0, cut + 1);
    if (!m_shownLevels.empty()) m_shownLevels.pop_back();
    ListCurrent();
}

void HSingleFileWindow::Refresh()
{
    List()->RemoveAll();
    ListCurrent();
}

void HSingleFileWindow::FolderChanged(const std::string& folder, const std::string& select)
{
    // Only the folder shown has rows to change.
    if ((folder.empty() ? std::string() : folder + "\\") != m_currentPath) return;
    if (!select.empty()) SelectWhenListed(m_currentPath + select);
    KeepSelection();
    ListCurrent();
}

std::string HSingleFileWindow::MakeFolderPath() const
{
    const HFileItem* selected = List()->SelectedItem();
    if (selected && selected->IsFolder()) return m_currentPath + selected->Name();
    return m_currentPath;
}

void HSingleFileWindow::UploadFile(const std::string& localPath)
{
    std::string name;
    if (!LocalFileName(localPath, &name)) return SayNotUploaded(localPath);
    if (!Allowed(filemsg::kUpload, nullptr)) {
        QApplication::beep();
        return;
    }
    // A partly uploaded file is listed as name.hpf here as in the tree: it resumes too.
    SendUpload(m_currentPath + name, localPath, List()->FindSameItem(name, nullptr));
}

void HSingleFileWindow::MoveDropped(const kit::Message& drop)
{
    kit::Point point;
    drop.FindPoint("_drop_point_", &point);
    HFileItem* target = List()->ItemAt(QPoint(int(point.x), int(point.y)));
    const int position = drop.GetInt32("list_index", -1);
    const HFileItem* root = List()->Model() ? List()->Model()->Root() : nullptr;
    if (!root || position < 0 || position >= root->ChildCount()) return;
    HFileItem* dragged = root->ChildAt(position);
    // Only a folder row of this folder can take it.
    if (!target || target == dragged || !target->IsFolder()) return;
    if (!Allowed(filemsg::kMove, dragged)) return;
    const std::string name = dragged->Name();
    const std::string filePath = m_currentPath;
    const std::string destPath = m_currentPath + target->Name() + "\\";
    Ask(tr("Would you like to move it?"), dragged->Text(HFileItem::kNameColumn), false,
        [this, name, filePath, destPath] { SendMove(name, filePath, destPath); });
}

bool HSingleFileWindow::ButtonEnabled(uint32_t what) const
{
    if (what == filemsg::kParentFolder) return !m_currentPath.empty();
    if (what == filemsg::kUpload) return true;
    return HFileWindow::ButtonEnabled(what);
}
