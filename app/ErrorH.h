// kelb7's debug and error log: a file per day in the logs folder, an in-memory list, the main memo.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

#include "platform/log/daily_log.h"

namespace plat::ui {
class DialogService;
}

namespace kelb {

struct KelbGlobals;

/// The main form's log memo as the log sees it (the form may not exist yet).
class LogMemo {
public:
    virtual ~LogMemo() = default;
    virtual int lineCount() const = 0;
    virtual void clear() = 0;
    virtual void appendLine(const QString& line) = 0;
};

/// The log. Each call of WriteDebugLog appends one line
/// "yyyy-mm-dd hh:nn:ss:zzz; Msg: <text>" + CR LF (CR LF pairs of the text removed) to
/// `LogsDir` + "KELB7_Log" + "yy_mm_dd" + ".txt", adds it to LogLines() (emptied when it holds
/// more than kMaxLogLines lines) and to the memo. The file is the suite's shared day log
/// (plat::log::DailyLog): a new day file gets "<stamp>; Debug Log Created" first and triggers the
/// deletion of old logs (unless NeverDeleteLogFiles); it is only ever appended to, so the schema
/// comparer can write the same day file at once.
/// The log never throws: a line that cannot be written is lost. While `LogsDir` is still empty
/// (before start-up has computed it) lines go to the list and the memo only.
/// \note thread safe (one lock serialises the writers).
class DebugLog {
public:
    static constexpr int kMaxLogLines = 600;

    /// Reads `LogsDir`, `CfgNeverDeleteLogFiles` and `CfgDaysToKeepLogFile` from `globals` at each
    /// call; `dialogs` shows LogAndShowMessage's boxes. Both must outlive the log.
    DebugLog(const KelbGlobals& globals, plat::ui::DialogService& dialogs);

    /// Writes one line (see class comment).
    void WriteDebugLog(const QString& text);
    /// Writes the line, then shows the text in a plain message box when `show`; returns the text.
    QString WriteDebugLogMsg(const QString& text, bool show);
    /// Writes the line and shows the text in a plain message box; returns the text.
    QString LogAndShowMessage(const QString& text);

    /// Brings LogFileName() to today's file name.
    void UpdateLogFileNames();
    /// Creates today's file with its first line unless it exists, then deletes old log files
    /// (unless NeverDeleteLogFiles; a day count of 0 or less deletes nothing).
    void CreateDebugLogFile();

    /// The lines written since the list was last emptied.
    QStringList LogLines() const;
    /// The current file's full path ("tmpDebug.txt" before the first name update).
    QString LogFileName() const;

    /// The main form's memo, or null while there is none. Not owned.
    void setMemo(LogMemo* memo);
    /// The clock lines are stamped with (tests set a fixed one); local time by default.
    void setClock(std::function<QDateTime()> clock);
    /// A logger function for plat::ui::HandlerBoundary and feedback sinks.
    std::function<void(const QString&)> logger() {
        return [this](const QString& line) { WriteDebugLog(line); };
    }

    /// The line WriteDebugLog would write for `text` at `when`, without its CR LF.
    static QString formatLine(const QDateTime& when, const QString& text,
                              const QString& tag = QLatin1String(plat::log::kKelbTag));

private:
    // Hands the settings the day file depends on to the writer; they may change at any call.
    void syncSettingsLocked();

    const KelbGlobals& mGlobals;
    plat::ui::DialogService& mDialogs;
    mutable std::recursive_mutex LogLock;
    QStringList mLogLines;
    plat::log::DailyLog mFile{QLatin1String(plat::log::kKelbTag)};
    LogMemo* mMemo = nullptr;
};

} // namespace kelb
