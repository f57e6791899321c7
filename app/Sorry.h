#pragma once
// The notice shown by the Send & Receive commands when there is no MIDI system to use.

#include <QDialog>

class QLabel;
class QPushButton;

class TSorryForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSorryForm(QWidget* owner = nullptr);

    // Shows the notice, or brings it to the front when it is already open.
    void ShowNotice();
    void CloseButtonClick();

    QLabel* Label1 = nullptr;
    QPushButton* CloseButton = nullptr;
};

extern TSorryForm* SorryForm;
