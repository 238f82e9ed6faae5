// The splash form shown while kelb7 starts.
#pragma once

#include <QWidget>

class QLabel;

namespace kelb {

/// A borderless form (client 433 x 218, centred on the screen, font Tahoma) holding one panel
/// with the caption "KELB is loading. Please wait.". Shown by main() before the data module is
/// created and closed before the message loop starts.
class TfrmSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplashScreen(QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr;
};

} // namespace kelb
