// Shared pieces of the Firebird back end: the master interface, status checks, error texts.
#pragma once

#include "platform/db/field.h"
#include "platform/db/text_codec.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <QString>

namespace plat::db::fb {

/// The client's master interface (prepares the embedded engine set-up first).
Firebird::IMaster* master();
Firebird::IUtil* util();

/// A status vector for one call; check() turns an error into plat::DbError with the engine's
/// own formatted text and SQL code.
class Status {
public:
    Status() : mWrapper(master()->getStatus()) {}
    ~Status() { mWrapper.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &mWrapper; }
    Firebird::CheckStatusWrapper* get() { return &mWrapper; }
    bool failed() const { return (mWrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    /// Throws plat::DbError when the last call failed, and clears the status.
    void check() {
        if (failed())
            raise();
    }
    [[noreturn]] void raise();
    /// The engine's formatted text of the last failure.
    QString message();
    void clear() { mWrapper.init(); }

private:
    Firebird::CheckStatusWrapper mWrapper;
};

/// Throws a plat::DbError for a failure our layer detects itself (not the engine).
[[noreturn]] void raise(const QString& message);

/// Dates: the engine's day and time counts and Qt's local date-times (no zone conversion).
QDateTime toDateTime(ISC_DATE date, ISC_TIME time);
QDate toDate(ISC_DATE date);
QTime toTime(ISC_TIME time);
void fromDateTime(const QDateTime& value, ISC_DATE& date, ISC_TIME& time);
ISC_DATE fromDate(const QDate& value);
ISC_TIME fromTime(const QTime& value);

/// Our field kind for a message field.
FieldType fieldType(unsigned sqlType, int scale, int subType);

/// Releases a reference-counted interface and clears the pointer.
template <typename T> void release(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

/// Ends the engine's object behind \p p by \p finish (free, close, detach: on success the engine
/// lets go of the object and of our reference) and clears the pointer. When the engine refuses,
/// our reference is dropped all the same and the failure is cleared from \p st: whoever ends a
/// handle has nothing left to do with it, and a leaked handle would outlive its attachment.
template <typename T> void end(T*& p, void (T::*finish)(Firebird::CheckStatusWrapper*), Status& st) {
    if (!p)
        return;
    (p->*finish)(st.get());
    if (st.failed()) {
        st.clear();
        p->release();
    }
    p = nullptr;
}

template <typename T> void end(T*& p, void (T::*finish)(Firebird::CheckStatusWrapper*)) {
    if (p) {
        Status st;
        end(p, finish, st);
    }
}

/// After a call on \p p: when it failed, drops our reference and throws the engine's error.
template <typename T> void checkOrRelease(T* p, Status& st) {
    if (st.failed()) {
        p->release();
        st.raise();
    }
}

} // namespace plat::db::fb
