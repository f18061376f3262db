#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// What the server lets the user do: the 64 access bits of field 110 (transaction 354). Bit 0
// is the top bit of the first byte. A server that sends no 354 is taken to allow everything,
// since older servers simply refuse a request the user may not make.
//
//   const AccessBits access = AccessBits::FromField(field.data).value_or(AccessBits::All());
//   kick->setEnabled(access.Allows(AccessBits::DisconnectUser));
//   kick->setToolTip(QString::fromStdString(access.WhyNot(AccessBits::DisconnectUser)));
class AccessBits {
public:
    // Bit numbers as servers send them: never renumber.
    enum Bit : uint8_t {
        DeleteFile = 0,
        UploadFile = 1,
        DownloadFile = 2,
        RenameFile = 3,
        MoveFile = 4,
        CreateFolder = 5,
        DeleteFolder = 6,
        RenameFolder = 7,
        MoveFolder = 8,
        ReadChat = 9,
        SendChat = 10,
        OpenChat = 11,  // create private chats
        CloseChat = 12,
        ShowInList = 13,
        CreateUser = 14,
        DeleteUser = 15,
        OpenUser = 16,
        ModifyUser = 17,
        ChangeOwnPassword = 18,
        NewsReadArticle = 20,
        NewsPostArticle = 21,
        DisconnectUser = 22,  // kick and ban
        CannotBeDisconnected = 23,
        GetClientInfo = 24,
        UploadAnywhere = 25,
        AnyName = 26,
        NoAgreement = 27,
        SetFileComment = 28,
        SetFolderComment = 29,
        ViewDropBoxes = 30,
        MakeAlias = 31,
        Broadcast = 32,
        NewsDeleteArticle = 33,
        NewsCreateCategory = 34,
        NewsDeleteCategory = 35,
        NewsCreateFolder = 36,
        NewsDeleteFolder = 37,
        // Servers send private messages on 40, not on the 19 some tables give.
        SendMessage = 40,
    };
    static constexpr int kBitCount = 64;

    AccessBits() = default;  // nothing allowed
    explicit AccessBits(uint64_t word) : m_word(word) {}
    static AccessBits All() { return AccessBits(~uint64_t(0)); }
    // The bits of a field 110; nullopt unless it holds exactly 8 bytes.
    static std::optional<AccessBits> FromField(std::span<const uint8_t> data);

    bool Allows(Bit bit) const { return (m_word >> (kBitCount - 1 - bit)) & 1; }
    AccessBits With(Bit bit, bool allowed) const;
    // The 64 bits as one number, bit 0 the highest: what the engine posts as "access".
    uint64_t Word() const { return m_word; }

    // What the bit lets one do, for texts: "disconnect users".
    static std::string Name(Bit bit);
    // The tool tip of a disabled command: "The server does not allow you to disconnect
    // users."; empty when the bit is set.
    std::string WhyNot(Bit bit) const;

    bool operator==(const AccessBits&) const = default;

private:
    uint64_t m_word = 0;
};
