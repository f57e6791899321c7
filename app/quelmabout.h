#pragma once
// The About box: program name, version and authors. Modeless; OK or Enter hides it.

#include <QDialog>

class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* owner = nullptr);

    // Shows the box centred on the screen, or brings it to the front.
    void ShowAbout();
    void OKButtonClick();

    QPushButton* OKButton = nullptr;
};

extern TAboutBox* AboutBox;
