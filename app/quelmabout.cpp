/*
 * Builds the About box once, as a sunken panel of labels above an OK button, and hides it on OK so
 * that the same controls serve the next showing. Label sizing is split in two: the constructor
 * gathers the labels to be fitted, and the first show event fits them and empties the list.
 */
#include "app/quelmabout.h"

#include "app/Artwork.h"
#include "toolkit/DialogWindow.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    SetUpDialogWindow(this, "AboutBox", QStringLiteral("About the Quelm Patch Bay Editor"),
                      {298, 213}, 11);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setGeometry(8, 8, 281, 161);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setGeometry(8, 8, 65, 57);
    icon->setScaledContents(true);
    icon->setPixmap(Artwork::IconPicture());

    // Each label is a child of the panel, which deletes it, and is placed relative to the panel:
    // 88, 16 here is 96, 24 in the box.
    auto label = [panel](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(QString::fromLatin1(name));
        l->move(x, y);
        return l;
    };
    QLabel* product = label("ProductName", QStringLiteral("Quelm Patch Bay Editor"), 88, 16);
    QFont bold = product->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    product->setFont(bold);
    autoSizeLabels_ = {
        product,
        label("Version", QStringLiteral("1.0 alpha"), 88, 40),
        label("Copyright", QStringLiteral("Written by the Quelm Patch Bay Editor team."), 8, 80),
    };
    // Stays out of autoSizeLabels_, because adjustSize would replace the fixed 145 by 39 area in
    // which this text wraps.
    QLabel* contact = label(
        "Comments", QStringLiteral("Reports and ideas: the project's issue tracker."), 80, 104);
    contact->setWordWrap(true);
    contact->setGeometry(80, 104, 145, 39);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::showEvent(QShowEvent* event) {
    for (QLabel* l : autoSizeLabels_)
        l->adjustSize();
    // Drops only the pointers, so later showings find nothing to measure.
    autoSizeLabels_.clear();
    QDialog::showEvent(event);
}

void TAboutBox::ShowAbout() {
    ShowCentredInFront(this);
}

void TAboutBox::OKButtonClick() {
    hide();
}
