#include "engine/AccessBits.h"

std::optional<AccessBits> AccessBits::FromField(std::span<const uint8_t> data)
{
    if (data.size() != 8) return std::nullopt;
    uint64_t word = 0;
    for (uint8_t byte : data) word = (word << 8) | byte;
    return AccessBits(word);
}

AccessBits AccessBits::With(Bit bit, bool allowed) const
{
    const uint64_t mask = uint64_t(1) << (kBitCount - 1 - bit);
    return AccessBits(allowed ? (m_word | mask) : (m_word & ~mask));
}

std::string AccessBits::Name(Bit bit)
{
    switch (bit) {
        case DeleteFile:
            return "delete files";
        case UploadFile:
            return "upload files";
        case DownloadFile:
            return "download files";
        case RenameFile:
            return "rename files";
        case MoveFile:
            return "move files";
        case CreateFolder:
            return "create folders";
        case DeleteFolder:
            return "delete folders";
        case RenameFolder:
            return "rename folders";
        case MoveFolder:
            return "move folders";
        case ReadChat:
            return "read the chat";
        case SendChat:
            return "take part in the chat";
        case OpenChat:
            return "open private chats";
        case CloseChat:
            return "close private chats";
        case ShowInList:
            return "be shown in the user list";
        case CreateUser:
            return "create accounts";
        case DeleteUser:
            return "delete accounts";
        case OpenUser:
            return "read accounts";
        case ModifyUser:
            return "change accounts";
        case ChangeOwnPassword:
            return "change your password";
        case SendMessage:
            return "send private messages";
        case NewsReadArticle:
            return "read the news";
        case NewsPostArticle:
            return "post news";
        case DisconnectUser:
            return "disconnect users";
        case CannotBeDisconnected:
            return "stay connected when others disconnect you";
        case GetClientInfo:
            return "get user information";
        case UploadAnywhere:
            return "upload anywhere";
        case AnyName:
            return "use any name";
        case NoAgreement:
            return "skip the agreement";
        case SetFileComment:
            return "comment files";
        case SetFolderComment:
            return "comment folders";
        case ViewDropBoxes:
            return "see drop boxes";
        case MakeAlias:
            return "make aliases";
        case Broadcast:
            return "broadcast messages";
        case NewsDeleteArticle:
            return "delete news articles";
        case NewsCreateCategory:
            return "create news categories";
        case NewsDeleteCategory:
            return "delete news categories";
        case NewsCreateFolder:
            return "create news folders";
        case NewsDeleteFolder:
            return "delete news folders";
    }
    return "do this";
}

std::string AccessBits::WhyNot(Bit bit) const
{
    if (Allows(bit)) return {};
    return "The server does not allow you to " + Name(bit) + ".";
}
