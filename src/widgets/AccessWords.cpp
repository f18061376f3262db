#include "widgets/AccessWords.h"

QString AccessWords::WhyNot(const AccessBits& access, AccessBits::Bit bit)
{
    return access.Allows(bit) ? QString() : Forbidden(bit);
}

QString AccessWords::Forbidden(AccessBits::Bit bit)
{
    // One sentence per right: the languages put the verb where they need it.
    switch (bit) {
        case AccessBits::DeleteFile:
            return tr("The server does not allow you to delete files.");
        case AccessBits::UploadFile:
            return tr("The server does not allow you to upload files.");
        case AccessBits::DownloadFile:
            return tr("The server does not allow you to download files.");
        case AccessBits::RenameFile:
            return tr("The server does not allow you to rename files.");
        case AccessBits::MoveFile:
            return tr("The server does not allow you to move files.");
        case AccessBits::CreateFolder:
            return tr("The server does not allow you to create folders.");
        case AccessBits::DeleteFolder:
            return tr("The server does not allow you to delete folders.");
        case AccessBits::RenameFolder:
            return tr("The server does not allow you to rename folders.");
        case AccessBits::MoveFolder:
            return tr("The server does not allow you to move folders.");
        case AccessBits::ReadChat:
            return tr("The server does not allow you to read the chat.");
        case AccessBits::SendChat:
            return tr("The server does not allow you to take part in the chat.");
        case AccessBits::OpenChat:
            return tr("The server does not allow you to open private chats.");
        case AccessBits::CloseChat:
            return tr("The server does not allow you to close private chats.");
        case AccessBits::ShowInList:
            return tr("The server does not allow you to be shown in the user list.");
        case AccessBits::CreateUser:
            return tr("The server does not allow you to create accounts.");
        case AccessBits::DeleteUser:
            return tr("The server does not allow you to delete accounts.");
        case AccessBits::OpenUser:
            return tr("The server does not allow you to read accounts.");
        case AccessBits::ModifyUser:
            return tr("The server does not allow you to change accounts.");
        case AccessBits::ChangeOwnPassword:
            return tr("The server does not allow you to change your password.");
        case AccessBits::SendMessage:
            return tr("The server does not allow you to send private messages.");
        case AccessBits::NewsReadArticle:
            return tr("The server does not allow you to read the news.");
        case AccessBits::NewsPostArticle:
            return tr("The server does not allow you to post news.");
        case AccessBits::DisconnectUser:
            return tr("The server does not allow you to disconnect users.");
        case AccessBits::CannotBeDisconnected:
            return tr(
                "The server does not allow you to stay connected when others disconnect you.");
        case AccessBits::GetClientInfo:
            return tr("The server does not allow you to get user information.");
        case AccessBits::UploadAnywhere:
            return tr("The server does not allow you to upload anywhere.");
        case AccessBits::AnyName:
            return tr("The server does not allow you to use any name.");
        case AccessBits::NoAgreement:
            return tr("The server does not allow you to skip the agreement.");
        case AccessBits::SetFileComment:
            return tr("The server does not allow you to comment files.");
        case AccessBits::SetFolderComment:
            return tr("The server does not allow you to comment folders.");
        case AccessBits::ViewDropBoxes:
            return tr("The server does not allow you to see drop boxes.");
        case AccessBits::MakeAlias:
            return tr("The server does not allow you to make aliases.");
        case AccessBits::Broadcast:
            return tr("The server does not allow you to broadcast messages.");
        case AccessBits::NewsDeleteArticle:
            return tr("The server does not allow you to delete news articles.");
        case AccessBits::NewsCreateCategory:
            return tr("The server does not allow you to create news categories.");
        case AccessBits::NewsDeleteCategory:
            return tr("The server does not allow you to delete news categories.");
        case AccessBits::NewsCreateFolder:
            return tr("The server does not allow you to create news folders.");
        case AccessBits::NewsDeleteFolder:
            return tr("The server does not allow you to delete news folders.");
    }
    return tr("The server does not allow this.");
}

QString AccessWords::Label(AccessBits::Bit bit)
{
    switch (bit) {
        case AccessBits::DeleteFile:
            return tr("Delete files");
        case AccessBits::UploadFile:
            return tr("Upload files");
        case AccessBits::DownloadFile:
            return tr("Download files");
        case AccessBits::RenameFile:
            return tr("Rename files");
        case AccessBits::MoveFile:
            return tr("Move files");
        case AccessBits::CreateFolder:
            return tr("Create folders");
        case AccessBits::DeleteFolder:
            return tr("Delete folders");
        case AccessBits::RenameFolder:
            return tr("Rename folders");
        case AccessBits::MoveFolder:
            return tr("Move folders");
        case AccessBits::ReadChat:
            return tr("Read the chat");
        case AccessBits::SendChat:
            return tr("Take part in the chat");
        case AccessBits::OpenChat:
            return tr("Open private chats");
        case AccessBits::CloseChat:
            return tr("Close private chats");
        case AccessBits::ShowInList:
            return tr("Be shown in the user list");
        case AccessBits::CreateUser:
            return tr("Create accounts");
        case AccessBits::DeleteUser:
            return tr("Delete accounts");
        case AccessBits::OpenUser:
            return tr("Read accounts");
        case AccessBits::ModifyUser:
            return tr("Change accounts");
        case AccessBits::ChangeOwnPassword:
            return tr("Change your password");
        case AccessBits::SendMessage:
            return tr("Send private messages");
        case AccessBits::NewsReadArticle:
            return tr("Read the news");
        case AccessBits::NewsPostArticle:
            return tr("Post news");
        case AccessBits::DisconnectUser:
            return tr("Disconnect users");
        case AccessBits::CannotBeDisconnected:
            return tr("Stay connected when others disconnect you");
        case AccessBits::GetClientInfo:
            return tr("Get user information");
        case AccessBits::UploadAnywhere:
            return tr("Upload anywhere");
        case AccessBits::AnyName:
            return tr("Use any name");
        case AccessBits::NoAgreement:
            return tr("Skip the agreement");
        case AccessBits::SetFileComment:
            return tr("Comment files");
        case AccessBits::SetFolderComment:
            return tr("Comment folders");
        case AccessBits::ViewDropBoxes:
            return tr("See drop boxes");
        case AccessBits::MakeAlias:
            return tr("Make aliases");
        case AccessBits::Broadcast:
            return tr("Broadcast messages");
        case AccessBits::NewsDeleteArticle:
            return tr("Delete news articles");
        case AccessBits::NewsCreateCategory:
            return tr("Create news categories");
        case AccessBits::NewsDeleteCategory:
            return tr("Delete news categories");
        case AccessBits::NewsCreateFolder:
            return tr("Create news folders");
        case AccessBits::NewsDeleteFolder:
            return tr("Delete news folders");
    }
    return QString();
}

QString AccessWords::GroupName(AccessRights::Group group)
{
    switch (group) {
        case AccessRights::Group::Files:
            return tr("Files");
        case AccessRights::Group::Chat:
            return tr("Chat");
        case AccessRights::Group::News:
            return tr("News");
        case AccessRights::Group::Users:
            return tr("Users");
        case AccessRights::Group::Messaging:
            return tr("Messaging");
        case AccessRights::Group::Administration:
            return tr("Administration");
    }
    return QString();
}
