// Dravik's own message box and input box: small modal forms built at run time, with their button sets,
// captions and layout rules.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;

namespace dravik {

// --- Unit settings (the program leaves them at their defaults). GUI thread only.

/// Boxes are made without owner and always stay on top.
extern bool MsgNoOwner;
extern bool MsgAlphaBlend;
extern int MsgAlphaBlendValue; ///< 0 to 255
extern bool MsgTransparentColor;
extern QColor MsgTransparentColorValue;
/// When a box is brought to the foreground, its parent window is minimised and restored.
extern bool MsgMinimizeRestore;
/// Button size in pixels; 0 keeps the platform's default size.
extern int MsgButtonHeight;
extern int MsgButtonWidth;
extern std::optional<QFont> MsgButtonFont;
extern std::optional<QFont> MsgLabelFont;
/// The input box shows its prompts without edit fields (ShowInputBox sets it false).
extern bool InputLabelsOnly;
/// Fixed width of the input box's check boxes when above 0.
extern int InputCheckBoxWidth;
/// Button captions; each empty one gets its default on first use of a box.
extern QString CaptionYes, CaptionNo, CaptionCancel, CaptionOK, CaptionRetry, CaptionAbort, CaptionIgnore;

/// Modal results of the boxes' buttons; custom buttons answer 10 + their 1-based position.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

/// Where a box appears.
enum class BoxPosition { ScreenCenter, OwnerFormCenter };

/// Shows a built box modally and answers its modal result: QDialog::exec() unless a test sets
/// another runner (which may press a button of the box). An empty runner restores exec().
using BoxRunner = std::function<int(QDialog& box)>;
void setBoxRunner(BoxRunner runner);

/// Whether the screen has an active window.
bool HasActiveForm();

/// Plays a sound by name: nothing for an empty name; "MB_ICONINFORMATION", "MB_ICONEXCLAMATION",
/// "MB_ICONQUESTION", "MB_ICONERROR", "BEEP", "0" and "65535" (in any case) give the system beep
/// (the only sound this platform has); other names, wave sounds, play nothing here.
void PlayMsgSound(const QString& soundName);

/// The message box with the standard buttons and icon chosen by \p typeFlags (see BuildMsgBox).
/// With an active window, an empty caption takes its caption, the box its colour and is centred on
/// it; otherwise the box is centred on the screen. Answers the pressed button's modal result, 0
/// when nothing was shown.
int ShowMsgBox(const QString& message, const QString& caption = {}, bool noBeep = false, int typeFlags = 0);

/// Builds and shows a message box. Without \p customCaptions, \p typeFlags is taken apart: 65536 or
/// more brings the box to the foreground; then 768, 512 or 256 make button 4, 3 or 2 the default;
/// then 64, 48, 32 or 16 choose the information, warning, question or error icon; the remainder the
/// buttons: 0 OK; 1 OK, Cancel; 2 Abort, Retry, Ignore; 3 Yes, No, Cancel; 4 Yes, No; 5 Retry,
/// Cancel; any other remainder shows nothing and answers 0. With custom captions the buttons are
/// those captions (results 11, 12, ...), \p defaultButton (1-based) is the default, \p picture
/// replaces the icon and \p images give the buttons their glyphs. Never throws (0 on failure).
int BuildMsgBox(const QString& message, const QString& caption, const QString& soundName, int typeFlags,
                const QPixmap& picture = {}, const QStringList& customCaptions = {},
                const QList<QIcon>& images = {}, bool noBeep = false,
                BoxPosition position = BoxPosition::ScreenCenter, bool stayOnTop = false,
                bool foreground = false, const QColor& color = {}, int defaultButton = 1);

/// The input box with the question icon, edits of width 170 and "&OK" and "&Avbryt": \p prompts
/// and \p defaults are "|"-separated lists. On OK \p result holds the edits' texts joined by a line
/// feed; on Cancel it is empty.
void ShowInputBox(const QString& prompts, const QString& caption, const QString& defaults, QString& result);

/// Builds and shows an input box. The defaults are split only when there is more than one prompt
/// and the defaults hold a "|"; otherwise the whole text is every edit's default. A check item
/// starting with the character of code 1 starts checked. On OK the result is the edits' texts joined
/// by a line feed, then (when there are check boxes and the result is not empty) a carriage return
/// and one digit per check box (1 checked); on Cancel it is empty; a failure gives the single
/// character of code 1. Shows nothing without prompts and check items.
void BuildInputBox(const QString& prompts, const QString& caption, const QString& defaults, QString& result,
                   int editWidth = 170, const std::optional<QFont>& checkBoxFont = {},
                   const std::optional<QFont>& editFont = {}, bool stayOnTop = false,
                   BoxPosition position = BoxPosition::ScreenCenter, const QColor& editColor = {},
                   const QColor& formColor = {}, const QPixmap& picture = {}, const QString& soundName = {},
                   const QString& checkItems = {}, const QString& passwordChar = {});

} // namespace dravik
