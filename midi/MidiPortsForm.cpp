#include "midi/MidiPortsForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidget* NewList(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(360, 110);
    return list;
}

// Puts the ports into the list and selects the one named like the choice, or the only one.
void FillList(QListWidget* list, QLabel* none, const QList<MidiPort>& ports,
              const std::optional<MidiPort>& choice) {
    const QString chosen = choice ? choice->Label() : QString();
    list->clear();
    for (const MidiPort& port : ports)
        list->addItem(port.Label());
    int selected = ports.size() == 1 ? 0 : -1;
    for (int i = 0; i < ports.size(); ++i)
        if (ports[i].Label() == chosen)
            selected = i;
    list->setCurrentRow(selected);
    if (selected < 0)
        list->clearSelection();
    none->setVisible(ports.isEmpty());
}

std::optional<MidiPort> Chosen(const QListWidget* list, const QList<MidiPort>& ports) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const int row = list->row(selected.first());
    if (row < 0 || row >= ports.size())
        return std::nullopt;
    return ports[row];
}

} // namespace

TMidiPortsForm::TMidiPortsForm(MidiTransport& transport, Need need,
                               const std::optional<MidiPort>& output,
                               const std::optional<MidiPort>& input, QWidget* owner)
    : QDialog(owner), transport_(transport), need_(need) {
    setObjectName(QStringLiteral("MidiPortsForm"));
    setWindowTitle(QStringLiteral("MIDI Ports"));
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* layout = new QVBoxLayout(this);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("PortsNote"));
    note_->setWordWrap(true);
    note_->hide();
    layout->addWidget(note_);
    auto* outputLabel = new QLabel(QStringLiteral("&Output destinations (where Send goes):"), this);
    outputList_ = NewList(this, "OutputList", QStringLiteral("Output destinations"));
    outputLabel->setBuddy(outputList_);
    outputNone_ = new QLabel(QStringLiteral("No output destination found."), this);
    outputNone_->setObjectName(QStringLiteral("OutputNone"));
    auto* inputLabel = new QLabel(QStringLiteral("&Input sources (where Get listens):"), this);
    inputList_ = NewList(this, "InputList", QStringLiteral("Input sources"));
    inputLabel->setBuddy(inputList_);
    inputNone_ = new QLabel(QStringLiteral("No input source found."), this);
    inputNone_->setObjectName(QStringLiteral("InputNone"));
    for (QWidget* w : {static_cast<QWidget*>(outputLabel), static_cast<QWidget*>(outputList_),
                       static_cast<QWidget*>(outputNone_), static_cast<QWidget*>(inputLabel),
                       static_cast<QWidget*>(inputList_), static_cast<QWidget*>(inputNone_)})
        layout->addWidget(w);

    auto* buttons = new QDialogButtonBox(this);
    auto* refresh = buttons->addButton(QStringLiteral("&Refresh"), QDialogButtonBox::ResetRole);
    refresh->setObjectName(QStringLiteral("RefreshButton"));
    refresh->setAutoDefault(false);
    okButton_ = buttons->addButton(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setDefault(true);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);

    Fill(output, input);
    connect(refresh, &QPushButton::clicked, this, &TMidiPortsForm::RefreshButtonClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QListWidget* list : {outputList_, inputList_}) {
        connect(list, &QListWidget::itemSelectionChanged, this, &TMidiPortsForm::UpdateOkButton);
        connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            if (okButton_->isEnabled())
                accept();
        });
    }
    (need_ == Need::Input ? inputList_ : outputList_)->setFocus();
}

void TMidiPortsForm::Fill(const std::optional<MidiPort>& output,
                          const std::optional<MidiPort>& input) {
    outputs_ = transport_.Destinations();
    inputs_ = transport_.Sources();
    FillList(outputList_, outputNone_, outputs_, output);
    FillList(inputList_, inputNone_, inputs_, input);
    UpdateOkButton();
}

void TMidiPortsForm::RefreshButtonClick() {
    Fill(ChosenOutput(), ChosenInput());
}

void TMidiPortsForm::UpdateOkButton() {
    bool possible = true;
    if (need_ == Need::Output)
        possible = ChosenOutput().has_value();
    else if (need_ == Need::Input)
        possible = ChosenInput().has_value();
    okButton_->setEnabled(possible);
}

void TMidiPortsForm::ShowNote(const QString& note) {
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

std::optional<MidiPort> TMidiPortsForm::ChosenOutput() const {
    return Chosen(outputList_, outputs_);
}

std::optional<MidiPort> TMidiPortsForm::ChosenInput() const {
    return Chosen(inputList_, inputs_);
}
