// What the user changes on the server from a file window shows in it at once, as a file
// manager shows it: the folders concerned are listed again when the server has taken the
// request (or when an upload's last byte is in), with what was open still open.

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/RequestMessages.h"
#include "files/HFileItem.h"
#include "files/HFileList.h"
#include "files/HFileWindow.h"
#include "kit/AlertRequest.h"

namespace {

// Tickets of the file windows, in a range of their own ("FI"): other windows number theirs.
constexpr int32_t kFirstTicket = 0x46490000;
int32_t g_nextTicket = kFirstTicket;

// "Uploads\Music\a.mp3" into "Uploads\Music" and "a.mp3"; a top-level name has folder "".
std::pair<std::string, std::string> SplitRemote(std::string path)
{
    while (!path.empty() && path.back() == '\\') path.pop_back();
    const size_t cut = path.rfind('\\');
    if (cut == std::string::npos) return {std::string(), path};
    return {path.substr(0, cut), path.substr(cut + 1)};
}

std::string WithoutTrailingSeparator(std::string path)
{
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

void HFileWindow::SendChange(kit::Message request, Change change)
{
    const int32_t ticket = g_nextTicket++;
    if (g_nextTicket > kFirstTicket + 0xFFFF) g_nextTicket = kFirstTicket;
    request.ticket = ticket;
    m_changes[ticket] = std::move(change);
    m_context.engine.SendMessage(std::move(request));
}

void HFileWindow::ChangeDone(const kit::Message& done)
{
    const auto it = m_changes.find(done.ticket);
    const auto* result = done.Body<hl::RequestDone>();
    if (it == m_changes.end() || result == nullptr) return;
    const Change change = std::move(it->second);
    m_changes.erase(it);
    if (result->Failed()) {
        // With a ticket the engine leaves the telling to the one who asked.
        std::string text = change.failedText;
        const std::string& why = result->failure;
        if (!why.empty()) text += "\n\n" + why;
        m_context.application.SendMessage(
            kit::MakeAlertRequest(tr("Error").toStdString(), text, kit::AlertKind::Stop));
        return;
    }
    // A row that went is no selection to keep.
    if (const HFileItem* selected = m_list->SelectedItem();
        selected && !change.gone.empty() && RemotePathOf(*selected) == change.gone)
        m_list->SelectItem(nullptr);
    for (const auto& [folder, select] : change.folders) {
        const HFileItem* row = folder.empty() ? nullptr : FindByPath(folder);
        const bool shut = row && !m_list->IsExpanded(row);
        FolderChanged(folder, shut && !change.opens ? std::string() : select);
    }
}

void HFileWindow::SendMakeFolder(const kit::Message& request)
{
    const std::string folder = WithoutTrailingSeparator(request.GetString("path"));
    const std::string name = request.GetString("text");
    Change change;
    change.failedText = tr("Could not make the folder \u201C%1\u201D.")
                            .arg(QString::fromStdString(name))
                            .toStdString();
    change.folders.emplace_back(folder, name);
    // The name is typed text: the engine encodes it, and the new row is found by its shown
    // name.
    SendChange(kit::Message::Of(H_MAKE_FOLDER, hl::NewFolder{HFileList::WirePathOf(folder), name}),
               std::move(change));
}

void HFileWindow::UploadFinished(const std::string& remotePath)
{
    if (m_closed) return;
    const auto [folder, name] = SplitRemote(remotePath);
    FolderChanged(folder, name);
}

HFileItem* HFileWindow::FindByPath(const std::string& path) const
{
    HFileItem* at = m_list->Model()->Root();
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t cut = path.find('\\', start);
        const std::string name = path.substr(start, cut == std::string::npos ? cut : cut - start);
        HFileItem* found = nullptr;
        for (int i = 0; i < at->ChildCount() && !found; ++i)
            if (at->ChildAt(i)->Name() == name) found = at->ChildAt(i);
        at = found;
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    return at == m_list->Model()->Root() ? nullptr : at;
}

void HFileWindow::NoteExpanded(const HFileItem* parent)
{
    const HFileItem* from = parent ? parent : m_list->Model()->Root();
    for (int i = 0; i < from->ChildCount(); ++i) {
        const HFileItem* child = from->ChildAt(i);
        if (!child->IsFolder() || !m_list->IsExpanded(child)) continue;
        m_reopen.insert(RemotePathOf(*child));
        NoteExpanded(child);
    }
}

void HFileWindow::KeepSelection()
{
    if (m_selectAfter.empty())
        if (const HFileItem* selected = m_list->SelectedItem())
            m_selectAfter = RemotePathOf(*selected);
}

void HFileWindow::FolderChanged(const std::string& folder, const std::string& select)
{
    if (!select.empty()) m_selectAfter = folder.empty() ? select : folder + "\\" + select;
    KeepSelection();
    if (folder.empty()) {
        NoteExpanded(nullptr);
        RequestListing("", 1);
        return;
    }
    HFileItem* row = FindByPath(folder);
    if (!row) return;  // inside a folder that is not open: nothing of it shows
    // The folder's row says how many items it holds, so the folder that shows that row is
    // listed again; the changed one opens again with it (opens, when it has a new row to show).
    if (m_list->IsExpanded(row) || !select.empty()) m_reopen.insert(folder);
    const std::string up = SplitRemote(folder).first;
    HFileItem* parent = up.empty() ? nullptr : FindByPath(up);
    NoteExpanded(parent);
    RequestListing(up, parent ? int32_t(parent->Index()) : 1);
}

void HFileWindow::RestoreRows(HFileItem* parent)
{
    HFileItem* from = parent ? parent : m_list->Model()->Root();
    // Opening a folder row clears the selection: what was selected is selected again.
    HFileItem* selected = m_list->SelectedItem();
    HFileItem* wanted = nullptr;
    std::vector<HFileItem*> reopen;
    for (int i = 0; i < from->ChildCount(); ++i) {
        HFileItem* child = from->ChildAt(i);
        const std::string path = RemotePathOf(*child);
        if (child->IsFolder() && m_reopen.erase(path) > 0) reopen.push_back(child);
        if (m_selectAfter.empty()) continue;
        // A row to select is named as received, or (a folder made here) as typed.
        const std::string shown =
            path.substr(0, path.size() - child->Name().size()) + child->DecodedName();
        if (path == m_selectAfter || shown == m_selectAfter) wanted = child;
    }
    for (HFileItem* folder : reopen)
        if (!m_list->IsExpanded(folder)) m_list->ToggleExpanded(folder);
    if (wanted) {
        m_selectAfter.clear();
        selected = wanted;
    }
    if (selected) {
        m_list->SelectItem(selected);
        m_list->scrollTo(m_list->Model()->IndexOf(selected));
    }
}
