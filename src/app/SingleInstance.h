#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// One running program per desktop session. The first start owns the session bus name of the
// AppStream id and answers org.freedesktop.Application there; a later start hands its
// arguments (addresses, bookmark files) to it and ends. Without a session bus every start
// runs on its own.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.kobaltrine.Kobaltrine";
    static constexpr const char* kObjectPath = "/org/kobaltrine/Kobaltrine";

    // What the running program is asked to open; nothing: show yourself.
    using Opener = std::function<void(const QStringList& arguments)>;

    enum class Role {
        First,       // this process owns the name and serves later starts
        HandedOver,  // another process took the arguments: this one ends
        Alone,       // no session bus (or it would not answer): run as before
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the name, else gives `arguments` to its owner. Bookmark files named by a relative
    // path are made absolute first: the running program has another working folder.
    Role Claim(const QStringList& arguments);
    // Later starts' arguments go here (queued until an opener is set).
    void SetOpener(Opener opener);

    // The org.freedesktop.Application calls, as the adaptor hands them on.
    void Activate();
    void Open(const QStringList& uris);

    // A command-line argument as the URI that travels, and back.
    static QString ToUri(const QString& argument);
    static QString FromUri(const QString& uri);

private:
    void Deliver(const QStringList& arguments);
    bool CallRunning(const QStringList& arguments);

    Opener m_opener;
    QList<QStringList> m_waiting;
    bool m_registered = false;
};
