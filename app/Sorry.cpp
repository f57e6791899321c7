/*
 * Builds the notice that no MIDI ports were found, with its controls at fixed coordinates instead
 * of in a layout. Closing only hides the form, so the label and button made in the constructor
 * serve every later ShowNotice call.
 */
#include "app/Sorry.h"

#include "toolkit/DialogWindow.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Typeface.h"

#include <QLabel>
#include <QPushButton>

TSorryForm* SorryForm = nullptr;

TSorryForm::TSorryForm(QWidget* owner) : QDialog(owner) {
    SetUpDialogWindow(this, "SorryForm", QStringLiteral("   : ("), {447, 101}, 13);

    Label1 = new QLabel(QStringLiteral("No MIDI ports found. Connect the patch bay's MIDI "
                                       "interface, or start ALSA or a JACK server."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(Typeface(QStringLiteral("Times New Roman"), 20));
    // The rectangle does not grow with its text: wrapped lines must fit in 52 pixels. It ends at 6
    // + 52 = 58, ten pixels above the button's top at 68.
    Label1->setGeometry(8, 6, 431, 52);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    CloseButton = new QPushButton(QStringLiteral("Damn..."), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setGeometry(184, 68, 75, 25);
    CloseButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, &TSorryForm::CloseButtonClick);
}

void TSorryForm::ShowNotice() {
    // Over the window whose command it answers, once that window is on screen.
    if (QWidget* about = MessageBox::OwnerFor(parentWidget()))
        ShowOverInFront(this, about);
    else
        ShowAtInFront(this, {902, 336});
}

void TSorryForm::CloseButtonClick() {
    hide();
}
