// The form gallery: a form shown offscreen at the sizes people run it, checked for controls that
// lie outside their parent, texts that do not fit, overlapping neighbours and a layout that does
// not follow the window, with a picture of each size for a reviewer.
#pragma once

#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QLineEdit;
class QMainWindow;
class QScreen;
class QWidget;

namespace kelb::test {

/// One size a form is looked at.
struct GallerySize {
    QString name; ///< "opening", "1366x728", "1920x1080"
    QSize size;
};

/// The sizes of the gallery: the form's opening size \p opening, a laptop screen's 1366 × 728 and
/// a desktop screen's 1920 × 1080, in that order.
std::vector<GallerySize> gallerySizes(QSize opening);

/// The largest minimum size a form may ask for: what a 1366 × 768 laptop screen leaves a window.
constexpr int kLargestMinimumWidth = 1366;
constexpr int kLargestMinimumHeight = 728;

/// One thing wrong with a form at one size.
struct FormFinding {
    enum class Kind {
        Outside,         ///< a visible control lies (partly) outside its parent's area
        TextCut,         ///< a label, button, check, radio, tab, group or chart axis title does not fit
        Overlap,         ///< two visible sibling controls overlap
        NotInLayout,     ///< a control sits at a fixed position instead of in a layout
        SizeNotTaken,    ///< the window did not take a size it allows, or its layout did not follow
        TitleCut,        ///< the window is too narrow for its title in the title bar
        MinimumTooLarge, ///< the form asks for more than a laptop screen
        DeadAccelerator, ///< Alt and a shown underlined letter does not reach its own control
        OffScreen,       ///< the window, frame included, does not lie inside its screen's free area
    };
    Kind kind;
    QString widget; ///< the control's path of object names (class names where unnamed)
    QString detail;
    QString size; ///< the gallery size it was found at (empty for a check of one size)
};

/// The kind's name as findings print it ("outside", "text cut", ...).
QString kindName(FormFinding::Kind kind);
/// The findings one per line, for a test's failure message ("" when there are none).
QString describe(const std::vector<FormFinding>& findings);

/// Checks the top-level widget \p form at its current size: visible controls outside their
/// parent's area (controls inside a scroll area excepted), texts that do not fit their control
/// (a list's captions and the cells in view too, where room stands empty right of its last
/// column or unused in its other columns), overlapping visible siblings (stacked pages and a
/// scroll area's own parts excepted), controls not in their parent's layout, and a window too
/// narrow for its title.
std::vector<FormFinding> checkForm(QWidget& form);

/// A text-cut finding for each visible line edit under \p root that does not show its current text
/// whole, the edits in \p mayScroll (a path, say, that scrolls within its edit) excepted.
std::vector<FormFinding> checkEditsShowTheirText(QWidget& root,
                                                 const std::vector<const QLineEdit*>& mayScroll = {});

/// A text-cut finding for each column of each visible list under \p root (\p root itself
/// included) that cuts its caption or a text of the rows in view, whatever room the list has:
/// for a list that should be given the room its texts need where its window has it.
std::vector<FormFinding> checkListsShowTheirTexts(QWidget& root);

/// A finding when the form's minimum size (what its layout demands included) is larger than
/// 1366 × 728.
std::vector<FormFinding> checkMinimumSize(QWidget& form);

/// What a desktop's window manager puts around a window: its borders and its title bar.
constexpr QMargins kWindowFrame(8, 32, 8, 8);

/// A finding when \p window does not lie inside the area its screen leaves windows, frame
/// included: its frame as the platform has it lies outside that area, or the area is too small for
/// the window in a desktop's frame (kWindowFrame).
std::vector<FormFinding> checkOnScreen(QWidget& window);

/// Findings for the accelerators \p window shows now that do not reach their own control: Alt and
/// the underlined letter of a visible, enabled button (or of a label with a control to focus)
/// must click that button (focus that control) and no other. Nothing is clicked while it looks.
std::vector<FormFinding> checkAccelerators(QWidget& window);

/// The laptop screen of the test desktop: 1366 × 768, beside the 1920 × 1080 desktop screen the
/// forms open on by default.
QScreen* laptopScreen();

/// A main window shown on the laptop screen, filling it as the program's main window may: the
/// forms opened with it as their parent open on that screen, as on a user's laptop.
std::unique_ptr<QMainWindow> mainWindowOnLaptop();

/// Puts \p window, a main window that opens centred on the screen, where it opens on a laptop: on
/// the laptop screen, centred in the area that screen leaves windows. Before it is shown.
void placeOnLaptop(QWidget& window);

/// While it lives, every window shown (a form, the forms it opens, their boxes) is looked at with
/// checkOnScreen() as it opens; findings() answers what was found, each with the window's name.
class ScreenWatch {
public:
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    /// What was found so far, window by window.
    std::vector<FormFinding> findings() const;
    /// The object names of the windows looked at, in the order they showed.
    QStringList windowsShown() const;

private:
    class Filter;
    std::unique_ptr<Filter> mFilter;
};

/// Shows \p form offscreen (at its opening size when it is not shown yet), resizes it through the
/// gallery sizes and back between them (opening, 1366 × 728, 1920 × 1080, 1366 × 728, opening),
/// processes events, checks it at each size and that the window and its layout took the size, and
/// saves `forms/<name>-<size>.png` under the test output folder at the first visit of each size.
/// The form is looked at with the accelerators the program gives it as it shows (its captions are
/// given back afterwards): at its opening size, checkAccelerators() and checkOnScreen() too.
/// A form of fixed size is looked at its one size only. The form ends at its opening size. A form
/// that hangs on a resize ends the test program with a message naming it and the size.
/// Answers every finding with the size it was found at (minimum size included).
std::vector<FormFinding> runFormGallery(QWidget& form, const QString& name);

/// runFormGallery() on every page a user can open of \p form's tab controls, nested ones included:
/// each leaf page is brought up in turn (its enclosing pages with it) and looked at as
/// `<name>-<page>` (the page's object name, else its tab's text). With no tab control, the form
/// itself as \p name. Findings carry the page before their size. The pages shown before are shown
/// again afterwards.
std::vector<FormFinding> runFormGalleryOnEveryPage(QWidget& form, const QString& name);

class ScriptedDialogs;

/// runFormGallery() on each message box and question \p dialogs has recorded, made as the
/// program's dialog service makes it, as `<name>-message-<n>` in the order shown.
std::vector<FormFinding> runFormGalleryOnBoxesShown(const ScriptedDialogs& dialogs, const QString& name);

/// The folder the gallery's pictures go to (`forms` under the test output folder).
QString galleryFolder();

} // namespace kelb::test
