// Fuzz target: a script file from outside, read by the InterBase/Firebird script parser as the
// comparer's script extraction and the executor read one, must end without a crash, a hang or a
// leak; every statement record must be the statement's own text, in script order; and the
// objects the parse made must write their DDL. A first byte below 14 chooses the server version
// (Firebird 3.0 otherwise).
#include "src/common/dbcCompObj.h"
#include "src/common/dbcIBParser.h"
#include "src/common/sql_text.h"

#include <QByteArray>
#include <cstdlib>

using namespace dravik;

namespace {

template <class List> void writeAll(const List& aList) {
    for (auto* obj : aList) {
        (void)obj->Def();
        (void)obj->ObjKeyDef();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TIBSQLServerVersionType version = st_Firebird_30;
    if (!bytes.isEmpty() && uchar(bytes.at(0)) < kIBServerVersionCount) {
        version = TIBSQLServerVersionType(uchar(bytes.at(0)));
        bytes.remove(0, 1);
    }
    TObjs objs;
    objs.setDatabaseType(dbInterBase);
    objs.IBServerOptions().SQLServerVersion = version;
    TIbParser parser;
    parser.OnErrorMessage = [](QObject*, const QString&) {};
    int lastStart = 0;
    parser.OnAddStatement = [&](QObject*, const QString& text, TStatType, const QString&, TDbObject,
                                TDbOperation, const QString&, TStatement*& statement) {
        statement = nullptr;
        // A record is the text of one statement, from its first symbol on, each after the last.
        if (parser.StBegPos <= lastStart ||
            !QStringView(parser.Text()).mid(parser.StBegPos - 1).startsWith(text))
            std::abort();
        lastStart = parser.StBegPos;
    };
    parser.ParseScript(splitTextLines(TCustomParser::DecodeScript(bytes)), &objs);
    parser.Link_Depend();
    writeAll(objs.Tbl);
    writeAll(objs.Dmn);
    writeAll(objs.Idx);
    writeAll(objs.Ctr);
    writeAll(objs.Viw);
    writeAll(objs.Prc);
    writeAll(objs.Trg);
    writeAll(objs.Gnr);
    writeAll(objs.Exc);
    writeAll(objs.Udf);
    writeAll(objs.Pkg);
    writeAll(objs.Clt);
    writeAll(objs.Rol);
    writeAll(objs.Gnt);
    return 0;
}
