// The disclaimer form: the end-user agreement, accepted to go on or declined to end the program at start-up.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kelb {
struct AppContext;
}

/// "KELB Disclaimer". At start-up (DisclaimerAtStart) it offers "Accept and Continue" and
/// "Decline and Exit"; opened from the Help menu only "Accept and Continue". Declining closes the
/// form with declined() true; the opener ends the program before it writes anything.
class TfrmDisclaimer : public QDialog {
public:
    explicit TfrmDisclaimer(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmDisclaimer() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnAccept = nullptr;
    QPushButton* btnDecline = nullptr;

    /// True once "Decline and Exit" was chosen.
    bool declined() const { return mDeclined; }

    void FormShow();
    void btnAcceptClick();
    void btnDeclineClick();

    /// The agreement's text.
    static QString agreementText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    kelb::AppContext& mContext;
    bool mDeclined = false;
};
