// The engine's own counts of a piece of work, for finding where its time goes with figures the
// machine's other load does not move: the monitoring tables' page and record counters of the
// attachment and of the whole database, and the processor time and context switches of a process.
#pragma once

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace kelb::bench {

/// The counters of the monitoring tables: this attachment's, and the whole database's (every
/// attachment, a server's garbage collector included).
struct Counters {
    static constexpr int kCount = 14;
    qint64 own[kCount] = {};
    qint64 all[kCount] = {};
    static const char* name(int i) {
        static const char* names[kCount] = {"page reads",
                                            "page writes",
                                            "fetches",
                                            "marks",
                                            "seq reads",
                                            "idx reads",
                                            "inserts",
                                            "updates",
                                            "deletes",
                                            "backouts",
                                            "purges",
                                            "expunges",
                                            "back-version reads",
                                            "fragment reads"};
        return names[i];
    }
};

inline Counters readCounters(plat::db::Database& db) {
    const QString columns = QStringLiteral(
        "io.MON$PAGE_READS, io.MON$PAGE_WRITES, io.MON$PAGE_FETCHES, io.MON$PAGE_MARKS, "
        "r.MON$RECORD_SEQ_READS, r.MON$RECORD_IDX_READS, r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, "
        "r.MON$RECORD_DELETES, r.MON$RECORD_BACKOUTS, r.MON$RECORD_PURGES, r.MON$RECORD_EXPUNGES, "
        "r.MON$BACKVERSION_READS, r.MON$FRAGMENT_READS");
    Counters c;
    plat::db::Transaction t(&db);
    plat::db::Statement own(&t, QStringLiteral("select %1 from MON$ATTACHMENTS a join MON$IO_STATS io on "
                                               "io.MON$STAT_ID = a.MON$STAT_ID join MON$RECORD_STATS r on "
                                               "r.MON$STAT_ID = a.MON$STAT_ID where a.MON$ATTACHMENT_ID = "
                                               "current_connection")
                                    .arg(columns));
    own.open();
    for (int i = 0; i < Counters::kCount; ++i)
        c.own[i] = own.asInt64(i);
    own.close();
    plat::db::Statement all(&t, QStringLiteral("select %1 from MON$DATABASE a join MON$IO_STATS io on "
                                               "io.MON$STAT_ID = a.MON$STAT_ID join MON$RECORD_STATS r on "
                                               "r.MON$STAT_ID = a.MON$STAT_ID")
                                    .arg(columns));
    all.open();
    for (int i = 0; i < Counters::kCount; ++i)
        c.all[i] = all.asInt64(i);
    all.close();
    t.commit();
    return c;
}

/// The processor time (ms) a process has taken and its context switches: the server's with id
/// \p pid (all its threads), or this process's for 0.
struct ProcessCpu {
    double ms = 0;
    qint64 switches = 0;
};

inline ProcessCpu processCpu(qint64 pid = 0) {
    ProcessCpu c;
    if (pid <= 0) {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        c.ms =
            (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
        c.switches = u.ru_nvcsw + u.ru_nivcsw;
        return c;
    }
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(t + QStringLiteral("/stat")));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            c.ms += (f.value(11).toLongLong() + f.value(12).toLongLong()) * tick;
        }
        QFile status(tasks.filePath(t + QStringLiteral("/status")));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& l : status.readAll().split('\n'))
                if (l.contains("ctxt_switches"))
                    c.switches += l.mid(l.indexOf(':') + 1).trimmed().toLongLong();
    }
    return c;
}

inline void printCounters(const char* what, const Counters& a, const Counters& b) {
    std::printf("    %-34s", what);
    for (int i = 0; i < Counters::kCount; ++i)
        if (b.own[i] != a.own[i] || b.all[i] != a.all[i])
            std::printf(" %s %lld/%lld;", Counters::name(i), b.own[i] - a.own[i], b.all[i] - a.all[i]);
    std::printf("\n");
}

} // namespace kelb::bench
