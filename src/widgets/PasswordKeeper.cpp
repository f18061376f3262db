#include "widgets/PasswordKeeper.h"

#include "store/BookmarkFile.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace {

constexpr const char* kSecretsName = "org.freedesktop.secrets";

QString Key(const std::string& address, uint16_t port, const std::string& login)
{
    return QString::fromStdString(BookmarkFile::PasswordKey(address, port, login));
}

}  // namespace

PasswordKeeper::PasswordKeeper(QObject* parent) : QObject(parent) {}

bool PasswordKeeper::Available() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QString name = QString::fromLatin1(kSecretsName);
    const QDBusReply<bool> running = bus.interface()->isServiceRegistered(name);
    if (running.isValid() && running.value()) return true;
    // A desktop whose keyring starts on the first call.
    const QDBusReply<QStringList> startable =
        bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return startable.isValid() && startable.value().contains(name);
}

void PasswordKeeper::Read(const std::string& address, uint16_t port, const std::string& login,
                          ReadDone done)
{
    if (!Available()) {
        done(false, {});
        return;
    }
    auto* job =
        new QKeychain::ReadPasswordJob(QString::fromLatin1(BookmarkFile::kPasswordService), this);
    job->setAutoDelete(true);
    job->setKey(Key(address, port, login));
    connect(job, &QKeychain::Job::finished, this, [done = std::move(done)](QKeychain::Job* j) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (read->error() != QKeychain::NoError) {
            done(false, {});
            return;
        }
        done(true, read->textData().toStdString());
    });
    job->start();
}

void PasswordKeeper::Write(const std::string& address, uint16_t port, const std::string& login,
                           const std::string& password, WriteDone done)
{
    if (!Available()) {
        done(false);
        return;
    }
    const QString service = QString::fromLatin1(BookmarkFile::kPasswordService);
    QKeychain::Job* job = nullptr;
    if (password.empty()) {
        job = new QKeychain::DeletePasswordJob(service, this);
    } else {
        auto* write = new QKeychain::WritePasswordJob(service, this);
        write->setTextData(QString::fromStdString(password));
        job = write;
    }
    job->setAutoDelete(true);
    job->setKey(Key(address, port, login));
    const bool removing = password.empty();
    connect(job, &QKeychain::Job::finished, this,
            [done = std::move(done), removing](QKeychain::Job* j) {
                // Nothing to remove is as good as removed.
                const bool ok = j->error() == QKeychain::NoError ||
                                (removing && j->error() == QKeychain::EntryNotFound);
                done(ok);
            });
    job->start();
}

bool PasswordKeeper::FirstFallback()
{
    return !std::exchange(m_toldFallback, true);
}

QString PasswordKeeper::FallbackText(const QString& file)
{
    return tr("No keyring (Secret Service) took the password, so it is kept in the bookmark "
              "file %1, which only you can read. It moves into the keyring when the bookmark is "
              "saved while one runs.")
        .arg(file);
}
