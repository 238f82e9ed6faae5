// Pieces of SQL texts spelled from the schema's name constants.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace kelb {

/// "A, B, C": the names of a column list, as the statements spell them.
inline QString columnList(std::initializer_list<const char*> columns) {
    QStringList out;
    for (const char* c : columns)
        out << QString::fromLatin1(c);
    return out.join(QStringLiteral(", "));
}

} // namespace kelb
