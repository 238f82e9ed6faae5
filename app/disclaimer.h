// The disclaimer form: the end-user agreement, accepted to go on or declined to end the program at start-up.
#pragma once

#include "app/form_dialog.h"

class QPlainTextEdit;
class QPushButton;

namespace kelb {
struct AppContext;
}

/// "KELB Disclaimer". At start-up (DisclaimerAtStart) it offers "Accept and Continue" and
/// "Decline and Exit"; opened from the Help menu only "Accept and Continue". Declining closes the
/// form with declined() true; the opener ends the program before it writes anything.
class TfrmDisclaimer : public kelb::FormDialog {
public:
    explicit TfrmDisclaimer(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmDisclaimer() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnAccept = nullptr;
    QPushButton* btnDecline = nullptr;

    /// True once "Decline and Exit" was chosen.
    bool declined() const { return mDeclined; }

    void FormShow() override;
    void btnAcceptClick();
    void btnDeclineClick();

    /// The agreement's text.
    static QString agreementText();

private:
    bool mDeclined = false;
};
