#include "files/HFileWindow.h"

#include "engine/FileMessages.h"
#include "engine/FolderUploadTree.h"
#include "engine/HLMessages.h"
#include "files/FileMessages.h"
#include "files/FileRights.h"
#include "files/FileRowBuilder.h"
#include "files/HDialog.h"
#include "files/HFileCaption.h"
#include "files/HFileItem.h"
#include "files/HFileList.h"
#include "files/HFileListModel.h"
#include "files/HPreviewWindow.h"
#include "kit/AlertRequest.h"
#include "store/HPrefs.h"
#include "transfer/DownloadFileName.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/MessageBridge.h"
#include "widgets/Pictures.h"
#include "widgets/WindowFrame.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using namespace filemsg;

HFileWindow::HFileWindow(FileContext context, const QString& title, bool showModified,
                         QWidget* parent)
    : HFileWindow(std::move(context), title, showModified, Form::Tree, parent)
{
}

HFileWindow::HFileWindow(FileContext context, const QString& title, bool showModified, Form form,
                         QWidget* parent)
    : QMainWindow(parent), m_context(std::move(context))
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    m_rowBuilder = std::make_unique<FileRowBuilder>(Messenger());
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setMinimumSize(200, 100);
    setAcceptDrops(true);
    WindowFrame::Place(m_context.prefs, "file_rect", *this, QSize(760, 500));
    WindowKeys::AddCloseKeys(*this);  // a window to browse: nothing typed here to lose

    BuildToolBar(form);
    m_list = new HFileList(showModified, int(m_context.prefs.GetFloat("file_column_width")),
                           Messenger(), this);
    m_list->setObjectName(QStringLiteral("agreeview"));
    m_list->setAccessibleName(tr("Files"));
    m_list->SetCommandFilter(
        [this](uint32_t what, const HFileItem* row) { return WhyNot(what, row); });
    if (form == Form::Tree)
        m_list->SetExpandHandler([this](HFileItem* f) { GetSubItems(f); });
    else
        m_list->setRootIsDecorated(false);  // one level: no room for expanders
    setCentralWidget(m_list);
    // The order the user chose last, in this window and the next one.
    int32_t sortColumn = 0;
    int32_t sortOrder = 0;
    if (m_context.prefs.GetData("file_sort_column", &sortColumn) &&
        m_context.prefs.GetData("file_sort_order", &sortOrder) && sortColumn >= 0 &&
        sortColumn < m_list->Model()->columnCount() &&
        (sortOrder == Qt::AscendingOrder || sortOrder == Qt::DescendingOrder)) {
        m_list->header()->setSortIndicator(sortColumn, Qt::SortOrder(sortOrder));
    }
    connect(m_list->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                m_context.prefs.SetData("file_sort_column", int32_t(column));
                m_context.prefs.SetData("file_sort_order", int32_t(order));
            });

    // The caption sits in a box at the left of the horizontal scroll bar.
    auto* box = new QFrame(m_list);
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Sunken);
    box->setFixedWidth(91);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_caption = new HFileCaption([list = m_list] { return list->CountItems(); }, box);
    m_caption->setObjectName(QStringLiteral("caption"));
    boxLayout->addWidget(m_caption);
    m_list->addScrollBarWidget(box, Qt::AlignLeft);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    // The rights may come or change at any time.
    m_pulse = new QTimer(this);
    connect(m_pulse, &QTimer::timeout, this, [this] { UpdateButtons(); });
    m_pulse->start(500);
    auto* refresh = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    const kit::Messenger self = Messenger();
    connect(refresh, &QShortcut::activated, this, [self] { self.SendMessage(kRefresh); });
    auto* zoom = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash), this);
    connect(zoom, &QShortcut::activated, this,
            [this] { isMaximized() ? showNormal() : showMaximized(); });
    UpdateButtons();
    // The list has the focus first, not the tool bar before it.
    m_list->setFocus(Qt::OtherFocusReason);
}

HFileWindow::~HFileWindow() = default;

kit::Messenger HFileWindow::Messenger() const
{
    return m_bridge->Messenger();
}

int32_t HFileWindow::Encoding() const
{
    return m_context.prefs.GetInt32("encoding");
}

std::string HFileWindow::WhyNot(uint32_t what, const HFileItem* row) const
{
    const std::optional<AccessBits> access =
        m_context.access ? m_context.access() : std::optional<AccessBits>();
    return FileRights::WhyNot(access, what, row && row->IsFolder());
}

void HFileWindow::BuildToolBar(Form form)
{
    struct Button {
        const char* name;
        const char* picture;
        uint32_t what;
        const char* tip;
    };
    const Button buttons[] = {
        {"folderbtn", "BMP:FOLDER", kMakeFolder, QT_TR_NOOP("New Folder")},
        {nullptr, nullptr, 0, nullptr},
        {"parentbtn", "BMP:PARENT", kParentFolder, QT_TR_NOOP("Parent Folder")},
        {"uploadbtn", "BMP:UPLOAD", kUpload, QT_TR_NOOP("Upload")},
        {"downloadbtn", "BMP:DOWNLOAD", kDownloadCommand, QT_TR_NOOP("Download")},
        {nullptr, nullptr, 0, nullptr},
        {"refreshbtn", "BMP:REFRESH", kRefresh, QT_TR_NOOP("Refresh")},
        {"infobtn", "BMP:INFO", kInfo, QT_TR_NOOP("Get Info")},
        {"previewbtn", "BMP:PREVIEW", kPreview, QT_TR_NOOP("Preview")},
        {nullptr, nullptr, 0, nullptr},
        {"trashbtn", "BMP:TRASH", kDelete, QT_TR_NOOP("Delete")},
    };
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(20, 20));
    const kit::Messenger self = Messenger();
    for (const Button& b : buttons) {
        if (!b.name) {
            m_toolBar->addSeparator();
            continue;
        }
        if (form == Form::Tree && b.what == kParentFolder) continue;
        QAction* a = m_toolBar->addAction(Pictures::Icon(b.picture), tr(b.tip));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(tr(b.tip));
        a->setData(b.what);
        const uint32_t what = b.what;
        connect(a, &QAction::triggered, this, [self, what] { self.SendMessage(what); });
        m_buttons[b.what] = a;
    }
    KeyboardAccess::ReachToolBar(*m_toolBar);
}

QAction* HFileWindow::Button(uint32_t what) const
{
    auto it = m_buttons.find(what);
    return it == m_buttons.end() ? nullptr : it->second;
}

bool HFileWindow::ButtonEnabled(uint32_t what) const
{
    const HFileItem* selected = m_list->SelectedItem();
    const bool folderOrNone = !selected || selected->IsFolder();
    const bool file = selected && !selected->IsFolder();
    switch (what) {
        case kMakeFolder:
        case kUpload:
            return folderOrNone;
        case kDownloadCommand:
        case kDelete:
            return selected != nullptr;
        case kInfo:
        case kPreview:
            return file;
        default:
            return true;
    }
}

void HFileWindow::UpdateButtons()
{
    const HFileItem* selected = m_list->SelectedItem();
    for (const auto& [what, action] : m_buttons) {
        const std::string why = WhyNot(what, selected);
        action->setEnabled(ButtonEnabled(what) && why.empty());
        // The label is the tip; a command the rights forbid says why instead.
        action->setToolTip(why.empty() ? action->text() : QString::fromStdString(why));
    }
}

void HFileWindow::MessageReceived(const kit::Message& message)
{
    if (m_closed) return;
    switch (message.what) {
        case H_FILE_LIST_RECEIVED:
            ReceiveListing(message);
            break;
        case FileRowBuilder::kDoneCode:
            m_rowBuilder->Done(message);
            break;
        case MSG_FILE_LIST_FAILED:
            ListingFailed(message);
            break;
        case kMakeFolder:
            if (Allowed(kMakeFolder, m_list->SelectedItem())) MakeFolder();
            break;
        case kParentFolder:
            ParentFolder();
            break;
        case kDownload:
            DownloadSelected();
            break;
        case kDownloadCommand:
            if (const HFileItem* item = m_list->SelectedItem(); item && item->IsFolder()) {
                DownloadFolderSelected();
            } else {
                DownloadSelected();
            }
            break;
        case kDownloadTo:
            if (Allowed(kDownloadTo, m_list->SelectedItem())) DownloadSelectedTo();
            break;
        case kRefresh:
            Refresh();
            break;
        case kInfo:
            GetInfo();
            break;
        case kPreview:
            if (Allowed(kPreview, m_list->SelectedItem())) PreviewSelected();
            break;
        case MSG_PREVIEW_GRANTED:
        case MSG_PREVIEW_FAILED:
            if (m_preview) m_preview->MessageReceived(message);
            break;
        case kDelete:
            if (Allowed(kDelete, m_list->SelectedItem())) DeleteSelected();
            break;
        case kUpload:
            if (Allowed(kUpload, m_list->SelectedItem())) ShowUploadPanel();
            break;
        case kUploadFolder:
            if (Allowed(kUploadFolder, m_list->SelectedItem())) ShowFolderUploadPanel();
            break;
        case kRefsReceived:
            RefsReceived(message);
            break;
        case kSimpleData:
            Dropped(message);
            break;
        case kFolderNamed:  // from the folder name dialog
            SendMakeFolder(message);
            break;
        case MSG_REQUEST_DONE:
            ChangeDone(message);
            break;
        default:
            break;
    }
    UpdateButtons();
}

// --- Listings ---

void HFileWindow::BuildRows(const kit::Message& listing, bool treeRows, uint64_t key,
                            ApplyRows apply)
{
    uint32_t first = 0;
    if (treeRows) {
        first = m_nextIndex;
        const auto* entries = listing.Body<hl::FileList>();
        m_nextIndex += uint32_t(entries ? entries->entries.size() : 0);
    }
    m_rowBuilder->Start(listing, treeRows, first, m_list->Model()->CurrentSort(), key,
                        std::move(apply));
}

size_t HFileWindow::PendingListings() const
{
    return m_rowBuilder->Pending();
}

HFileItem* HFileWindow::ListingTarget(uint32_t index) const
{
    HFileItem* folder = m_list->FindItem(index);
    return folder && m_list->IsExpanded(folder) ? folder : nullptr;
}

void HFileWindow::ReceiveListing(const kit::Message& message)
{
    const auto* listing = message.Body<hl::FileList>();
    if (!listing) return;
    const auto index = uint32_t(listing->index);
    // The folder row went away (refreshed, or its parent collapsed), or was collapsed: the
    // listing belongs nowhere. Asked again when the rows are ready, as that takes a while.
    if (index == 0 || (index > 1 && !ListingTarget(index))) return;
    BuildRows(message, true, index,
              [this, index](std::vector<std::unique_ptr<HFileItem>> rows,
                            HFileListModel::SortKey sortedBy) {
                  HFileItem* parent = nullptr;
                  if (index > 1) {
                      parent = ListingTarget(index);
                      if (!parent) return;
                      // What was open or selected among the old rows stays so.
                      KeepSelection();
                      NoteExpanded(parent);
                      m_list->RemoveChildItems(parent);
                  } else {
                      // A second root listing replaces the first rather than doubling every
                      // row.
                      KeepSelection();
                      NoteExpanded(nullptr);
                      m_list->RemoveAll();
                  }
                  m_list->AddFileItems(std::move(rows), parent, sortedBy);
                  RestoreRows(parent);
                  StartBarberPole(false);
              });
}

void HFileWindow::ListingFailed(const kit::Message& message)
{
    const auto* failed = message.Body<hl::FileListFailed>();
    if (!failed) return;
    const auto index = uint32_t(failed->index);
    if (index > 1) {
        HFileItem* folder = m_list->FindItem(index);
        if (!folder) return;
        // Collapsed again, so that opening it once more asks again.
        if (m_list->IsExpanded(folder) && folder->ChildCount() == 0) m_list->ToggleExpanded(folder);
    } else if (index != 1) {
        return;
    }
    ShowListingError(failed->text);
}

void HFileWindow::ShowListingError(const std::string& text)
{
    StartBarberPole(false);
    m_caption->SetLabel(QString::fromStdString(text));
}

void HFileWindow::InsertFileItem(const std::string& name, const std::string& type,
                                 const std::string& creator, uint32_t size, bool isFolder,
                                 uint32_t parentIndex, uint32_t modified)
{
    HFileItem* parent = nullptr;
    if (parentIndex != 1) {
        parent = m_list->FindItem(parentIndex);
        if (!parent) return;
    }
    m_list->AddFileItemUnder(std::make_unique<HFileItem>(hl::WireName{name, name}, type, creator,
                                                         size, NextIndex(), modified, isFolder),
                             parent);
}

void HFileWindow::RequestListing(const std::string& path, int32_t index)
{
    m_context.application.SendMessage(kit::Message::Of(
        kFileListRequest, hl::FileListRequest{HFileList::WirePathOf(path), index}));
    StartBarberPole(true);
}

void HFileWindow::GetSubItems(HFileItem* folder)
{
    RequestListing(HFileList::GetItemPath(folder), int32_t(folder->Index()));
}

void HFileWindow::StartBarberPole(bool start)
{
    if (start)
        m_caption->StartBarberPole();
    else
        m_caption->StopBarberPole();
}

void HFileWindow::Refresh()
{
    m_rowBuilder->DropAll();
    m_list->RemoveAll();
    RequestListing("", 1);
}

void HFileWindow::OpenFolderRow(HFileItem* folder)
{
    m_list->ToggleExpanded(folder);
}

std::string HFileWindow::RemotePathOf(const HFileItem& item) const
{
    return HFileList::GetItemPath(&item);
}

// --- Commands ---

void HFileWindow::Ask(const QString& title, const QString& text, bool stopKind,
                      std::function<void()> onOk)
{
    if (m_question) m_question->close();
    auto* box = new QMessageBox(stopKind ? QMessageBox::Critical : QMessageBox::Information, title,
                                text, QMessageBox::NoButton, this);
    // Names come from the server: shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* ok = box->addButton(tr("OK"), QMessageBox::AcceptRole);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(ok);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::buttonClicked, this, [ok, onOk = std::move(onOk)](auto* clicked) {
        if (clicked == ok) onOk();
    });
    m_question = box;
    box->open();
}

void HFileWindow::DownloadSelected()
{
    HFileItem* item = m_list->SelectedItem();
    if (!item) return;
    if (item->IsFolder()) {
        OpenFolderRow(item);
        return;
    }
    if (!Allowed(kDownload, item)) return;
    const std::string remote = RemotePathOf(*item);
    const std::string folder = m_context.prefs.GetString("download_path");
    const std::string local = folder + "/" + item->Name();
    std::error_code ec;
    const fs::path target = hl::DownloadFileName::PathIn(folder, item->Name(), Encoding());
    const uint64_t held = hl::DownloadFileName::HeldFor(target);
    const bool canResume = held > 0 && held < item->ByteSize();
    if (!fs::exists(fs::symlink_status(target, ec))) {
        // Nothing to lose: a download is what the double click asked for, and one that
        // stopped part way goes on where it stopped.
        SendDownload(remote, local, canResume);
        return;
    }
    std::vector<Choice> choices;
    if (canResume)
        choices.push_back({tr("Resume"), [this, remote, local] { SendDownload(remote, local); }});
    choices.push_back(
        {tr("Replace"), [this, remote, local] { SendDownload(remote, local, false); }});
    choices.push_back({tr("Keep Both"), [this, remote, folder, name = item->Name()] {
                           SendDownload(remote, folder + "/" + FreeLocalName(folder, name), false);
                       }});
    Choose(tr("File Exists"),
           tr("\u201C%1\u201D is already in the download folder.")
               .arg(QString::fromStdString(target.filename().string())),
           canResume ? tr("Resume the download where the file ends, replace the file, "
                          "or keep both under different names?")
                     : tr("Replace the file, or keep both under different names?"),
           QMessageBox::Question, std::move(choices), 0);
}

std::string HFileWindow::FreeLocalName(const std::string& folder, const std::string& wireName) const
{
    // " (2)" before the extension, in the name as received: those bytes are the same in every
    // encoding the server may use.
    const size_t dot = wireName.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? wireName.substr(0, dot) : wireName;
    const std::string extension = hasExtension ? wireName.substr(dot) : std::string();
    std::error_code ec;
    for (int n = 2;; ++n) {
        const std::string name = stem + " (" + std::to_string(n) + ")" + extension;
        if (!fs::exists(
                fs::symlink_status(hl::DownloadFileName::PathIn(folder, name, Encoding()), ec)))
            return name;
    }
}

void HFileWindow::Choose(const QString& title, const QString& text, const QString& detail,
                         QMessageBox::Icon icon, std::vector<Choice> choices, int defaultChoice)
{
    if (m_question) m_question->close();
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);  // names come from the server
    box->setInformativeText(detail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<std::pair<QAbstractButton*, std::function<void()>>> actions;
    for (Choice& c : choices)
        actions.emplace_back(box->addButton(c.label, QMessageBox::AcceptRole), std::move(c.action));
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    if (defaultChoice >= 0 && size_t(defaultChoice) < actions.size())
        box->setDefaultButton(static_cast<QPushButton*>(actions[size_t(defaultChoice)].first));
    else
        box->setDefaultButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::buttonClicked, this, [actions](QAbstractButton* clicked) {
        for (const auto& [button, action] : actions)
            if (button == clicked) action();
    });
    m_question = box;
    box->open();
}

void HFileWindow::DownloadFolderSelected()
{
    HFileItem* item = m_list->SelectedItem();
    if (!item || !item->IsFolder() || !Allowed(kDownloadCommand, item)) return;
    const std::string remote = RemotePathOf(*item);
    const std::string local = m_context.prefs.GetString("download_path") + "/" + item->Name();
    Ask(tr("Would you like to download it?"),
        tr("Folder: %1").arg(item->Text(HFileItem::kNameColumn)), false,
        [this, remote, local] { SendFolderDownload(remote, local); });
}

void HFileWindow::SendFolderDownload(const std::string& remotePath, const std::string& localPath)
{
    // Whoever writes the items makes the folder's name and theirs safe.
    m_context.engine.SendMessage(kit::Message::Of(
        MSG_FOLDER_GET, hl::FolderGet{HFileList::WirePathOf(remotePath), localPath}));
}

void HFileWindow::DownloadSelectedTo()
{
    HFileItem* item = m_list->SelectedItem();
    if (!item) return;
    const std::string remote = RemotePathOf(*item);
    const std::string name = item->Name();
    const bool folder = item->IsFolder();
    if (m_folderPanel) m_folderPanel->close();
    auto* panel =
        new QFileDialog(this, tr("Download to"),
                        QString::fromStdString(m_context.prefs.GetString("download_path")));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    connect(panel, &QFileDialog::fileSelected, this,
            [this, remote, name, folder](const QString& into) {
                const std::string local = into.toStdString() + "/" + name;
                if (folder) {
                    SendFolderDownload(remote, local);
                } else {
                    SendDownload(remote, local);
                }
            });
    m_folderPanel = panel;
    panel->open();
}

void HFileWindow::SendDownload(const std::string& remotePath, const std::string& localPath,
                               bool resume)
{
    // The partial file the download would append to is the one the transfer will write: the
    // same folder and the same safe local name.
    const fs::path target = hl::DownloadFileName::TargetOf(localPath, remotePath, Encoding()).path;
    const uint64_t held = resume ? hl::DownloadFileName::HeldFor(target) : 0;
    m_context.engine.SendMessage(kit::Message::Of(
        MSG_FILE_GET, hl::FileGet{HFileList::WirePathOf(remotePath), localPath,
                                  uint32_t(std::min<uint64_t>(held, UINT32_MAX)), false}));
}

void HFileWindow::SendUpload(const std::string& remotePath, const std::string& localPath,
                             bool resume)
{
    std::string folder;
    std::string name = remotePath;
    // A backslash in the last position does not split.
    const size_t cut =
        remotePath.size() > 1 ? remotePath.rfind('\\', remotePath.size() - 2) : std::string::npos;
    if (cut != std::string::npos) {
        folder = remotePath.substr(0, cut + 1);
        name = remotePath.substr(cut + 1);
    }
    // The local name is typed text: the engine gives it the server's encoding.
    m_context.engine.SendMessage(kit::Message::Of(
        MSG_FILE_PUT,
        hl::FilePut{hl::Child(HFileList::WirePathOf(folder), hl::WireName::Typed(name)), localPath,
                    resume ? 1u : 0u}));
}

void HFileWindow::SendMove(const std::string& name, const std::string& filePath,
                           const std::string& destPath)
{
    kit::Message m = kit::Message::Of(
        H_MOVE_FILE,
        hl::FileMove{hl::Child(HFileList::WirePathOf(filePath), hl::WireName{name, {}}),
                     HFileList::WirePathOf(destPath)});
    auto folderOf = [](std::string path) {
        while (!path.empty() && path.back() == '\\') path.pop_back();
        return path;
    };
    Change change;
    change.failedText =
        tr("Could not move \u201C%1\u201D.").arg(QString::fromStdString(name)).toStdString();
    change.gone = filePath + name;
    change.opens = false;  // dropped onto a closed folder: it stays closed
    change.folders.emplace_back(folderOf(filePath), std::string());
    change.folders.emplace_back(folderOf(destPath), name);
    SendChange(std::move(m), std::move(change));
}

std::string HFileWindow::MakeFolderPath() const
{
    const HFileItem* selected = m_list->SelectedItem();
    if (!selected) return {};
    return RemotePathOf(selected->IsFolder() ? *selected : *selected->Parent());
}

void HFileWindow::MakeFolder()
{
    kit::Message request(kFolderNamed);
    request.AddString("path", MakeFolderPath());
    auto* dialog =
        new HDialog(m_context.prefs, tr("New Folder"), request, tr("Folder name:"), tr("Create"),
                    Messenger(), QSize(250, 80), this, HDialog::TextForm::Utf8);
    dialog->show();
}

void HFileWindow::GetInfo()
{
    HFileItem* item = m_list->SelectedItem();
    if (!item || item->IsFolder()) return;
    m_context.engine.SendMessage(kit::Message::Of(
        H_FILE_INFO_REQUEST, hl::FileInfoRequest{HFileList::WirePathOf(RemotePathOf(*item))}));
}

HPreviewWindow* HFileWindow::Preview() const
{
    return m_preview.data();
}

void HFileWindow::PreviewSelected()
{
    HFileItem* item = m_list->SelectedItem();
    if (!item || item->IsFolder()) return;
    // One preview at a time, as in a file manager: the next file's replaces it.
    if (m_preview) m_preview->close();
    auto* preview = new HPreviewWindow(m_context.prefs, item->DecodedName(), item->Type(), this);
    m_preview = preview;
    preview->show();
    if (item->ByteSize() > hl::FilePreview::kMostBytes) {
        preview->ShowTooLarge(item->ByteSize());
        return;
    }
    m_context.engine.SendMessage(kit::Message::Of(
        MSG_PREVIEW_GET,
        hl::PreviewGet{HFileList::WirePathOf(RemotePathOf(*item)), preview->Token()}));
}

void HFileWindow::DeleteSelected()
{
    HFileItem* item = m_list->SelectedItem();
    if (!item) return;
    const std::string path = RemotePathOf(*item);
    const QString shown = item->Text(HFileItem::kNameColumn);
    const QString text =
        item->IsFolder() ? tr("Delete the folder \u201C%1\u201D and everything in it?").arg(shown)
                         : tr("Delete \u201C%1\u201D?").arg(shown);
    std::vector<Choice> choices;
    choices.push_back(
        {tr("Delete"), [this, path, name = item->Name()] {
             kit::Message m =
                 kit::Message::Of(H_DELETE_FILE, hl::FileDelete{HFileList::WirePathOf(path)});
             Change change;
             change.failedText = tr("Could not delete \u201C%1\u201D.")
                                     .arg(QString::fromStdString(name))
                                     .toStdString();
             change.gone = path;
             const size_t cut = path.rfind('\\');
             change.folders.emplace_back(
                 cut == std::string::npos ? std::string() : path.substr(0, cut), std::string());
             SendChange(std::move(m), std::move(change));
         }});
    // Cancel is the default: Enter on a question that cannot be undone keeps the file.
    Choose(tr("Delete"), text, tr("It is removed from the server. This cannot be undone."),
           QMessageBox::Warning, std::move(choices), -1);
}

// --- Uploads and drops ---

void HFileWindow::ShowUploadPanel()
{
    if (!m_uploadPanel) {
        auto* panel = new QFileDialog(this, tr("Upload"));
        panel->setFileMode(QFileDialog::ExistingFile);
        const kit::Messenger self = Messenger();
        connect(panel, &QFileDialog::fileSelected, this, [self](const QString& file) {
            kit::Message refs(kRefsReceived);
            refs.AddString("refs", file.toStdString());
            self.SendMessage(refs);
        });
        m_uploadPanel = panel;
    }
    m_uploadPanel->open();
}

void HFileWindow::ShowFolderUploadPanel()
{
    if (!m_folderUploadPanel) {
        auto* panel = new QFileDialog(this, tr("Upload Folder"));
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
        const kit::Messenger self = Messenger();
        connect(panel, &QFileDialog::fileSelected, this, [self](const QString& folder) {
            kit::Message refs(kRefsReceived);
            refs.AddString("refs", folder.toStdString());
            self.SendMessage(refs);
        });
        m_folderUploadPanel = panel;
    }
    m_folderUploadPanel->open();
}

std::string HFileWindow::UploadFolderPath() const
{
    // Into the selected folder; with a file row selected, into the folder that holds it.
    HFileItem* folder = m_list->SelectedItem();
    if (folder && !folder->IsFolder()) folder = folder->Parent();
    if (!folder || folder == m_list->Model()->Root()) return {};
    return RemotePathOf(*folder) + "\\";
}

void HFileWindow::SendFolderUpload(const std::string& localPath)
{
    // "dir/" names the folder as "dir" does.
    fs::path folder = fs::path(localPath);
    if (!folder.has_filename()) folder = folder.parent_path();
    std::string name = folder.filename().string();
    std::replace(name.begin(), name.end(), '\\', '_');
    if (name.empty()) {
        m_context.application.SendMessage(
            kit::MakeAlertRequest(tr("Upload Folder").toStdString(),
                                  tr("Could not upload the folder %1.")
                                      .arg(QString::fromStdString(folder.string()))
                                      .toStdString(),
                                  kit::AlertKind::Stop));
        return;
    }
    m_context.engine.SendMessage(kit::Message::Of(
        MSG_FOLDER_PUT, hl::FolderPut{hl::Child(HFileList::WirePathOf(UploadFolderPath()),
                                                hl::WireName::Typed(std::move(name))),
                                      folder.string()}));
}

void HFileWindow::UploadLocal(const std::string& localPath)
{
    std::error_code ec;
    // A link to a folder is no folder here: a folder upload never follows links.
    if (!fs::is_directory(fs::symlink_status(localPath, ec))) return UploadFile(localPath);
    if (!Allowed(kUploadFolder, nullptr)) {
        QApplication::beep();
        return;
    }
    SendFolderUpload(localPath);
}

bool HFileWindow::LocalFileName(const std::string& localPath, std::string* name)
{
    std::error_code ec;
    if (!fs::is_regular_file(localPath, ec)) return false;
    *name = fs::path(localPath).filename().string();
    // A backslash separates levels of a remote path: inside a local name it would send the
    // file into another folder than the one chosen.
    std::replace(name->begin(), name->end(), '\\', '_');
    return !name->empty();
}

void HFileWindow::SayNotUploaded(const std::string& localPath)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(localPath, ec);
    fs::path path(localPath);
    if (!path.has_filename()) path = path.parent_path();
    const QString name = QString::fromStdString(path.filename().string());
    QString said;
    if (fs::is_symlink(status)) {
        said = fs::is_directory(localPath, ec)
                   ? tr("\u201C%1\u201D is a link to a folder; links to folders are not "
                        "followed, so it was not uploaded.")
                   : tr("\u201C%1\u201D is a link to nothing that is there, so it was not "
                        "uploaded.");
    } else if (!fs::exists(status)) {
        said = tr("\u201C%1\u201D is not there any more, so it was not uploaded.");
    } else {
        said = tr("\u201C%1\u201D is neither a file nor a folder, so it was not uploaded.");
    }
    m_caption->SetLabel(said.arg(name));
    QApplication::beep();
}

void HFileWindow::UploadFile(const std::string& localPath)
{
    std::string name;
    if (!LocalFileName(localPath, &name)) return SayNotUploaded(localPath);
    if (!Allowed(kUpload, nullptr)) {
        QApplication::beep();
        return;
    }
    // Into the selected folder; with a file row selected, into the folder that holds it.
    HFileItem* folder = m_list->SelectedItem();
    if (folder && !folder->IsFolder()) folder = folder->Parent();
    if (folder == m_list->Model()->Root()) folder = nullptr;
    const bool resume = m_list->FindSameItem(name, folder);
    SendUpload(UploadFolderPath() + name, localPath, resume);
}

void HFileWindow::RefsReceived(const kit::Message& message)
{
    std::string first;
    if (!message.FindString("refs", &first)) {
        QApplication::beep();
        return;
    }
    UploadLocal(first);
}

void HFileWindow::Dropped(const kit::Message& message)
{
    if (message.HasField("refs")) {
        std::string path;
        for (size_t i = 0; message.FindString("refs", &path, i); ++i) UploadLocal(path);
        return;
    }
    MoveDropped(message);
}

void HFileWindow::MoveDropped(const kit::Message& drop)
{
    kit::Point point;
    drop.FindPoint("_drop_point_", &point);
    HFileItem* target = m_list->ItemAt(QPoint(int(point.x), int(point.y)));
    HFileItem* dragged = m_list->FindItem(uint32_t(drop.GetInt32("dragged_item")));
    if (!dragged || dragged == target || !Allowed(kMove, dragged)) return;
    HFileItem* from = dragged->Parent() == m_list->Model()->Root() ? nullptr : dragged->Parent();
    HFileItem* into = target && target->IsFolder() ? target : nullptr;
    // Nowhere new, or into itself: the server could only refuse.
    if (from == into) return;
    for (const HFileItem* up = into; up; up = up->Parent())
        if (up == dragged) return;
    const std::string filePath = from ? RemotePathOf(*from) + "\\" : std::string();
    const std::string destPath = into ? RemotePathOf(*into) + "\\" : std::string("\\");
    const std::string name = dragged->Name();
    Ask(tr("Would you like to move it?"), dragged->Text(HFileItem::kNameColumn), false,
        [this, name, filePath, destPath] { SendMove(name, filePath, destPath); });
}

void HFileWindow::dragEnterEvent(QDragEnterEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
    event->ignore();
}

void HFileWindow::dropEvent(QDropEvent* event)
{
    kit::Message drop(kSimpleData);
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) drop.AddString("refs", url.toLocalFile().toStdString());
    if (!drop.HasField("refs")) return;
    event->acceptProposedAction();
    Messenger().SendMessage(drop);
}

void HFileWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        m_rowBuilder->DropAll();
        m_list->RemoveAll();
        m_context.prefs.SetData("file_column_width", float(m_list->NameColumnWidth()));
        WindowFrame::Save(m_context.prefs, "file_rect", *this);
        m_context.owner.SendMessage(kFileWindowClosed);
    }
    event->accept();
}
