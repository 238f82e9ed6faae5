// Dravik's data module: the master and target databases and the comparer's connections over them.
#include "comparer/DataModCompare5.h"

namespace dravik {

TDataMod5::TDataMod5() {
    IBDatabase1.setParams({QStringLiteral("sql_dialect=1")});
    IBDatabase2.setParams({QStringLiteral("sql_dialect=1")});
    DBCConnection1.setObjectName(QStringLiteral("DBCConnection1"));
    DBCConnection2.setObjectName(QStringLiteral("DBCConnection2"));
    DBCConnection1.setDatabase(&IBDatabase1);
    DBCConnection2.setDatabase(&IBDatabase2);
    DBCConnection1.OnBeforeConnect = [this](QObject*) { DBCConnection1BeforeConnect(); };
    DBCConnection2.OnBeforeConnect = [this](QObject*) { DBCConnection2BeforeConnect(); };
}

TDataMod5::~TDataMod5() {
    // The connections go first; they must not reach for databases that are already gone.
    for (TDBCConnectionIBX* connection : {&DBCConnection1, &DBCConnection2}) {
        try {
            connection->setConnected(false);
        } catch (const std::exception&) {
            // An attachment the server ended is dropped all the same.
        }
        connection->setDatabase(nullptr);
    }
}

void TDataMod5::applyLogin(plat::db::Database& database, const ConnectionLogin& login) {
    if (database.connected())
        return;
    database.setDatabaseName(login.databaseName);
    database.setParams({QStringLiteral("user_name=") + login.user,
                        QStringLiteral("password=") + login.password, QStringLiteral("sql_dialect=1")});
}

void TDataMod5::DBCConnection1BeforeConnect() {
    if (masterLogin)
        applyLogin(IBDatabase1, masterLogin());
}

void TDataMod5::DBCConnection2BeforeConnect() {
    if (targetLogin)
        applyLogin(IBDatabase2, targetLogin());
}

} // namespace dravik
