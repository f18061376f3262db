#include "app/SingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr const char* kInterface = "org.freedesktop.Application";
// A running program that does not answer within this long is taken as hung: run alone.
constexpr int kCallTimeoutMs = 10000;

// org.freedesktop.Application, which desktops also use to launch a D-Bus activatable program.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance* owner) : QDBusAbstractAdaptor(owner), m_owner(owner)
    {
    }

public Q_SLOTS:
    void Activate(const QVariantMap& platformData)
    {
        Q_UNUSED(platformData);
        m_owner->Activate();
    }
    void Open(const QStringList& uris, const QVariantMap& platformData)
    {
        Q_UNUSED(platformData);
        m_owner->Open(uris);
    }
    void ActivateAction(const QString& name, const QVariantList& parameter,
                        const QVariantMap& platformData)
    {
        // The desktop entry names no actions; an unknown one shows the program.
        Q_UNUSED(name);
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
        m_owner->Activate();
    }

private:
    SingleInstance* m_owner;
};

QVariantMap PlatformData()
{
    QVariantMap data;
    const QByteArray startup = qgetenv("DESKTOP_STARTUP_ID");
    if (!startup.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startup));
    return data;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent)
{
    new ApplicationAdaptor(this);
}

SingleInstance::~SingleInstance()
{
    if (!m_registered) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(kServiceName));
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

SingleInstance::Role SingleInstance::Claim(const QStringList& arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return Role::Alone;
    const QString name = QString::fromLatin1(kServiceName);
    const QString path = QString::fromLatin1(kObjectPath);
    // The object is there before the name, so that a call right after the name is taken finds it.
    if (!bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) return Role::Alone;
    // Two tries: the owner may end between our asking and our call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid()) break;
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_registered = true;
            return Role::First;
        }
        if (CallRunning(arguments)) {
            bus.unregisterObject(path);
            return Role::HandedOver;
        }
        // Another try only when the owner is gone; one that is there and does not answer
        // would keep this start waiting twice as long for nothing.
        const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(name);
        if (!owned.isValid() || owned.value()) break;
    }
    bus.unregisterObject(path);
    return Role::Alone;
}

bool SingleInstance::CallRunning(const QStringList& arguments)
{
    const QString method =
        arguments.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open");
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kServiceName),
                                                       QString::fromLatin1(kObjectPath),
                                                       QString::fromLatin1(kInterface), method);
    if (!arguments.isEmpty()) {
        QStringList uris;
        for (const QString& argument : arguments) uris << ToUri(argument);
        call << uris;
    }
    call << PlatformData();
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::SetOpener(Opener opener)
{
    m_opener = std::move(opener);
    const QList<QStringList> waiting = std::exchange(m_waiting, {});
    for (const QStringList& arguments : waiting) m_opener(arguments);
}

void SingleInstance::Activate()
{
    Deliver({});
}

void SingleInstance::Open(const QStringList& uris)
{
    QStringList arguments;
    for (const QString& uri : uris) arguments << FromUri(uri);
    Deliver(arguments);
}

void SingleInstance::Deliver(const QStringList& arguments)
{
    if (m_opener)
        m_opener(arguments);
    else
        m_waiting << arguments;
}

QString SingleInstance::ToUri(const QString& argument)
{
    // hotline:// and hotlines:// addresses, and file:// URIs from a desktop, travel as they are.
    const QUrl url(argument, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1 && argument.contains(QStringLiteral("://")))
        return argument;
    return QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString SingleInstance::FromUri(const QString& uri)
{
    const QUrl url(uri);
    if (url.isLocalFile()) return url.toLocalFile();
    return uri;
}

#include "SingleInstance.moc"
