// Lines for a progress memo of the scenario editor, appended in batches so that commands that
// log tens of lines per point keep the window responsive.
#pragma once

#include <QPointer>
#include <QPlainTextEdit>
#include <QStringList>

namespace kelb {

/// Collects lines and appends them to the memo \p batch at a time (and when flushed or
/// destroyed). The memo is not owned and may go away first (lines are then dropped).
class MemoLines {
public:
    explicit MemoLines(QPlainTextEdit* memo, int batch = 500) : mMemo(memo), mBatch(batch) {}
    ~MemoLines() { flush(); }
    MemoLines(const MemoLines&) = delete;
    MemoLines& operator=(const MemoLines&) = delete;

    void add(const QString& line) {
        mPending << line;
        if (mPending.size() >= mBatch)
            flush();
    }
    void flush() {
        if (mMemo && !mPending.isEmpty())
            mMemo->appendPlainText(mPending.join(QLatin1Char('\n')));
        mPending.clear();
    }

private:
    QPointer<QPlainTextEdit> mMemo;
    QStringList mPending;
    int mBatch;
};

/// The most lines the editor's slope and check logs keep: older ones are dropped, so a log of a
/// grid of many thousand points cannot exhaust the memory.
inline constexpr int kMaxProgressLogLines = 200000;

} // namespace kelb
