// Fuzz target: a script file from outside, read by the InterBase/Firebird script parser with its
// body reader as the comparer's script extraction reads one, must end without a crash, a hang or
// a leak; its error messages show the script's control characters as escapes; every statement
// record must be the statement's own text, in script order; the bodies
// the parse stored must read again as the database extraction reads stored texts; and the
// objects the parse made must write their DDL. A first byte below 14 chooses the server version
// (Firebird 3.0 otherwise).
#include "platform/format/file_text.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcIBExParser.h"
#include "src/common/dbcMsgMngr.h"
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
    TIbExParser parser;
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
    // A UTF-16 text the script file reader refuses is never parsed.
    if (!scriptUtf16Refusal(QStringLiteral("fuzz.sql"), bytes, ScriptUtf16::LittleEndianMark).isEmpty())
        return 0;
    parser.ParseScript(splitTextLines(TCustomParser::DecodeScript(bytes)), &objs);
    parser.Link_Depend();
    for (const auto& m : parser.MsgManager().Messages())
        if (m->MsgType == mt_Err && m->Msg != plat::format::visibleText(m->Msg))
            std::abort();
    // The stored texts, as the database extraction hands them over.
    TIbExParser bodies;
    bodies.Objs = &objs;
    bodies.OnErrorMessage = [](QObject*, const QString&) {};
    for (auto* o : objs.Dmn)
        bodies.ParseObjBody(o);
    for (auto* o : objs.Prc)
        bodies.ParseObjBody(o);
    for (auto* o : objs.Trg)
        bodies.ParseObjBody(o);
    for (auto* o : objs.Viw)
        bodies.ParseObjBody(o);
    for (auto* o : objs.Ctr)
        if (o->ctType() == ctCheck)
            bodies.ParseObjBody(o);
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
