// The comparer engine's two ways to the user interface: a plain message box and keeping the window
// alive in long loops. The engine has no widgets, so the program installs both handlers.
#pragma once

#include <QString>
#include <functional>

namespace dravik {

/// Shows a text in a plain message box with an OK button: the fallback of components whose error
/// event is not assigned. Without an installed handler the text goes to the Qt warning log.
void ShowDbcMessage(const QString& aText);
/// Lets the application handle pending window messages; called inside long extraction and
/// execution loops (callers must expect user events between their steps). Does nothing without an
/// installed handler.
void ProcessDbcMessages();

/// Installs the message-box handler (an empty function restores the default). The program passes
/// its dialog service; tests pass a collector.
void setShowDbcMessageHandler(std::function<void(const QString&)> handler);
/// Installs the handler that processes pending window messages (an empty function: none).
void setProcessDbcMessagesHandler(std::function<void()> handler);

} // namespace dravik
