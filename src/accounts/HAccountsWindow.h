#pragma once

#include "accounts/AccountsContext.h"
#include "widgets/MessageReceiver.h"

#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

class HAccountEditor;
class QLabel;
class QListWidget;
class QPushButton;

// The server's accounts: the list on the left, the selected account's editor on the right,
// and buttons to create, save and delete (after a confirmation). Every request carries a
// ticket, so the server's refusal, or its silence, is shown here under the editor. Commands
// follow the user's access bits when the server sent them.
//
// The engine's answers reach it through MessageReceived: 'EALS', 'EACC' and 'RQDN' (those of
// other tickets are left alone).
class HAccountsWindow : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    explicit HAccountsWindow(AccountsContext context, QWidget* parent = nullptr);

    void MessageReceived(const kit::Message& message) override;
    // True for a ticket of this window's requests.
    bool OwnsTicket(int32_t ticket) const { return m_pending.count(ticket) != 0; }

    // Asks the server for the list again.
    void Reload();

    QListWidget* List() const { return m_list; }
    HAccountEditor* Editor() const { return m_editor; }
    QLabel* Status() const { return m_status; }
    QPushButton* Button(const char* name) const;

private:
    enum class Kind { List, Read, Create, Save, Delete };
    bool m_listed = false;  // the first list has come
    struct Pending {
        Kind kind;
        std::string login;
    };

    void Post(kit::Message request, Kind kind, const std::string& login);
    void ReceiveList(const kit::Message& message);
    void ReceiveAccount(const kit::Message& message);
    void RequestDone(const kit::Message& message);
    void SelectionChanged();
    void NewAccount();
    void Save();
    void ConfirmDelete();
    void ShowStatus(const QString& text, bool failure);
    // Buttons and editor by the selection and the user's rights.
    void UpdateCommands();
    bool Allows(AccessBits::Bit right) const;
    QString WhyNot(AccessBits::Bit right) const;
    std::string SelectedLogin() const;

    AccountsContext m_context;
    QListWidget* m_list = nullptr;
    HAccountEditor* m_editor = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_reload = nullptr;
    QPushButton* m_save = nullptr;
    std::map<int32_t, Pending> m_pending;
    int32_t m_nextTicket;
    std::string m_select;  // the login to select when the next list comes
};
