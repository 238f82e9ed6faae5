// The day log the suite's programs share: one file per day in the user's logs folder, appended to.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

namespace plat::log {

/// The tag kelb7 writes between the time stamp and the text.
inline constexpr char kKelbTag[] = "; Msg: ";
/// The tag the schema comparer writes, so its lines stand apart in the shared file.
inline constexpr char kComparerTag[] = "; MsgComp: ";

/// One program's writer of the shared day log. The day's file is
/// `folder` + "KELB7" + "_Log" + the date as "yy_mm_dd" + ".txt"; each line is the local time
/// "yyyy-mm-dd hh:nn:ss:zzz", the writer's tag and the text with every CR LF pair removed,
/// ended by CR LF. A day's file starts with "<time stamp>; Debug Log Created".
///
/// Files are only ever appended to, never truncated: a missing day file is created exclusively
/// (when another program creates it at the same moment, that program's lines stay and only one
/// header is written), and each line goes out in one locked write() on a file opened for
/// appending, so the lines of several processes (kelb7 and the comparer) never overwrite or cut
/// into each other. The writer opens and closes the file for every line.
///
/// When a writer creates a day file and has a retention set, it deletes the older day files of the
/// folder (see deleteOldFiles()).
///
/// The writer never throws. \note thread safe.
class DailyLog {
public:
    /// What became of one line.
    enum class Outcome {
        Written,  ///< appended to the day's file
        NoFolder, ///< no folder is set yet: nothing was written (the line is still returned)
        Failed    ///< the file could not be created or appended to: the line is lost
    };
    struct Entry {
        QString line; ///< the line as written, without its CR LF
        Outcome outcome = Outcome::Failed;
    };

    /// A writer whose lines carry `tag` (kKelbTag or kComparerTag).
    explicit DailyLog(QString tag);

    /// The logs folder with a trailing delimiter; empty (the default) writes no file, so lines
    /// written before a program knows its folders never land in the current folder.
    void setFolder(const QString& folder);
    QString folder() const;

    /// Keep day files for `days` days: files of the folder named like day logs whose last write
    /// lies further back are deleted when this writer creates a new day file. A count of 0 or
    /// less, or no retention (the default), deletes nothing.
    void setRetention(std::optional<int> days);

    /// The clock lines are stamped with; local time by default (tests set a fixed one).
    void setClock(std::function<QDateTime()> clock);

    /// Appends one line for `text` (see the class comment).
    Entry write(const QString& text);

    /// The path of the current day's file for the folder set; empty while no folder is set.
    QString fileName() const;
    /// Brings fileName() to the clock's day and the folder set.
    void updateFileName();
    /// Creates the current day's file with its header line unless it exists, then applies the
    /// retention. Never throws; a file that cannot be created is left missing.
    void createFile();

    /// The line `tag` and `text` give at `when`, without its CR LF.
    static QString formatLine(const QDateTime& when, const QString& text, const QString& tag);
    /// The day file's name (without folder) for `when`: "KELB7_Log" + "yy_mm_dd" + ".txt".
    static QString dayFileName(const QDateTime& when);
    /// The mask that matches every day file: "KELB7_Log*.txt".
    static QString dayFileMask();

private:
    void updateLocked(const QDateTime& now);
    void createLocked(const QDateTime& now);

    const QString mTag;
    mutable std::mutex mMutex;
    QString mFolder;
    std::optional<int> mRetentionDays;
    std::function<QDateTime()> mClock;
    QString mDateText;   // the day the file name was made for
    QString mNameFolder; // the folder the file name was made from
    QString mFileName;
};

/// Deletes the files (not folders) of `folder` matching `mask` whose last write lies more than
/// `days` days before now; files that cannot be deleted are skipped. A count of 0 or less deletes
/// nothing (it would match the file just created). Never throws.
void deleteOldFiles(const QString& folder, const QString& mask, int days);

} // namespace plat::log
