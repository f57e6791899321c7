#pragma once
// The About box: program name, version and authors. Modeless; OK or Enter hides it.

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* owner = nullptr);

    // Shows the box centred on the screen, or brings it to the front.
    void ShowAbout();
    void OKButtonClick();

    QPushButton* OKButton = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Labels that take the size of their text, sized when the box is first shown: measuring
    // text loads the typeface, which a box nobody opens need not do at start-up.
    QList<QLabel*> autoSizeLabels_;
};

extern TAboutBox* AboutBox;
