// Unit-file folders built in a temporary directory for the service query's tests.
#pragma once

#include "service_query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vendrel::test {

/// Three unit folders (etc, run, lib) under one temporary directory, searched in that order.
class UnitFolders {
public:
    UnitFolders() {
        for (const char* sub : {"etc", "run", "lib"})
            QDir(mRoot.path()).mkpath(QString::fromLatin1(sub));
    }

    QString folder(const char* sub) const { return mRoot.path() + QLatin1Char('/') + QLatin1String(sub); }

    ServiceQuerySettings settings() const { return {{folder("etc"), folder("run"), folder("lib")}}; }

    /// Writes `text` as the file `name` in the folder `sub` (sub-folders are created).
    void write(const char* sub, const QString& name, const QString& text) const {
        const QString path = folder(sub) + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    /// A service unit starting `execStart`, in the folder `sub`.
    void writeService(const char* sub, const QString& name, const QString& execStart,
                      const QString& description = QStringLiteral("Firebird Database Server")) const {
        write(sub, name,
              QStringLiteral("[Unit]\nDescription=%1\nAfter=network.target\n\n[Service]\nUser=firebird\n"
                             "Type=forking\nExecStart=%2\n\n[Install]\nWantedBy=multi-user.target\n")
                  .arg(description, execStart));
    }

    /// Enables `name` the way "systemctl enable" does: a link in multi-user.target.wants.
    void enable(const QString& name) const {
        const QString wants = folder("etc") + QStringLiteral("/multi-user.target.wants");
        QDir().mkpath(wants);
        ASSERT_TRUE(QFile::link(folder("lib") + QLatin1Char('/') + name, wants + QLatin1Char('/') + name));
    }

    void link(const char* sub, const QString& name, const QString& target) const {
        ASSERT_TRUE(QFile::link(target, folder(sub) + QLatin1Char('/') + name));
    }

private:
    QTemporaryDir mRoot;
};

} // namespace vendrel::test
