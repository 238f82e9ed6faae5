// The benchmarks' memory figures, from the kernel's view of this process.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kelb::bench {

/// A figure of /proc/self/status in megabytes ("VmHWM:" the peak, "VmRSS:" the present).
inline double statusMegabytes(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

/// Starts the peak ("VmHWM:") again from what is resident now.
inline void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace kelb::bench
