// The file transactions of a demo session: listings, information, folders, and the grants of
// downloads and uploads, which the transfer port then carries out.

#include "DemoSession.h"

#include "DemoSite.h"
#include "DemoWire.h"

#include "engine/HLProtocol.h"

#include <cstdio>

namespace demo {

namespace {

constexpr const char* kDamagedPath = "The path of the request is damaged.";

}  // namespace

void DemoSession::FileList(const Transaction& t, const hl::FieldList& fields)
{
    const auto folder = wire::Levels(fields, hl::FIELD_FILE_PATH);
    if (!folder) return Refuse(t, kDamagedPath);
    const auto entries = m_site.files.List(*folder);
    if (!entries) return Refuse(t, "That folder does not exist.");
    auto reply = Reply(t);
    for (const auto& entry : *entries) {
        reply.AddBytes(hl::FIELD_FOLDER_ENTRY, wire::FolderEntry(entry, m_site.extended));
    }
    Send(reply);
}

void DemoSession::FileGet(const Transaction& t, const hl::FieldList& fields)
{
    const auto folder = wire::Levels(fields, hl::FIELD_FILE_PATH);
    if (!folder) return Refuse(t, kDamagedPath);
    const std::string name = fields.Text(hl::FIELD_FILE_NAME);
    auto file = m_site.files.Get(*folder, name);
    if (!file) return Refuse(t, "There is no file named \"" + name + "\" there.");
    if (!file->data) return Refuse(t, "The demo server sends files, not whole folders.");
    uint32_t offset = 0;
    if (const hl::Field* resume = fields.Find(hl::FIELD_RESUME_DATA)) {
        offset = wire::ResumeOffset(resume->data);
    }
    const uint32_t size = uint32_t(file->data->size());
    if (offset > size) return Refuse(t, "The file is shorter than the part you hold already.");
    const DemoTransfers::Grant grant = m_site.transfers.OfferDownload(std::move(*file), offset);
    std::printf("client %u downloads %s\n", unsigned(m_sock), name.c_str());
    Send(Reply(t)
             .AddInt32(hl::FIELD_TRANSFER_REF, grant.ref)
             .AddInt32(hl::FIELD_TRANSFER_SIZE, grant.transferSize)
             .AddInt32(hl::FIELD_FILE_SIZE, size));
}

void DemoSession::FilePut(const Transaction& t, const hl::FieldList& fields)
{
    const auto folder = wire::Levels(fields, hl::FIELD_FILE_PATH);
    if (!folder) return Refuse(t, kDamagedPath);
    if (!m_site.files.IsFolder(*folder)) return Refuse(t, "That folder does not exist.");
    const std::string name = fields.Text(hl::FIELD_FILE_NAME);
    if (name.empty()) return Refuse(t, "An upload needs a file name.");
    // The size of the whole object, when the client says it: the head of a file object is
    // far below the slack given here.
    constexpr uint32_t kHeadSlack = 64 * 1024;
    if (fields.Integer(hl::FIELD_TRANSFER_SIZE, 0) > DemoFileTree::kMaxFileSize + kHeadSlack) {
        return Refuse(t, DemoFileTree::kTooLarge);
    }
    const bool resume = fields.Integer(hl::FIELD_TRANSFER_OPTIONS, 0) == 1;
    const auto existing = m_site.files.Get(*folder, name);
    if (existing && (!resume || !existing->data)) {
        return Refuse(t, "Something named \"" + name + "\" is already there.");
    }
    const uint32_t offset = existing ? uint32_t(existing->data->size()) : 0;
    const uint32_t ref = m_site.transfers.OfferUpload(*folder, name, offset);
    std::printf("client %u uploads %s\n", unsigned(m_sock), name.c_str());
    auto reply = Reply(t).AddInt32(hl::FIELD_TRANSFER_REF, ref);
    if (existing) reply.AddBytes(hl::FIELD_RESUME_DATA, wire::ResumeRecord(offset));
    Send(reply);
}

void DemoSession::FileInfo(const Transaction& t, const hl::FieldList& fields)
{
    const auto folder = wire::Levels(fields, hl::FIELD_FILE_PATH);
    if (!folder) return Refuse(t, kDamagedPath);
    const std::string name = fields.Text(hl::FIELD_FILE_NAME);
    const auto file = m_site.files.Get(*folder, name);
    if (!file) return Refuse(t, "There is nothing named \"" + name + "\" there.");
    uint32_t size = 0;
    std::string type = file->type, creator = file->creator;
    if (file->data) {
        size = uint32_t(file->data->size());
    } else {
        auto levels = *folder;
        levels.push_back(name);
        size =
            uint32_t(m_site.files.List(levels).value_or(std::vector<DemoFileTree::Entry>{}).size());
        type = "fldr";
        creator = "n/a ";
    }
    Send(Reply(t)
             .AddText(hl::FIELD_FILE_NAME, name)
             .AddText(hl::FIELD_FILE_TYPE, type)
             .AddText(hl::FIELD_FILE_CREATOR, creator)
             .AddInt32(hl::FIELD_FILE_SIZE, size)
             .AddBytes(hl::FIELD_CREATE_DATE, wire::Date(file->created))
             .AddBytes(hl::FIELD_MODIFY_DATE, wire::Date(file->modified))
             .AddText(hl::FIELD_FILE_COMMENT, file->comment));
}

void DemoSession::FileChange(const Transaction& t, const hl::FieldList& fields)
{
    const auto folder = wire::Levels(fields, hl::FIELD_FILE_PATH);
    if (!folder) return Refuse(t, kDamagedPath);
    const std::string name = fields.Text(hl::FIELD_FILE_NAME);
    switch (t.Type()) {
        case hl::TRAN_MAKE_FOLDER:
            return Answer(t, m_site.files.AddFolder(*folder, name));
        case hl::TRAN_FILE_DELETE:
            return Answer(t, m_site.files.Remove(*folder, name));
        default: {
            const auto destination = wire::Levels(fields, hl::FIELD_MOVE_DEST_PATH);
            if (!destination) return Refuse(t, kDamagedPath);
            return Answer(t, m_site.files.Move(*folder, name, *destination));
        }
    }
}

}  // namespace demo
