// Test helper: the project's schema scripts read into a schema as the master database is built
// from them.
#pragma once

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include "src/common/dbcCompObj.h"
#include "src/common/dbcIBParser.h"

namespace dravik::test {

/// The schema scripts in the order of their names, in SQL dialect 1 with the character set
/// WIN1252, for Firebird 3.0; Link_Depend follows the last one.
inline void parseSchemaScripts(TObjs& aObjs, TIbParser& aParser) {
    aObjs.setDatabaseType(dbInterBase);
    aObjs.IBServerOptions().SQLServerVersion = st_Firebird_30;
    aObjs.IBServerOptions().SQLDialect = 1;
    aObjs.IBServerOptions().setDBCharSet(QStringLiteral("WIN1252"));
    const QDir schema(QStringLiteral(KELB_SOURCE_DIR "/schema"));
    const QStringList scripts = schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_GE(scripts.size(), 3);
    for (const QString& script : scripts) {
        aParser.setScriptFileName(schema.filePath(script));
        aParser.ParseFile(schema.filePath(script), &aObjs);
    }
    aParser.Link_Depend();
}

/// The schema scripts' paths in the order the master is built from them.
inline QStringList schemaScriptPaths() {
    const QDir schema(QStringLiteral(KELB_SOURCE_DIR "/schema"));
    QStringList out;
    for (const QString& script : schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        out << schema.filePath(script);
    return out;
}

} // namespace dravik::test
