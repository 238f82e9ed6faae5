// The comparer engine's two ways to the user interface, through handlers the program installs.
#include "src/common/dbcMsg.h"

#include <QDebug>

namespace dravik {

namespace {

std::function<void(const QString&)>& showHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

std::function<void()>& processHandler() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

void ShowDbcMessage(const QString& aText) {
    if (showHandler())
        showHandler()(aText);
    else
        qWarning().noquote() << aText;
}

void ProcessDbcMessages() {
    if (processHandler())
        processHandler()();
}

void setShowDbcMessageHandler(std::function<void(const QString&)> handler) {
    showHandler() = std::move(handler);
}

void setProcessDbcMessagesHandler(std::function<void()> handler) {
    processHandler() = std::move(handler);
}

} // namespace dravik
