// Forms driven through a Firebird server: a fixture's project database moved onto the test
// server and reached through a relay that the test can make fall silent or reset.
#pragma once

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/ui/database_wait.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/tcp_relay.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace kelb::test {

/// Limits short enough for a test: a silent server is asked about after 1 s and given 1 s to
/// reply, so a cut ends its call within about 2 s ("did not answer for 2 s").
inline plat::db::Database::ServerSilence shortServerSilence() {
    using namespace std::chrono_literals;
    plat::db::Database::ServerSilence limits;
    limits.askAfter = 1000ms;
    limits.askTimeout = 1000ms;
    limits.askAgain = 500ms;
    limits.connectTimeout = 2s;
    return limits;
}

/// \p Base (a fixture whose db() is the program's connection and dbPath its embedded file, as
/// AppFormTest's) with that database moved onto the test server once Base has set it up: the
/// program's connection reaches it through relay, and this thread waits for its calls as the
/// programs' GUI thread does (windows painted, short limits). Skipped without a test server
/// (failed in CI).
template <class Base> class OverRelayedServer : public Base {
protected:
    void SetUp() override {
        mServer = dravik::test::testServer();
        if (!mServer) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "KELB_TEST_FB_SERVER is not set: scripts/test-server.sh must run before CI tests";
            GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
        }
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        relay = std::make_unique<TcpRelay>(mServer->server.section(u'/', 1).toInt());
        ASSERT_GT(relay->port(), 0);
        plat::db::Database& db = this->db();
        db.disconnect();
        static int made = 0;
        mPath = mServer->dataDir +
                QStringLiteral("/served_%1_%2.fdb").arg(QCoreApplication::applicationPid()).arg(++made);
        QFile::remove(mPath);
        ASSERT_TRUE(QFile::copy(this->dbPath, mPath));
        QFile::setPermissions(mPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        plat::db::Database::setServerSilence(shortServerSilence());
        plat::ui::keepWindowsPaintedWhileWaiting();
        db.setDatabaseName(relay->server() + u':' + mPath);
        db.setParams(params());
        db.connect();
    }

    void TearDown() override {
        if (relay)
            relay->resume();
        Base::TearDown();
        if (relay) {
            // The server lets go of the relayed attachments once their connections are gone.
            relay->resetAll();
            for (int attempt = 0;; ++attempt) {
                try {
                    plat::db::Database served(mServer->server + u':' + mPath, params());
                    served.connect();
                    served.dropDatabase();
                    break;
                } catch (const plat::DbError& e) {
                    if (attempt == 50) {
                        ADD_FAILURE() << "the test database stays: " << e.message().toStdString();
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        }
        plat::db::Database::setServerSilence({});
        plat::db::Database::setWaitHandler({});
    }

    /// SYSDBA with the server's password, dialect 1 and the project databases' character set.
    QStringList params() const {
        return mServer->params() << QStringLiteral("sql_dialect=1") << QStringLiteral("lc_ctype=WIN1252");
    }

    /// A connection of the test's own, straight to the server (past the relay), connected.
    std::unique_ptr<plat::db::Database> direct() const {
        auto db = std::make_unique<plat::db::Database>(mServer->server + u':' + mPath, params());
        db->connect();
        return db;
    }

    /// The first column of the first row of \p sql as an integer, read straight from the server
    /// (-1 for no row or NULL).
    qint64 directScalar(const QString& sql) const { return Base::scalarOn(*direct(), sql); }

    /// Lets the relay forward again and waits until the server has let go of the attachment the
    /// cut left there (with its transaction, which may hold locks), as it does once the relay
    /// passes on that its client closed the connection.
    void resumeAfterCut() {
        relay->resume();
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (directScalar(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                            "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0")) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the server keeps the attachment of the cut connection";
    }

    /// What a cut of the relay was, as the message of the call it ended tells it: the silence (its
    /// seconds put as "N", see withoutSeconds()) or, with \p reset, a connection lost.
    QString cause(bool reset) const {
        return reset
                   ? QStringLiteral("The connection to the database server %1 was lost.").arg(relay->server())
                   : QStringLiteral("The database server %1 did not answer for N s, so the connection to it "
                                    "was closed.")
                         .arg(relay->server());
    }
    /// \p message with the seconds a call waited put as "N".
    static QString withoutSeconds(QString message) {
        return message.replace(QRegularExpression(QStringLiteral("did not answer for \\d+ s")),
                               QStringLiteral("did not answer for N s"));
    }

    /// The relay between the program's connection and the server.
    std::unique_ptr<TcpRelay> relay;

private:
    std::optional<dravik::test::TestServer> mServer;
    QString mPath;
};

} // namespace kelb::test
