// The desktop program against a TLS server: the first-use question, what trusting does, and
// the alert of a changed certificate.
#include "FakeHotlineServer.h"
#include "TestCertificate.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "dialogs/CertificateQuestion.h"
#include "engine/ReconnectSchedule.h"
#include "store/KnownServers.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

template <typename T>
T* TopLevel(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* found = qobject_cast<T*>(w);
        if (found && found->isVisible() && (objectName.isEmpty() || w->objectName() == objectName))
            return found;
    }
    return nullptr;
}

class TlsConnectTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-gui-tls-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        fs::remove(KnownServers::DefaultFile());
        ASSERT_TRUE(m_server.Start());
        m_server.UseTls(m_identity);
    }
    void TearDown() override
    {
        m_done = true;
        if (m_serverSide.joinable()) m_serverSide.join();
        fs::remove_all(m_dir);
        fs::remove(KnownServers::DefaultFile());
    }
    // The server's side: takes clients in and logs them in, until the test ends.
    void Serve()
    {
        m_serverSide = std::thread([this] {
            while (!m_done) {
                auto client = m_server.Accept(std::chrono::milliseconds(200));
                if (!client || !client->AcceptHandshake()) continue;
                if (!client->ServeLogin({})) continue;
                while (!m_done && client->IsOpen())
                    client->ReadTransaction(std::chrono::milliseconds(50));
            }
        });
    }
    HApp::Options Options() const
    {
        return {m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}};
    }
    QString Address() const
    {
        return QStringLiteral("hotlines://127.0.0.1:%1/").arg(m_server.Port());
    }
    std::string Fingerprint() const { return TestCertificate::Fingerprint(m_identity); }

    fs::path m_dir;
    kit::TlsIdentity m_identity = TestCertificate::Make();
    kobtest::FakeHotlineServer m_server;
    std::atomic<bool> m_done{false};
    std::thread m_serverSide;
};

TEST_F(TlsConnectTest, TheFirstConnectionAsksAndTrustingConnectsAndKeepsTheCertificate)
{
    Serve();
    HApp app(Options());
    app.Start({Address()});
    CertificateQuestion* question = nullptr;
    ASSERT_TRUE(guitest::WaitFor(
        [&] {
            return (question = TopLevel<CertificateQuestion>("certificate_question")) != nullptr;
        },
        10000));
    QString shown = question->text();
    shown.replace(QLatin1Char('\n'), QLatin1Char(':'));
    EXPECT_TRUE(shown.contains(QString::fromStdString(Fingerprint()))) << shown.toStdString();
    EXPECT_TRUE(question->text().contains(QStringLiteral("127.0.0.1:%1").arg(m_server.Port())));
    auto* trust = question->findChild<QPushButton*>(QStringLiteral("trust"));
    ASSERT_NE(trust, nullptr);
    trust->click();

    QLabel* status = app.MainWindow()->ConnectionLabel();
    ASSERT_TRUE(
        guitest::WaitFor([&] { return status->text().endsWith(QStringLiteral("(TLS)")); }, 10000))
        << status->text().toStdString();
    EXPECT_TRUE(app.MainWindow()->windowTitle().contains(QStringLiteral("(TLS)")))
        << app.MainWindow()->windowTitle().toStdString();
    EXPECT_EQ(KnownServers().Check("127.0.0.1", m_server.Port(), Fingerprint()).match,
              KnownServers::Match::Same);
}

TEST_F(TlsConnectTest, ClosingTheQuestionTrustsNothing)
{
    Serve();
    HApp app(Options());
    app.Start({Address()});
    CertificateQuestion* question = nullptr;
    ASSERT_TRUE(guitest::WaitFor(
        [&] {
            return (question = TopLevel<CertificateQuestion>("certificate_question")) != nullptr;
        },
        10000));
    question->reject();
    QLabel* status = app.MainWindow()->ConnectionLabel();
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return status->text().startsWith(QStringLiteral("Disconnected")); }, 10000))
        << status->text().toStdString();
    EXPECT_FALSE(fs::exists(KnownServers::DefaultFile()));
}

TEST_F(TlsConnectTest, AChangedCertificateIsOneAlertThatSaysHowToTrustTheNewOne)
{
    ASSERT_TRUE(KnownServers().Remember("127.0.0.1", m_server.Port(), "AA:BB:CC"));
    Serve();
    HApp app(Options());
    app.Start({Address()});
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(guitest::WaitFor(
        [&] {
            alert = TopLevel<QMessageBox>({});
            return alert && alert->windowTitle() == QStringLiteral("Certificate changed!");
        },
        10000));
    // The fingerprints and the line to delete are the engine's account, under the words.
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("Trusted: AA:BB:CC")));
    EXPECT_TRUE(alert->informativeText().contains(QString::fromStdString(Fingerprint())));
    EXPECT_TRUE(alert->informativeText().contains(
        QString::fromStdString(KnownServers::DefaultFile().string())));
    EXPECT_EQ(TopLevel<CertificateQuestion>("certificate_question"), nullptr);
}

}  // namespace

namespace {

TEST(TlsReconnect, AChangedCertificateStopsTheReconnectingWithAnAlertBox)
{
    const fs::path dir =
        fs::temp_directory_path() / ("kob-gui-tls-again-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const kit::TlsIdentity first = TestCertificate::Make();
    const kit::TlsIdentity second = TestCertificate::Make();
    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    server.UseTls(first);
    const uint16_t port = server.Port();
    ASSERT_TRUE(KnownServers().Remember("127.0.0.1", port, TestCertificate::Fingerprint(first)));
    std::atomic<bool> dropNow{false}, done{false};
    std::atomic<int> secondTries{0};
    std::thread serverSide([&] {
        {
            auto client = server.Accept(std::chrono::seconds(10));
            if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return;
            while (!dropNow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The same place, another certificate.
        server.Stop();
        kobtest::FakeHotlineServer other;
        if (!other.Start(false, port)) return;
        other.UseTls(second);
        while (!done) {
            if (auto client = other.Accept(std::chrono::milliseconds(100))) {
                ++secondTries;
                client->WaitForClientClose();
            }
        }
    });
    {
        std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Reconnects().SetRandom([] { return 0.0; });
        app.SetReconnectClock([&now] { return now; });
        app.Start({QStringLiteral("hotlines://127.0.0.1:%1/").arg(port)});
        QLabel* status = app.MainWindow()->ConnectionLabel();
        ASSERT_TRUE(guitest::WaitFor([&] { return status->text().endsWith("(TLS)"); }, 10000));
        dropNow = true;
        ASSERT_TRUE(guitest::WaitFor([&] { return app.ReconnectPending(); }, 10000));
        now += std::chrono::seconds(3);
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(guitest::WaitFor(
            [&] {
                alert = TopLevel<QMessageBox>({});
                return alert && alert->windowTitle() == QStringLiteral("Certificate changed!");
            },
            10000));
        EXPECT_TRUE(guitest::WaitFor([&] { return !app.ReconnectPending(); }, 10000));
        EXPECT_TRUE(app.MainWindow()->ChatLog()->toPlainText().contains(
            QStringLiteral("Reconnecting stopped: the server's certificate has changed.")));
        now += std::chrono::seconds(120);
        guitest::Settle(300);
        EXPECT_EQ(secondTries, 1) << "nothing was tried after the changed certificate";
        done = true;
    }
    done = true;
    dropNow = true;
    serverSide.join();
    fs::remove_all(dir);
    fs::remove(KnownServers::DefaultFile());
}

}  // namespace
