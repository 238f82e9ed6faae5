// The schema comparer's ADO connection, which this system cannot open: OLE DB providers do not
// exist here. It keeps its place in the connection layer and says so when asked to connect.
#pragma once

#include "src/common/dbcDBEngine.h"

namespace dravik {

/// The connection text every ADO operation reports.
inline const QString kADONotAvailable =
    QStringLiteral("Connecting through ADO (OLE DB) is not available on this system.");

/// An ADO connection for the server kinds reached through an OLE DB provider. Opening it or
/// creating a database reports kADONotAvailable through DoErrorMessage and leaves it closed; it
/// makes no queries and has no transactions.
class TDBCConnectionADO : public TDBCCustomConnection {
public:
    explicit TDBCConnectionADO(QObject* aOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TDBCConnectionADO"); }

    void SetConnected(bool Value) override;
    bool CreateDatabase() override;
};

} // namespace dravik
