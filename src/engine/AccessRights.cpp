#include "engine/AccessRights.h"

#include <algorithm>
#include <cctype>

namespace {

using Bit = AccessBits::Bit;
using Group = AccessRights::Group;

// Never reorder within a group without a reason: editors show them in this order.
constexpr AccessRights::Right kRights[] = {
    {AccessBits::DownloadFile, Group::Files, "download-file"},
    {AccessBits::UploadFile, Group::Files, "upload-file"},
    {AccessBits::UploadAnywhere, Group::Files, "upload-anywhere"},
    {AccessBits::DeleteFile, Group::Files, "delete-file"},
    {AccessBits::RenameFile, Group::Files, "rename-file"},
    {AccessBits::MoveFile, Group::Files, "move-file"},
    {AccessBits::SetFileComment, Group::Files, "comment-file"},
    {AccessBits::CreateFolder, Group::Files, "create-folder"},
    {AccessBits::DeleteFolder, Group::Files, "delete-folder"},
    {AccessBits::RenameFolder, Group::Files, "rename-folder"},
    {AccessBits::MoveFolder, Group::Files, "move-folder"},
    {AccessBits::SetFolderComment, Group::Files, "comment-folder"},
    {AccessBits::ViewDropBoxes, Group::Files, "view-drop-boxes"},
    {AccessBits::MakeAlias, Group::Files, "make-alias"},
    {AccessBits::ReadChat, Group::Chat, "read-chat"},
    {AccessBits::SendChat, Group::Chat, "send-chat"},
    {AccessBits::OpenChat, Group::Chat, "open-chat"},
    {AccessBits::CloseChat, Group::Chat, "close-chat"},
    {AccessBits::NewsReadArticle, Group::News, "news-read"},
    {AccessBits::NewsPostArticle, Group::News, "news-post"},
    {AccessBits::NewsDeleteArticle, Group::News, "news-delete-article"},
    {AccessBits::NewsCreateCategory, Group::News, "news-create-category"},
    {AccessBits::NewsDeleteCategory, Group::News, "news-delete-category"},
    {AccessBits::NewsCreateFolder, Group::News, "news-create-folder"},
    {AccessBits::NewsDeleteFolder, Group::News, "news-delete-folder"},
    {AccessBits::CreateUser, Group::Users, "create-account"},
    {AccessBits::DeleteUser, Group::Users, "delete-account"},
    {AccessBits::OpenUser, Group::Users, "read-account"},
    {AccessBits::ModifyUser, Group::Users, "modify-account"},
    {AccessBits::GetClientInfo, Group::Users, "get-user-info"},
    {AccessBits::DisconnectUser, Group::Users, "disconnect-user"},
    {AccessBits::CannotBeDisconnected, Group::Users, "cannot-be-disconnected"},
    {AccessBits::SendMessage, Group::Messaging, "send-message"},
    {AccessBits::Broadcast, Group::Messaging, "broadcast"},
    {AccessBits::ChangeOwnPassword, Group::Administration, "change-own-password"},
    {AccessBits::AnyName, Group::Administration, "any-name"},
    {AccessBits::NoAgreement, Group::Administration, "no-agreement"},
    {AccessBits::ShowInList, Group::Administration, "show-in-list"},
};

constexpr Group kGroups[] = {Group::Files, Group::Chat,      Group::News,
                             Group::Users, Group::Messaging, Group::Administration};

bool SameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const AccessRights::Right> AccessRights::All()
{
    return kRights;
}

std::span<const AccessRights::Group> AccessRights::Groups()
{
    return kGroups;
}

const char* AccessRights::GroupName(Group group)
{
    switch (group) {
        case Group::Files:
            return "Files";
        case Group::Chat:
            return "Chat";
        case Group::News:
            return "News";
        case Group::Users:
            return "Users";
        case Group::Messaging:
            return "Messaging";
        case Group::Administration:
            return "Administration";
    }
    return "";
}

std::optional<AccessBits::Bit> AccessRights::FromKey(std::string_view key)
{
    for (const Right& right : kRights)
        if (SameWord(key, right.key)) return right.bit;
    return std::nullopt;
}

const char* AccessRights::Key(AccessBits::Bit bit)
{
    for (const Right& right : kRights)
        if (right.bit == bit) return right.key;
    return "";
}

AccessBits AccessRights::Everything(AccessBits base)
{
    for (const Right& right : kRights) base = base.With(right.bit, true);
    return base;
}
