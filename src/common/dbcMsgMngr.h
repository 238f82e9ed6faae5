// The message manager: the information, warning and error messages a run of the comparer collects.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace dravik {

class TDbObj;

enum TMsgType : int { mt_Inf = 0, mt_Wrn = 1, mt_Err = 2 };

/// One message with its origin: a script file and position, or an object and position.
class TMsgData {
public:
    QString Msg;
    TMsgType MsgType = mt_Inf;
    QString FileName;
    int PosX = 0;
    int PosY = 0;
    /// The object the message is about; not owned, may be null.
    const TDbObj* Obj = nullptr;

    /// Copies all six fields.
    void Assign(const TMsgData& Source) { *this = Source; }
};

/// Messages in the order added, with running counts per type: a parse of a hostile script can
/// record hundreds of thousands of errors and asks for the error state after each one. Used on one
/// thread.
class TMsgManager {
public:
    TMsgManager() = default;
    TMsgManager(const TMsgManager&) = delete;
    TMsgManager& operator=(const TMsgManager&) = delete;

    const std::vector<std::unique_ptr<TMsgData>>& Messages() const { return fMessages; }

    /// Removes and releases all messages.
    void Clear() {
        fMessages.clear();
        fCounts = {};
    }
    void AddMsg(const QString& aMsg, TMsgType aMsgType, const TDbObj* aObj = nullptr);
    void AddScriptMsg(const QString& aMsg, const QString& aFileName, int aPosX, int aPosY, TMsgType aMsgType);
    void AddObjMsg(const QString& aMsg, const TDbObj* aObj, int aPosX, int aPosY, TMsgType aMsgType);
    /// Appends a copy of each message of aMsgMngr, in order; nothing for null.
    void CopyFrom(const TMsgManager* aMsgMngr);

    /// The texts of all error messages in order, joined by CR LF; empty when there are none.
    QString ErrSummary() const;
    bool IsErr() const { return ErrCount() > 0; }
    bool IsWrn() const { return WrnCount() > 0; }
    bool IsInf() const { return InfCount() > 0; }
    bool IsMsg() const { return MsgCount() > 0; }
    int ErrCount() const { return fCounts[size_t(mt_Err)]; }
    int WrnCount() const { return fCounts[size_t(mt_Wrn)]; }
    int InfCount() const { return fCounts[size_t(mt_Inf)]; }
    /// Messages of the three types together.
    int MsgCount() const { return ErrCount() + WrnCount() + InfCount(); }

private:
    void count(TMsgType type);
    TMsgData& append(const QString& msg, TMsgType type);

    std::vector<std::unique_ptr<TMsgData>> fMessages;
    std::array<int, 3> fCounts = {};
};

} // namespace dravik
