// Small file helpers the tests share: read a file's bytes, write a fixture file.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace kelb::test {

/// The bytes of the file; empty when it cannot be read (a missing file included).
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

/// The bytes of the file, or "<missing>" when it cannot be read, so an expectation on a file that
/// should exist (and may be empty) tells the two apart.
inline QByteArray readFileOrMissing(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

/// Writes `bytes` as the whole file, creating its folder first; a file that cannot be written
/// fails the test.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

} // namespace kelb::test
