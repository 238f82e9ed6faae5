// The disclaimer form: the end-user agreement, accepted to go on or declined to end the program at start-up.
#include "app/disclaimer.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SPHTMLHelp.h"
#include "app/kelb_context.h"

// Builds the agreement window and turns the user's choice into a dialog result. The constructor
// creates the read-only text and both buttons, and connects each button to its handler. FormShow
// then decides from the shared DisclaimerAtStart setting whether declining is offered, so that
// setting must be in place before the form is shown. Accepting just closes the form, while
// declining also sets mDeclined, which the opener reads through declined() once the form has
// closed. The form itself never ends the program.
TfrmDisclaimer::TfrmDisclaimer(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {
    setObjectName(QStringLiteral("frmDisclaimer"));
    setWindowTitle(QStringLiteral("KELB Disclaimer"));
    // Only the system menu: no minimise, maximise or help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    kelb::setHelpContext(this, 6400);

    // The widgets have this form as parent, so Qt deletes them with it; the pointers are not to be
    // deleted elsewhere.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(agreementText());
    // The agreement's text quotes this caption and the one of btnDecline word for word. Change
    // them together with agreementText().
    btnAccept = new QPushButton(QStringLiteral("Accept and Continue"), this);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnDecline = new QPushButton(QStringLiteral("Decline and Exit"), this);
    btnDecline->setObjectName(QStringLiteral("btnDecline"));

    auto* buttons = new QHBoxLayout;
    // The stretch comes before the buttons and takes the spare width, which keeps both at the
    // right edge.
    buttons->addStretch();
    buttons->addWidget(btnAccept);
    buttons->addWidget(btnDecline);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    // The button row was created without a parent; adding it here hands its ownership to the outer
    // layout.
    layout->addLayout(buttons);
    resize(640, 480);

    connect(btnAccept, &QPushButton::clicked, this, &TfrmDisclaimer::btnAcceptClick);
    connect(btnDecline, &QPushButton::clicked, this, &TfrmDisclaimer::btnDeclineClick);
}

TfrmDisclaimer::~TfrmDisclaimer() = default;

void TfrmDisclaimer::FormShow() {
    // Set from the global at show time rather than in the constructor, so a change of the setting
    // after construction still counts. With false only btnAccept stays visible.
    btnDecline->setVisible(mContext.globals.DisclaimerAtStart);
}

void TfrmDisclaimer::btnAcceptClick() {
    accept();
}

void TfrmDisclaimer::btnDeclineClick() {
    // Set before reject(), because reject() emits the dialog's signals at once and a slot reading
    // declined() must already see true. Nothing in this class sets it back to false.
    mDeclined = true;
    reject();
}

// Static and free of form state, so the text can be had without creating a window.
QString TfrmDisclaimer::agreementText() {
    return QStringLiteral(
        "KELB7 END-USER AGREEMENT\n\n"
        "Please read this agreement carefully before using the KELB7 software (the \"Software\"). "
        "By choosing \"Accept and Continue\" you agree to its terms. If you do not agree, choose "
        "\"Decline and Exit\" and the program ends without making any change.\n\n"
        "1. Purpose. The Software predicts ground-surface deformation caused by underground mining with "
        "the influence-function method and calibrates its model against measurements. Its results are "
        "estimates that depend on the model, its parameters and the data entered.\n\n"
        "2. Professional judgement. The results are an aid to qualified engineers. They do not replace "
        "engineering judgement, site investigation, monitoring or the review of a competent person. "
        "Decisions on mine design, surface structures, public safety or property must not rest on the "
        "Software's results alone.\n\n"
        "3. No warranty. The Software is provided \"as is\", without warranty of any kind, express or "
        "implied, including warranties of merchantability, fitness for a particular purpose, accuracy "
        "of results and non-infringement.\n\n"
        "4. Limitation of liability. In no event shall the authors, developers or distributors be liable "
        "for any direct, indirect, incidental, special or consequential damages, including loss of data, "
        "loss of profit or damage to property, arising from the use of or the inability to use the "
        "Software or its results, even if advised of the possibility of such damages.\n\n"
        "5. Data. The user is responsible for the data entered, for keeping backups of project databases "
        "and for checking imported and exported files.\n\n"
        "6. Licence. The Software is licensed, not sold. It may be used only under the licence granted "
        "with it; copying, reverse engineering or redistribution beyond that licence is not permitted.\n\n"
        "7. Acceptance. Continuing to use the Software confirms that you have read, understood and "
        "accepted this agreement.\n");
}
