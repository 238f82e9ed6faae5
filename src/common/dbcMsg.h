// The comparer engine's ways to the user interface: every one goes through the feedback its
// owner gave the component (plat::Feedback), so the engine holds no widget and no global hook.
#pragma once

#include <QString>

namespace plat {
class Feedback;
}

namespace dravik {

/// Shows a text in a plain message box with an OK button: the fallback of components whose error
/// event is not assigned. The text is \p feedback's error (the program's feedback shows it in the
/// box); without a feedback it goes to the Qt warning log.
void ShowDbcMessage(plat::Feedback* feedback, const QString& aText);
/// Lets the application handle pending window messages; called inside long extraction and
/// execution loops (callers must expect user events between their steps): \p feedback keeps its
/// window alive. Does nothing without a feedback.
void ProcessDbcMessages(plat::Feedback* feedback);
/// Whether the run was asked to stop: extraction, parsing and execution read it in their loops
/// and stop when \p feedback has been cancelled. False without a feedback.
bool AbortRequested(const plat::Feedback* feedback);
/// The diagnostics trace of the comparer and of the export (a routine body emptied for a changed
/// signature, an export file that could not be written): \p feedback's debug line. Dropped
/// without a feedback or when it asks for no debug lines.
void DebugTrace(plat::Feedback* feedback, const QString& aText);

} // namespace dravik
