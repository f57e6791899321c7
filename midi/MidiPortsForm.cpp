/*
 * Shows the transport's output and input ports in two lists and gives back the pair the user
 * selected. Fill asks the transport for the ports, and FillList puts them on screen and restores
 * the earlier choice. Row n of a list always stands for element n of the matching QList, which is
 * how Chosen turns a selection back into a port. The number of ports really present is kept apart,
 * so that UpdateOkButton can tell them from a missing choice listed after them.
 */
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

// Puts the ports into the list and selects the one found by the choice's name, or the only
// one when nothing was chosen. A choice that is not there is added at the end, marked, and
// selected: it is not silently replaced by another port.
void FillList(QListWidget* list, QLabel* none, QList<MidiPort>& ports,
              const std::optional<MidiPort>& choice) {
    list->clear();
    for (const MidiPort& port : ports)
        list->addItem(port.Label());
    // Judged before a missing choice is added below, so the label still says that nothing was
    // found when the marked row is the only one.
    none->setVisible(ports.isEmpty());
    int selected = !choice && ports.size() == 1 ? 0 : -1;
    if (choice) {
        selected = static_cast<int>(ports.indexOf(*choice));
        if (selected < 0) {
            // With two ports present the missing one becomes row 2, and it is appended to ports as
            // element 2. Both must grow together, or Chosen would read the wrong port. The caller
            // has to note the number of present ports before this call.
            selected = static_cast<int>(ports.size());
            ports.append(*choice);
            auto* item = new QListWidgetItem(
                QStringLiteral("%1 (not there now)").arg(choice->Label()), list);
            item->setToolTip(QStringLiteral("Plug it in and press Refresh, or choose another."));
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
        }
    }
    // Row -1 leaves no current item. The selection is cleared as well, because Chosen goes by the
    // selection and not by the current row.
    list->setCurrentRow(selected);
    if (selected < 0)
        list->clearSelection();
}

// Gives nothing when no row is selected or the row has no port behind it.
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
    // A button with autoDefault takes over Enter while it has the focus; without it, Enter stays
    // with OK.
    refresh->setAutoDefault(false);
    okButton_ = buttons->addButton(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setDefault(true);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);

    // Runs before the selection signals are connected, and sets the state of OK itself at its end.
    Fill(output, input);
    connect(refresh, &QPushButton::clicked, this, &TMidiPortsForm::RefreshButtonClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QListWidget* list : {outputList_, inputList_}) {
        connect(list, &QListWidget::itemSelectionChanged, this, &TMidiPortsForm::UpdateOkButton);
        // A double click counts as OK, so it has to obey the same condition as the button.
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
    // Taken before FillList, which may append a missing choice to either list. Counted later, that
    // choice would pass for a port that is there.
    presentOutputs_ = outputs_.size();
    presentInputs_ = inputs_.size();
    FillList(outputList_, outputNone_, outputs_, output);
    FillList(inputList_, inputNone_, inputs_, input);
    UpdateOkButton();
}

void TMidiPortsForm::RefreshButtonClick() {
    // The choices are copied out before Fill replaces the lists they come from. A missing port
    // thus stays chosen over a refresh, and gets an ordinary row once the transport lists it
    // again.
    Fill(ChosenOutput(), ChosenInput());
    // The note says why the chosen port could not be used: once it is back, that is over.
    if (okButton_->isEnabled())
        ShowNote(QString());
}

// With two ports present and a missing choice in row 2, 2 < 2 fails and OK goes off. Need::Nothing
// leaves OK on even without a selection, so the dialog can also be used to choose no port.
void TMidiPortsForm::UpdateOkButton() {
    // A command needs a port that is there.
    const auto present = [](const QListWidget* list, qsizetype count) {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return !selected.isEmpty() && list->row(selected.first()) < count;
    };
    bool possible = true;
    if (need_ == Need::Output)
        possible = present(outputList_, presentOutputs_);
    else if (need_ == Need::Input)
        possible = present(inputList_, presentInputs_);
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
