// Dravik's own message box and input box: small modal forms built at run time, with their button sets,
// captions and layout rules.
#include "comparer/mb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <exception>

namespace dravik {

// This and the settings below are read while a box is being built, so a change shows in the next
// box, not in one already open. They keep their values from box to box.
bool MsgNoOwner = false;
bool MsgAlphaBlend = false;
// Opacity from 0 to 255, applied only while MsgAlphaBlend is set: 51 makes a box 20 percent
// opaque.
int MsgAlphaBlendValue = 255;
bool MsgTransparentColor = false;
QColor MsgTransparentColorValue = QColor(0, 0, 0);
// Takes effect only in a message box that is to come to the foreground and has an owner.
bool MsgMinimizeRestore = false;
// 0 lets the captions decide the size. A positive height or width replaces the measured one, even
// where the caption needs more room.
int MsgButtonHeight = 0;
int MsgButtonWidth = 0;
std::optional<QFont> MsgButtonFont;
std::optional<QFont> MsgLabelFont;
// Makes BuildInputBox show its prompts without edits. ShowInputBox sets it back to false, so it
// matters only for direct calls of BuildInputBox.
bool InputLabelsOnly = false;
// A positive value replaces the measured width of each check box; the height stays as measured.
int InputCheckBoxWidth = 0;
// A program may set its own texts before showing a box. One still empty at that point gets its
// default from setDefaultCaptions and keeps it.
QString CaptionYes, CaptionNo, CaptionCancel, CaptionOK, CaptionRetry, CaptionAbort, CaptionIgnore;

namespace {

// The static lives inside the function so that it is constructed on first use, whatever the order
// in which other globals are initialised. An empty runner means the box runs its own modal loop.
BoxRunner& runner() {
    static BoxRunner r;
    return r;
}

/// The form of the message box being shown.
QPointer<QDialog> gShownBox;

enum class Icon { None, Error, Question, Warning, Information };

struct ButtonDef {
    QString caption;
    int result = 0;
};

// Fills only empty captions, so texts set by the program survive. It must run before the button
// list is put together, since the list copies the captions.
void setDefaultCaptions(bool inputBoxOnly) {
    if (CaptionOK.isEmpty())
        CaptionOK = QStringLiteral("&OK");
    if (CaptionCancel.isEmpty())
        CaptionCancel = QStringLiteral("&Avbryt");
    if (inputBoxOnly)
        return;
    if (CaptionYes.isEmpty())
        CaptionYes = QStringLiteral("&Ja");
    if (CaptionNo.isEmpty())
        CaptionNo = QStringLiteral("&Nei");
    if (CaptionRetry.isEmpty())
        CaptionRetry = QStringLiteral("&Nytt forsøk");
    if (CaptionAbort.isEmpty())
        CaptionAbort = QStringLiteral("&Avbryt");
    if (CaptionIgnore.isEmpty())
        CaptionIgnore = QStringLiteral("Ignorere");
}

/// The owner, window flags, transparency, colour and caption every box shares.
void prepareForm(QDialog& form, const QString& caption, bool stayOnTop, const QColor& color) {
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for
    // again, so the box has no close button of its own. Escape still rejects the dialog, which
    // gives the result 0.
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    // A box without an owner has no window it is kept above, so it is put on top of all windows
    // instead.
    if (MsgNoOwner || stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    form.setWindowFlags(flags);
    form.setWindowTitle(caption);
    if (MsgAlphaBlend)
        form.setWindowOpacity(MsgAlphaBlendValue / 255.0);
    if (color.isValid()) {
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, color);
        form.setPalette(palette);
        form.setAutoFillBackground(true);
    }
}

/// The screen a box appears on: its owner's, else the primary one.
QScreen* boxScreen(const QDialog& form) {
    if (const QWidget* owner = form.parentWidget())
        if (QScreen* screen = owner->window()->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

// Reads the form's size, so it may run only after setFixedSize.
void placeForm(QDialog& form, BoxPosition position) {
    QWidget* owner = form.parentWidget();
    QScreen* screen = boxScreen(form);
    const QRect free = screen ? screen->availableGeometry() : QRect();
    QRect area = free;
    if (position == BoxPosition::OwnerFormCenter && owner)
        area = owner->window()->frameGeometry();
    // Without a screen or an owner to centre on there is no area, and the window system chooses
    // the place.
    if (!area.isValid())
        return;
    // For an area 800 by 600 at 0,0 the centre is 399,299, so a box of 200 by 100 goes to 299,249.
    QPoint at = area.center() - QPoint(form.width() / 2, form.height() / 2);
    // Centred on an owner near an edge, a box keeps inside the screen all the same.
    if (free.isValid()) {
        // QRect::right() is the last pixel inside, hence the + 1: on a screen 1920 wide from 0, a
        // box 400 wide starts at 1520 at the latest. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp requires; a box larger than the screen
        // then starts at its left edge.
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - form.width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - form.height())));
    }
    form.move(at);
}

/// Wraps a message too wide for the desktop's own message box to show on one line as such a box
/// wraps it: the box at most half the screen wide and 500 pixels, wider only for a word that needs
/// it, up to what the screen leaves. So a long message never runs past the screen. \p besides is
/// what the box needs beside the text (the icon, the margins).
void wrapMessage(QLabel& label, const QDialog& form, int besides) {
    const QScreen* screen = boxScreen(form);
    if (!screen)
        return;
    const int screenWidth = screen->availableGeometry().width();
    // With a 32 pixel icon besides is 66 + 25 = 91, so on a screen 1920 wide a text wraps beyond
    // min(960, 500) - 91 = 409 pixels.
    const int wrapAt = std::min(screenWidth / 2, 500) - besides;
    if (label.width() <= wrapAt)
        return;
    // The limit for a single long word: on the same screen min(1440, 1000) - 91 = 909 pixels.
    const int widest = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - besides;
    // Wrapping has to be on before the next two calls: only then does minimumSizeHint follow the
    // widest word instead of the whole line, and heightForWidth answer a usable height.
    label.setWordWrap(true);
    const int width = std::max(wrapAt, std::min(label.minimumSizeHint().width(), widest));
    label.resize(width, label.heightForWidth(width));
}

// Draws the sunken frame 3 pixels inside the form's edge. It is added after the other controls, so
// it is lowered behind them, and it lets mouse clicks through.
void addBevel(QDialog& form, int width, int height) {
    auto* bevel = new QFrame(&form);
    bevel->setObjectName(QStringLiteral("Bevel"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setGeometry(3, 3, width - 6, height - 6);
    bevel->lower();
    bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Both boxes are shown through here, so a runner set with setBoxRunner replaces the modal loop for
// both. What the runner returns is taken as the dialog's result, and the form it receives is fully
// laid out.
int runModal(QDialog& form) {
    if (runner())
        return runner()(form);
    return form.exec();
}

QPixmap iconPixmap(Icon icon) {
    QStyle::StandardPixmap kind = QStyle::SP_MessageBoxInformation;
    switch (icon) {
    case Icon::None:
        // The null pixmap tells BuildMsgBox to lay the box out without an icon.
        return {};
    case Icon::Error:
        kind = QStyle::SP_MessageBoxCritical;
        break;
    case Icon::Question:
        kind = QStyle::SP_MessageBoxQuestion;
        break;
    case Icon::Warning:
        kind = QStyle::SP_MessageBoxWarning;
        break;
    case Icon::Information:
        kind = QStyle::SP_MessageBoxInformation;
        break;
    }
    return QApplication::style()->standardIcon(kind).pixmap(32, 32);
}

/// Shows a password character of the box's choosing in its password edits.
class PasswordCharacterStyle : public QProxyStyle {
public:
    explicit PasswordCharacterStyle(QChar character) : mCharacter(character) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return mCharacter.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar mCharacter;
};

/// "|"-separated items; a leading "|" is ignored.
QStringList splitItems(QString text) {
    // Only one leading bar is dropped and empty items between bars are kept: "|a||b" gives "a", ""
    // and "b". A text that is empty after this gives no items, not one empty item.
    if (text.startsWith(QLatin1Char('|')))
        text.remove(0, 1);
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('|'));
}

} // namespace

// Setting an empty function brings back the dialogs' own modal loop.
void setBoxRunner(BoxRunner r) {
    runner() = std::move(r);
}

// Qt knows only this program's windows here, so the answer is false while another program has the
// focus.
bool HasActiveForm() {
    return QApplication::activeWindow() != nullptr;
}

void PlayMsgSound(const QString& soundName) {
    if (soundName.isEmpty())
        return;
    // Names are upper-cased before the lookup, so entries must be in upper case. Each of them
    // gives the same beep, and a name not listed stays silent.
    static const QStringList systemSounds = {QStringLiteral("MB_ICONINFORMATION"),
                                             QStringLiteral("MB_ICONEXCLAMATION"),
                                             QStringLiteral("MB_ICONQUESTION"),
                                             QStringLiteral("MB_ICONERROR"),
                                             QStringLiteral("BEEP"),
                                             QStringLiteral("0"),
                                             QStringLiteral("65535")};
    if (systemSounds.contains(soundName.toUpper()))
        QApplication::beep();
}

int ShowMsgBox(const QString& message, const QString& caption, bool noBeep, int typeFlags) {
    QWidget* active = QApplication::activeWindow();
    QString boxCaption = caption;
    QColor color = QApplication::palette().color(QPalette::Button);
    BoxPosition position = BoxPosition::ScreenCenter;
    // An active window lends the box its title, unless a caption is given, its colour and its
    // centre. Without one the box uses the button colour and the middle of the screen.
    if (active) {
        if (boxCaption.isEmpty())
            boxCaption = active->windowTitle();
        color = active->palette().color(QPalette::Window);
        position = BoxPosition::OwnerFormCenter;
    }
    // Passing no custom captions makes typeFlags decide the buttons, the icon, the default button
    // and whether the box comes to the foreground; the last argument is then replaced.
    return BuildMsgBox(message, boxCaption, QString(), typeFlags, QPixmap(), QStringList(), QList<QIcon>(),
                       noBeep, position, false, false, color, 1);
}

// Works in two modes. Without custom captions typeFlags is decoded into a standard box; with them
// typeFlags is not read, and picture, images, soundName, foreground and defaultButton apply as
// passed. Answers the pressed button's result, or 0 when the box was dismissed, the button set is
// unknown or an exception was caught.
int BuildMsgBox(const QString& message, const QString& caption, const QString& soundName, int typeFlags,
                const QPixmap& picture, const QStringList& customCaptions, const QList<QIcon>& images,
                bool noBeep, BoxPosition position, bool stayOnTop, bool foreground, const QColor& color,
                int defaultButton) {
    try {
        setDefaultCaptions(false);
        Icon icon = Icon::None;
        std::vector<ButtonDef> buttons;
        if (customCaptions.isEmpty()) {
            // The flags are a sum, taken apart from the largest group down. 65844 is over 65536,
            // so foreground is set and 308 remains; 256 makes button 2 the default and leaves 52;
            // 48 is the warning icon and leaves 4, the yes and no buttons.
            int flags = typeFlags;
            if (flags >= 65536) {
                foreground = true;
                flags -= 65536;
            }
            defaultButton = 1;
            // The values must stay in descending order with the break: tried first, 256 would also
            // catch 512 and 768. The icon loop below depends on the same order.
            for (const auto& [value, button] : {std::pair{768, 4}, std::pair{512, 3}, std::pair{256, 2}}) {
                if (flags >= value) {
                    defaultButton = button;
                    flags -= value;
                    break;
                }
            }
            for (const auto& [value, kind] : {std::pair{64, Icon::Information}, std::pair{48, Icon::Warning},
                                              std::pair{32, Icon::Question}, std::pair{16, Icon::Error}}) {
                if (flags >= value) {
                    icon = kind;
                    flags -= value;
                    break;
                }
            }
            const ButtonDef ok{CaptionOK, mrOk}, cancel{CaptionCancel, mrCancel},
                abort{CaptionAbort, mrAbort}, retry{CaptionRetry, mrRetry}, ignore{CaptionIgnore, mrIgnore},
                yes{CaptionYes, mrYes}, no{CaptionNo, mrNo};
            switch (flags) {
            case 0:
                buttons = {ok};
                break;
            case 1:
                buttons = {ok, cancel};
                break;
            case 2:
                buttons = {abort, retry, ignore};
                break;
            case 3:
                buttons = {yes, no, cancel};
                break;
            case 4:
                buttons = {yes, no};
                break;
            case 5:
                buttons = {retry, cancel};
                break;
            // What remains after the groups must be 0 to 5. Anything else ends here with 0, before
            // a box is built.
            default:
                return 0;
            }
        } else {
            // Custom buttons answer 11, 12, 13 and so on in the order of their captions, so 0
            // stays free for a dismissed box.
            for (int i = 0; i < customCaptions.size(); ++i)
                buttons.push_back({customCaptions[i], 10 + i + 1});
        }

        QDialog form(MsgNoOwner ? nullptr : QApplication::activeWindow());
        form.setObjectName(QStringLiteral("MsgBox"));
        prepareForm(form, caption, stayOnTop, color);

        // A custom box plays the sound it names and does not look at noBeep, which silences
        // standard boxes only.
        if (!customCaptions.isEmpty())
            PlayMsgSound(soundName);
        else if (!noBeep)
            QApplication::beep(); // this platform's one system sound stands for every kind

        // Icon area
        int textTop = 18, textLeft = 18, imageTop = 0, imageHeight = 32;
        const QPixmap image = !customCaptions.isEmpty() || !picture.isNull() ? picture : iconPixmap(icon);
        if (!image.isNull()) {
            const int w = image.width(), h = image.height();
            // For a 32 pixel icon left and top are 18 and the text starts at 32 + 18 + 16 = 66. A
            // 16 pixel icon gives 10, raised to 18 below, and the text starts at 34 + 16 = 50.
            int left = w / 2 + 2, top = h / 2 + 2;
            textLeft = w + left + w / 2;
            if (w <= 16) {
                left += 8;
                textLeft += 16;
            }
            if (h <= 16) {
                top += 8;
                textTop += 8;
            }
            auto* imageLabel = new QLabel(&form);
            imageLabel->setObjectName(QStringLiteral("imgIcon"));
            imageLabel->setAttribute(Qt::WA_TranslucentBackground);
            imageLabel->setPixmap(image);
            imageLabel->setGeometry(left, top, w, h);
            imageTop = top;
            imageHeight = h;
        } else {
            // imageHeight keeps its 32 here, so a short text is centred in the band an icon would
            // fill: a label 16 high goes to 18 + 8 = 26.
            imageTop = textTop;
        }

        // Text
        auto* label = new QLabel(message, &form);
        label->setObjectName(QStringLiteral("lblMessage"));
        if (MsgLabelFont)
            label->setFont(*MsgLabelFont);
        // Plain text shows "<" and "&" in a message as they are instead of reading them as markup.
        // Format and font are set before adjustSize, which measures with them.
        label->setTextFormat(Qt::PlainText);
        label->adjustSize();
        // Right of the text the box keeps about two spacings of the smallest button height.
        wrapMessage(*label, form, textLeft + 25);
        int labelTop = textTop;
        // Only a text lower than the icon is centred on it; a taller one starts at textTop and
        // runs down past it.
        if (label->height() < imageHeight)
            labelTop = imageTop + (imageHeight - label->height()) / 2;
        label->move(textLeft, labelTop);
        int runningTop = label->geometry().bottom() + 1;
        const int textRight = label->geometry().right() + 1;

        // Buttons
        std::vector<QPushButton*> made;
        int width = 75, height = 25;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto* button = new QPushButton(buttons[i].caption, &form);
            button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
            // An auto-default button would become the default on getting the focus. Switched off,
            // Enter on another control still goes to the default chosen below.
            button->setAutoDefault(false);
            if (MsgButtonFont)
                button->setFont(*MsgButtonFont);
            if (!customCaptions.isEmpty() && int(i) < images.size())
                button->setIcon(images[int(i)]);
            const int result = buttons[i].result;
            QObject::connect(button, &QPushButton::clicked, &form, [&form, result] { form.done(result); });
            // All buttons get the size of the largest one, and at least 75 by 25.
            width = std::max(width, button->sizeHint().width());
            height = std::max(height, button->sizeHint().height());
            made.push_back(button);
        }
        if (MsgButtonWidth > 0)
            width = MsgButtonWidth;
        if (MsgButtonHeight > 0)
            height = MsgButtonHeight;
        const int count = int(made.size());
        const int spacing = height / 2;
        const int n = count == 1 ? 1 : (count == 2 || count == 4) ? 2 : count <= 9 ? 3 : 4;
        const int k = n == 1 ? 0 : n == 2 ? 1 : n == 3 ? 3 : 4;
        // Four buttons make two rows of two, up to nine go three to a row, and more than nine go
        // four to a row.
        const int perRow = count > 9 ? 4 : count == 4 ? 2 : 3;
        runningTop += spacing;
        int x = spacing;
        // When the text is wider than the row, the buttons are centred under it: two of 75 with
        // spacing 12 under a text ending at 300 start at (12 + 300 - 150 - 12) / 2 = 75. Otherwise
        // they start one spacing from the left.
        if (n * width + n * spacing < textRight)
            x = (x + textRight - n * width - k * spacing) / 2;
        int clientWidth = 0;
        for (int i = 0; i < count; ++i) {
            const int column = i % perRow;
            const int left = x + column * (width + spacing);
            made[std::size_t(i)]->setGeometry(left, runningTop, width, height);
            clientWidth = std::max(clientWidth, left + width + spacing);
            // Moves down after a full row and after the last button, so runningTop ends one
            // spacing below the buttons and can serve as the form's height.
            if (column == perRow - 1 || i == count - 1)
                runningTop += height + spacing;
        }
        // Widens the box for a long text: in the example above the buttons need 162 + 75 + 12 =
        // 249, the text ends at 300, and the width becomes 300 + 24 = 324.
        if (clientWidth < textRight + spacing)
            clientWidth = textRight + 2 * spacing;
        const int clientHeight = runningTop;
        form.setFixedSize(clientWidth, clientHeight);
        addBevel(form, clientWidth, clientHeight);

        // Default button: it gets the focus.
        const int defaultIndex = std::clamp(defaultButton, 1, std::max(1, count)) - 1;
        if (count > 0) {
            made[std::size_t(defaultIndex)]->setDefault(true);
            made[std::size_t(defaultIndex)]->setFocus();
        }

        placeForm(form, position);
        if (foreground) {
            // The owner's window is what gets raised, so foreground has no effect on a box without
            // an owner. A minimised owner is restored first; with MsgMinimizeRestore even a
            // visible one is minimised and shown again.
            if (QWidget* parent = form.parentWidget()) {
                QWidget* top = parent->window();
                if (top->isMinimized() || MsgMinimizeRestore) {
                    if (MsgMinimizeRestore)
                        top->showMinimized();
                    top->showNormal();
                }
                top->raise();
                top->activateWindow();
            }
        }
        gShownBox = &form;
        const int result = runModal(form);
        gShownBox = nullptr;
        return result;
    } catch (const std::exception&) {
        // An exception ends as 0, the same answer as a dismissed box.
        gShownBox = nullptr;
        return 0;
    }
}

void ShowInputBox(const QString& prompts, const QString& caption, const QString& defaults, QString& result) {
    InputLabelsOnly = false;
    QWidget* active = QApplication::activeWindow();
    // The box takes over the on-top flag of the active window, which could otherwise cover it.
    const bool stayOnTop = active && (active->windowFlags() & Qt::WindowStaysOnTopHint);
    BuildInputBox(prompts, caption, defaults, result, 170, std::nullopt, std::nullopt, stayOnTop,
                  BoxPosition::OwnerFormCenter, QApplication::palette().color(QPalette::ToolTipBase),
                  QApplication::palette().color(QPalette::Button),
                  QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
}

// Builds the form from top to bottom: picture, prompts with their edits, check boxes, then the two
// buttons. The answer goes into result: empty when cancelled or nothing was asked, character 1
// alone after an exception, else the texts of the edits joined by character 10.
void BuildInputBox(const QString& prompts, const QString& caption, const QString& defaults, QString& result,
                   int editWidth, const std::optional<QFont>& checkBoxFont,
                   const std::optional<QFont>& editFont, bool stayOnTop, BoxPosition position,
                   const QColor& editColor, const QColor& formColor, const QPixmap& picture,
                   const QString& soundName, const QString& checkItems, const QString& passwordChar) {
    // Cleared before the other arguments are read, so result must not be the same variable as
    // prompts, defaults or any other text passed in.
    result.clear();
    try {
        const QStringList promptList = splitItems(prompts);
        const QStringList checkList = splitItems(checkItems);
        if (promptList.isEmpty() && checkList.isEmpty())
            return;
        setDefaultCaptions(true);
        // Defaults are split only for several prompts. With one prompt a "|" stays part of its
        // text, and without a "|" every edit starts with the same default.
        const bool splitDefaults = promptList.size() > 1 && defaults.contains(QLatin1Char('|'));
        const QStringList defaultList = splitDefaults ? splitItems(defaults) : QStringList();

        PlayMsgSound(soundName);
        QWidget* active = QApplication::activeWindow();
        QString boxCaption = caption;
        if (active && boxCaption.isEmpty())
            boxCaption = active->windowTitle();
        if (!active)
            position = BoxPosition::ScreenCenter;

        QDialog form(MsgNoOwner ? nullptr : active);
        form.setObjectName(QStringLiteral("InputBox"));
        prepareForm(form, boxCaption, stayOnTop, formColor);

        int top = 20, widest = 0;
        const int left = 20;
        if (!picture.isNull()) {
            auto* image = new QLabel(&form);
            image->setObjectName(QStringLiteral("imgIcon"));
            image->setPixmap(picture);
            image->setGeometry(20, 20, picture.width(), picture.height());
            // Prompts go below the picture, not beside it: under one 32 high they start at 72.
            top = picture.height() + 40;
            widest = std::max(widest, 20 + picture.width());
        }
        std::unique_ptr<PasswordCharacterStyle> passwordStyle;
        // Exactly one character turns on hidden input; with any other length the edits show what
        // is typed.
        if (passwordChar.size() == 1)
            passwordStyle = std::make_unique<PasswordCharacterStyle>(passwordChar.at(0));
        std::vector<QLineEdit*> edits;
        for (int i = 0; i < promptList.size(); ++i) {
            auto* label = new QLabel(promptList[i], &form);
            label->setObjectName(QStringLiteral("lblPrompt%1").arg(i + 1));
            label->setTextFormat(Qt::PlainText);
            if (MsgLabelFont)
                label->setFont(*MsgLabelFont);
            label->adjustSize();
            label->move(left, top);
            widest = std::max(widest, label->geometry().right() + 1);
            top += label->height() + 8;
            if (InputLabelsOnly)
                continue;
            auto* edit = new QLineEdit(&form);
            edit->setObjectName(QStringLiteral("edtInput%1").arg(i + 1));
            // Set before the text, so that a longer default is cut to 255 characters too.
            edit->setMaxLength(255);
            // value(i) answers an empty text when there are fewer defaults than prompts.
            edit->setText(splitDefaults ? defaultList.value(i) : defaults);
            if (editFont)
                edit->setFont(*editFont);
            if (editColor.isValid()) {
                QPalette palette = edit->palette();
                palette.setColor(QPalette::Base, editColor);
                edit->setPalette(palette);
            }
            if (passwordStyle) {
                edit->setEchoMode(QLineEdit::Password);
                // setStyle does not take ownership, so passwordStyle has to stay alive while the
                // box runs.
                edit->setStyle(passwordStyle.get());
            }
            const int editHeight = edit->sizeHint().height();
            edit->setGeometry(left, top, editWidth, editHeight);
            widest = std::max(widest, left + editWidth);
            // The next control starts 1.6 edit heights down: an edit 20 high advances by 32, which
            // leaves a gap of 12.
            top += int(std::lround(1.6 * editHeight));
            edits.push_back(edit);
        }
        std::vector<QCheckBox*> checks;
        for (int i = 0; i < checkList.size(); ++i) {
            QString item = checkList[i];
            // An item beginning with character 1 starts ticked; that marker is removed so it does
            // not show in the caption.
            const bool checked = !item.isEmpty() && item.at(0).unicode() == 1;
            if (checked)
                item.remove(0, 1);
            auto* check = new QCheckBox(item, &form);
            check->setObjectName(QStringLiteral("chkItem%1").arg(i + 1));
            if (checkBoxFont)
                check->setFont(*checkBoxFont);
            check->setChecked(checked);
            check->adjustSize();
            if (InputCheckBoxWidth > 0)
                check->resize(InputCheckBoxWidth, check->height());
            check->move(left, top);
            widest = std::max(widest, check->geometry().right() + 1);
            top += check->height() + 8;
            checks.push_back(check);
        }

        auto* ok = new QPushButton(QStringLiteral("&OK"), &form);
        ok->setObjectName(QStringLiteral("btnOK"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("&Avbryt"), &form);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        cancel->setAutoDefault(false);
        for (QPushButton* b : {ok, cancel}) {
            QSize size = b->sizeHint().expandedTo(QSize(75, 25));
            if (MsgButtonWidth > 0)
                size.setWidth(MsgButtonWidth);
            if (MsgButtonHeight > 0)
                size.setHeight(MsgButtonHeight);
            b->resize(size);
        }
        top += 10;
        ok->move(20, top);
        // Leaves 20 pixels between the buttons: after an OK button 75 wide, from 20 to 95, this
        // one starts at 115.
        cancel->move(40 + ok->width(), top);
        QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
        // Adds a right margin of 20 to the widest control: an edit of 170 from 20 ends at 190,
        // which gives a width of 210.
        const int clientWidth = std::max(widest, cancel->geometry().right() + 1) - 20 + 40;
        const int clientHeight = cancel->height() + top + 30;
        form.setFixedSize(clientWidth, clientHeight);
        addBevel(form, clientWidth, clientHeight);
        if (!edits.empty())
            edits.front()->setFocus();
        placeForm(form, position);

        // Cancel and Escape leave result as it was cleared at the start. A box runner must return
        // QDialog::Accepted for the entered texts to be taken.
        if (runModal(form) != QDialog::Accepted)
            return;
        QStringList texts;
        for (QLineEdit* edit : edits)
            texts << edit->text();
        result = texts.join(QChar(10));
        if (!checks.empty() && !result.isEmpty()) {
            // Character 13 separates the texts from the ticks, one digit per check box in their
            // order: texts "a" and "b" with the first of two boxes ticked give "a", character 10,
            // "b", character 13, "10".
            result += QChar(13);
            for (QCheckBox* check : checks)
                result += check->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        }
    } catch (const std::exception&) {
        // Lets the caller tell a failure from a cancelled box, which leaves the text empty.
        result = QString(QChar(1));
    }
}

} // namespace dravik
