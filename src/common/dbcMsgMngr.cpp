// The message manager: the information, warning and error messages a run of the comparer collects.
#include "src/common/dbcMsgMngr.h"

#include <QStringList>

namespace dravik {

// The type indexes fCounts directly, so a value outside 0 to 2 is left out of the counts, although
// append() has already stored its message.
void TMsgManager::count(TMsgType type) {
    if (type >= 0 && type < int(fCounts.size()))
        ++fCounts[size_t(type)];
}

// The reference stays good while more messages are added: the vector owns each message through a
// pointer and moves only the pointers when it grows. The Add methods use it at once to fill in the
// message's origin.
TMsgData& TMsgManager::append(const QString& msg, TMsgType type) {
    auto data = std::make_unique<TMsgData>();
    data->Msg = msg;
    data->MsgType = type;
    fMessages.push_back(std::move(data));
    count(type);
    return *fMessages.back();
}

void TMsgManager::AddMsg(const QString& aMsg, TMsgType aMsgType, const TDbObj* aObj) {
    append(aMsg, aMsgType).Obj = aObj;
}

void TMsgManager::AddScriptMsg(const QString& aMsg, const QString& aFileName, int aPosX, int aPosY,
                               TMsgType aMsgType) {
    TMsgData& d = append(aMsg, aMsgType);
    d.FileName = aFileName;
    d.PosX = aPosX;
    d.PosY = aPosY;
}

void TMsgManager::AddObjMsg(const QString& aMsg, const TDbObj* aObj, int aPosX, int aPosY,
                            TMsgType aMsgType) {
    TMsgData& d = append(aMsg, aMsgType);
    d.Obj = aObj;
    d.PosX = aPosX;
    d.PosY = aPosY;
}

void TMsgManager::CopyFrom(const TMsgManager* aMsgMngr) {
    // Copying a manager into itself would push into the vector that the loop below walks, which
    // invalidates its iterators.
    if (!aMsgMngr || aMsgMngr == this)
        return;
    for (const auto& m : aMsgMngr->fMessages) {
        auto copy = std::make_unique<TMsgData>();
        copy->Assign(*m);
        // The copies do not go through append(), so they are counted here.
        count(copy->MsgType);
        fMessages.push_back(std::move(copy));
    }
}

QString TMsgManager::ErrSummary() const {
    QStringList lines;
    for (const auto& m : fMessages)
        if (m->MsgType == mt_Err)
            lines << m->Msg;
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace dravik
