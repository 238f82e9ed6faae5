// The schema comparer's ADO connection, which reports that it cannot connect on this system.
#include "src/common/dbcConnection_ADO.h"

namespace dravik {

TDBCConnectionADO::TDBCConnectionADO(QObject* aOwner) : TDBCCustomConnection(aOwner) {
    fDatabaseType = dbMSSQL;
    fSupportedDatabases = {dbSybaseASA, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2, dbSybaseASE, dbCustomOLEDB};
    fConnectionType = cnADO;
}

void TDBCConnectionADO::SetConnected(bool Value) {
    if (!Value)
        return;
    NotifyBeforeConnect();
    DoErrorMessage(kADONotAvailable);
}

bool TDBCConnectionADO::CreateDatabase() {
    DoErrorMessage(kADONotAvailable);
    return false;
}

} // namespace dravik
