#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

// Keeps the passwords of bookmarks and connections in the desktop's keyring (the Secret
// Service), under the same entries the terminal client reads. Without a session bus, or with
// no Secret Service on it, nothing is kept there and the callers keep a password where they
// did before (the bookmark file).
class PasswordKeeper : public QObject {
    Q_OBJECT
public:
    explicit PasswordKeeper(QObject* parent = nullptr);

    // A Secret Service runs on the session bus, or the bus can start one.
    bool Available() const;

    // `done` gets the kept password, or found = false when there is none (or no keyring).
    using ReadDone = std::function<void(bool found, const std::string& password)>;
    void Read(const std::string& address, uint16_t port, const std::string& login, ReadDone done);

    // An empty password removes the entry. `done` hears whether the keyring took it.
    using WriteDone = std::function<void(bool kept)>;
    void Write(const std::string& address, uint16_t port, const std::string& login,
               const std::string& password, WriteDone done);

    // True the first time in a run: the caller then says where the password went instead.
    bool FirstFallback();

    // What the caller says then, with the file the password stays in.
    static QString FallbackText(const QString& file);

private:
    bool m_toldFallback = false;
};
