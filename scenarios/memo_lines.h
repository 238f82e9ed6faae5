// Lines for a progress memo of the scenario editor, collected while a command runs and shown
// when it ends, so that commands that log tens of lines per point stay quick on large grids.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>

namespace kelb {

/// Collects a command's lines and appends the newest \p keep of them to the memo when flushed or
/// destroyed, preceded by a line that says how many earlier ones were left out. A memo holding
/// hundreds of thousands of lines would cost minutes to fill and much memory. The memo is not
/// owned and may go away first (the lines are then dropped).
class MemoLines {
public:
    explicit MemoLines(QPlainTextEdit* memo, int keep = 20000) : mMemo(memo), mKeep(keep) {}
    ~MemoLines() { flush(); }
    MemoLines(const MemoLines&) = delete;
    MemoLines& operator=(const MemoLines&) = delete;

    void add(const QString& line) {
        mPending.push_back(line);
        if (int(mPending.size()) > mKeep) {
            mPending.pop_front();
            ++mDropped;
        }
    }
    void flush() {
        if (mMemo && (!mPending.empty() || mDropped > 0)) {
            QStringList lines;
            if (mDropped > 0)
                lines << QStringLiteral("(%1 earlier lines are not shown)").arg(mDropped);
            for (const QString& line : mPending)
                lines << line;
            mMemo->appendPlainText(lines.join(QLatin1Char('\n')));
        }
        mPending.clear();
        mDropped = 0;
    }

private:
    QPointer<QPlainTextEdit> mMemo;
    std::deque<QString> mPending;
    int mKeep;
    long long mDropped = 0;
};

/// The most lines the editor's slope and check logs keep over several commands: older ones are
/// dropped, so the memos' memory stays bounded.
inline constexpr int kMaxProgressLogLines = 100000;

} // namespace kelb
