#include "app/Sorry.h"

#include <QLabel>
#include <QPushButton>

TSorryForm* SorryForm = nullptr;

TSorryForm::TSorryForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SorryForm"));
    setWindowTitle(QStringLiteral("   : ("));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(447, 73);

    Label1 =
        new QLabel(QStringLiteral("Sorry, MIDI is not yet implemented in this version."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setPixelSize(20);
    Label1->setFont(serif);
    Label1->setGeometry(8, 8, 431, 24);
    Label1->setAlignment(Qt::AlignCenter);

    CloseButton = new QPushButton(QStringLiteral("Damn..."), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setGeometry(184, 40, 75, 25);
    CloseButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, &TSorryForm::CloseButtonClick);
}

void TSorryForm::ShowNotice() {
    if (!isVisible())
        move(902, 336);
    show();
    raise();
    activateWindow();
}

void TSorryForm::CloseButtonClick() {
    hide();
}
