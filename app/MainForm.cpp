#include "app/MainForm.h"

#include "app/AccessibleNames.h"
#include "app/Artwork.h"
#include "app/ClientArea.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "editor/PatchNameValidator.h"
#include "editor/PatchSetEdit.h"
#include "files/DeviceRecord.h"
#include "files/FileAccess.h"
#include "toolkit/ControlLayout.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FileName.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StringGrid.h"
#include "toolkit/TransientHint.h"
#include "toolkit/Typeface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QWindow>

#include <utility>

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 733;
constexpr int kClientHeight = 484;
constexpr int kPortButtonSize = 17;
// The synth-name boxes and the grids stand in columns 64 pixels apart, each as wide as its
// column, so neighbours meet without covering each other's edge.
constexpr int kColumnWidth = 64;

// Where a port button sits on the routing surface, with its object name and tooltip.
struct PortButtonPlacement {
    const char* name;
    const char* tooltip;
    int left;
    int top;
};

// Input index order, then output index order.
const PortButtonPlacement kInputButtons[kInputPortCount] = {
    {"InButton1", "Input 1", 128, 208},
    {"InButton2", "Input 2", 192, 208},
    {"InButton3", "Input 3", 256, 208},
    {"InButton4", "Input 4", 320, 208},
    {"InButton5", "Input 5", 384, 208},
    {"InButton6", "Input 6", 448, 208},
    {"InButtonA", "Input A (processor A)", 512, 208},
    {"InButtonB", "Input B (processor B)", 544, 224},
    {"InButtonM", "Merge input", 576, 240},
};
const PortButtonPlacement kOutputButtons[kOutputPortCount] = {
    {"OutButton1", "Output 1", 128, 320},
    {"OutButton2", "Output 2", 192, 320},
    {"OutButton3", "Output 3", 256, 320},
    {"OutButton4", "Output 4", 320, 320},
    {"OutButton5", "Output 5", 384, 320},
    {"OutButton6", "Output 6", 448, 320},
    {"OutButton7", "Output 7", 512, 320},
    {"OutButton8", "Output 8", 576, 320},
    {"OutButtonA", "Output A (processor A)", 608, 280},
    {"OutButtonB", "Output B (processor B)", 608, 304},
};

// A fixed caption on the routing surface and where it sits.
struct LabelPlacement {
    const char* text;
    int left;
    int top;
};

const LabelPlacement kLabels[] = {
    {"1", 112, 208},        {"2", 176, 208},         {"3", 240, 208},
    {"4", 304, 208},        {"5", 368, 208},         {"6", 432, 208},
    {"A", 512, 184},        {"B", 544, 200},         {"Merge", 568, 216},
    {"Inputs", 56, 208},    {"1", 112, 320},         {"2", 176, 320},
    {"3", 240, 320},        {"4", 304, 320},         {"5", 368, 320},
    {"6", 432, 320},        {"7", 488, 320},         {"8", 552, 320},
    {"A", 632, 280},        {"B", 632, 304},         {"Outputs", 56, 320},
    {"Synth", 64, 152},     {"MIDI Chan", 40, 176},  {"Synth", 64, 344},
    {"MIDI Chan", 40, 368}, {"Patch,Chan", 32, 416}, {"Patch Number", 632, 184},
};

// The main window's edit boxes are all 24 pixels high.
QLineEdit* Box(QWidget* parent, const QString& name, int left, int top, int width) {
    return ControlLayout::Edit(parent, name, {left, top, width, 24});
}

QLabel* NewPicture(QWidget* parent, const QString& name, const QPixmap& pixmap, QRect box) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(box);
    picture->setScaledContents(true);
    picture->setPixmap(pixmap);
    return picture;
}

} // namespace

TForm1::TForm1(QWidget* owner) : QMainWindow(owner) {
    setObjectName(QStringLiteral("Form1"));
    setFont(Typeface(QStringLiteral("MS Sans Serif"), 13));
    undoStack_ = new QUndoStack(this);
    savedSet_ = Patches;
    BuildControls();
    UpdateTitle();
    AccessibleNames::NameMainWindowControls(this);
    BuildCommands();
    ConnectHandlers();
    UpdateOutputTooltips();

    currentPatch_ = 0;
    ShowPatchNumber();
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    winId(); // the native window exists from here on, so its key presses can be watched
    windowHandle()->installEventFilter(this);
    SongName->installEventFilter(this);
    // News told at a control lasts until the focus leaves it. What a command completed, told
    // just as the focus left the program (a dialog's closing hands the focus back and the
    // window system takes it once more a moment later), is told once more when the focus
    // comes back; not after a box of this program took it, which has the latest word.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && old == toldAt_) {
            if (toldDone_ && !now)
                newsOnReturn_ = told_;
            ForgetTold();
        }
        if (now && now->window() == this && !newsOnReturn_.isEmpty())
            TellAtFocus(std::exchange(newsOnReturn_, QString()));
    });
}

TForm1::~TForm1() {
    // Taking the window down moves the focus; no handler may run on a half-destroyed window.
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
    disconnect(qApp, nullptr, this, nullptr);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::BuildControls() {
    clientArea_ = new ClientArea([this](QPainter& canvas) { FormPaint(canvas); }, this);
    clientArea_->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(clientArea_);
    QWidget* surface = clientArea_;

    auto makePort = [&](const PortButtonPlacement& place) {
        auto* button = new QPushButton(surface);
        button->setObjectName(QString::fromLatin1(place.name));
        button->setGeometry(place.left, place.top, kPortButtonSize, kPortButtonSize);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(QString::fromLatin1(place.tooltip));
        button->setProperty("portName", button->toolTip());
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    for (const PortButtonPlacement& place : kInputButtons)
        inputButtons_.push_back(makePort(place));
    for (const PortButtonPlacement& place : kOutputButtons)
        outputButtons_.push_back(makePort(place));

    for (const LabelPlacement& place : kLabels)
        ControlLayout::Label(surface, {}, QString::fromLatin1(place.text), place.left, place.top);

    for (int n = 1; n <= kSynthOutputCount; ++n) {
        const int left = 104 + 64 * (n - 1);
        if (n <= kSynthInputCount) {
            synthInEdits.push_back(
                Box(surface, QStringLiteral("SynthIn%1").arg(n), left, 152, kColumnWidth));
            chanInEdits.push_back(
                Box(surface, QStringLiteral("ChanIn%1").arg(n), left + 8, 176, 49));
        }
        synthOutEdits.push_back(
            Box(surface, QStringLiteral("SynthOut%1").arg(n), left, 344, kColumnWidth));
        chanOutEdits.push_back(Box(surface, QStringLiteral("ChanOut%1").arg(n), left + 8, 368, 49));

        auto* grid = new StringGrid(2, 8, surface);
        grid->setObjectName(QStringLiteral("PatchChain%1").arg(n));
        grid->setGeometry(left, 392, kColumnWidth, 81);
        grid->setFont(Typeface(QStringLiteral("Courier New"), 11));
        grid->setColumnWidth(0, 28);
        grid->setColumnWidth(1, 24);
        grid->setRowHeight(16);
        patchChainGrids.push_back(grid);
    }

    SongName = Box(surface, QStringLiteral("SongName"), 552, 152, 169);
    SongName->setToolTip(PatchNameValidator::KeptCharactersHint());
    auto* nameValidator = new PatchNameValidator(SongName);
    SongName->setValidator(nameValidator);
    // The box clears its modified flag whenever the validator rewrites what was typed (a
    // letter made upper case, a character over the ten dropped); what the user typed is
    // still to be stored, so the flag is set again.
    connect(SongName, &QLineEdit::textEdited, SongName, [this] { SongName->setModified(true); });
    // A refused character is ignored without a beep; a note under the box says what it
    // keeps, and stays while the user types on.
    auto* nameHint = new TransientHint(SongName);
    connect(nameValidator, &PatchNameValidator::refused, this, [this, nameHint] {
        if (SongName->hasFocus())
            nameHint->showFor(4000);
    });

    SongNumber = new QLabel(QStringLiteral("1"), surface);
    SongNumber->setObjectName(QStringLiteral("SongNumber"));
    SongNumber->setFont(Typeface(QStringLiteral("Times New Roman"), 23, QFont::Bold));
    SongNumber->setGeometry(672, 208, 40, 28);

    ScrollBar1 = new QScrollBar(Qt::Vertical, surface);
    AccessibleNames::TellItemNumbers(ScrollBar1); // the patch number, not the position
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setGeometry(5, 152, 16, 321);
    ScrollBar1->setRange(1, kPatchCount);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(10);
    ScrollBar1->setValue(kPatchCount);

    RadioGroup1 = new RadioGroup(
        QStringLiteral("Patch Change"),
        {QStringLiteral("Proc A"), QStringLiteral("Proc B"), QStringLiteral("None")}, surface);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->place({624, 336, 97, 57});
    RadioGroup1->setItemIndex(2);

    EditProcButtonA = new QPushButton(QStringLiteral("Edit Proc A"), surface);
    EditProcButtonA->setObjectName(QStringLiteral("EditProcButtonA"));
    EditProcButtonA->setGeometry(648, 272, 75, 25);
    EditProcButtonB = new QPushButton(QStringLiteral("Edit Proc B"), surface);
    EditProcButtonB->setObjectName(QStringLiteral("EditProcButtonB"));
    EditProcButtonB->setGeometry(648, 304, 75, 25);

    NewPicture(surface, QStringLiteral("SquarePicture"), Artwork::SquarePicture(),
               {8, 8, 121, 121});
    NewPicture(surface, QStringLiteral("BannerPicture"), Artwork::Banner(), {136, 8, 417, 81});
    // Right under the banner, whose 81 rows end at 88.
    NewPicture(surface, QStringLiteral("FrontPanelPicture"), Artwork::FrontPanel(),
               {136, 89, 417, 41});

    auto* quelm =
        ControlLayout::WithFont(ControlLayout::Label(surface, {}, QStringLiteral("Quelm"), 600, 8),
                                Typeface(QStringLiteral("Arial Black"), 33, QFont::Black));
    QPalette blue = quelm->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    quelm->setPalette(blue);

    auto* subtitle = new QLabel(QStringLiteral("Patch Bay Editor"), surface);
    subtitle->setGeometry(568, 56, 150, 74);
    subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    subtitle->setWordWrap(true);
    subtitle->setFont(Typeface(QStringLiteral("Times New Roman"), 33, QFont::Bold));

    auto* bevel = new QFrame(surface);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Raised);
    bevel->setGeometry(13, 139, 708, 2);
    SetTabOrder();
}

void TForm1::SetTabOrder() {
    // Reading order, row by row, with the patch's name first: the input boxes and ports,
    // the output ports, the processor controls at their right, then the output boxes and
    // the patch-chain grids. A radio group is one stop, at its checked item.
    std::vector<QWidget*> order{SongName};
    order.insert(order.end(), synthInEdits.begin(), synthInEdits.end());
    order.insert(order.end(), chanInEdits.begin(), chanInEdits.end());
    order.insert(order.end(), inputButtons_.begin(), inputButtons_.end());
    order.insert(order.end(), outputButtons_.begin(), outputButtons_.end());
    order.push_back(EditProcButtonA);
    order.push_back(EditProcButtonB);
    for (int i = 0; i < RadioGroup1->itemCount(); ++i)
        order.push_back(RadioGroup1->item(i));
    order.insert(order.end(), synthOutEdits.begin(), synthOutEdits.end());
    order.insert(order.end(), chanOutEdits.begin(), chanOutEdits.end());
    order.insert(order.end(), patchChainGrids.begin(), patchChainGrids.end());
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

namespace {

using Keys = QList<QKeySequence>;

bool CanUndo(const TForm1& form) {
    return form.undoStack()->canUndo();
}
bool CanRedo(const TForm1& form) {
    return form.undoStack()->canRedo();
}
bool Never(const TForm1&) {
    return false;
}

// Every command of the window, in menu order. A new command is one line here and its
// handler; nothing else needs to know about it. The fields, in order: name, menu, caption,
// shortcuts, handler, enable rule, what happens to typed text first, button, separator.
// clang-format off
const CommandDeclaration kCommands[] = {
    {"Neweraseall1", "&File", "&New (erase all)", {}, &TForm1::Neweraseall1Click},
    {"Open1", "&File", "&Open", {QKeySequence(Qt::CTRL | Qt::Key_O)}, &TForm1::Open1Click},
    {"Save1", "&File", "&Save All Patches", {QKeySequence(Qt::CTRL | Qt::Key_S)},
     &TForm1::Save1Click},
    {"SaveCurrentPatch1", "&File", "Save Current &Patch", {QKeySequence(Qt::CTRL | Qt::Key_T)},
     &TForm1::SaveCurrentPatch1Click},
    {"ExportPatchSheet1", "&File", "&Export Patch Sheet...", {}, &TForm1::ExportPatchSheet1Click},
    // There is no document of its own to close.
    {"Close1", "&File", "&Close", {}, &TForm1::Exit1Click, Never, TypedText::Untouched, nullptr,
     true},
    // Closing asks about what was typed itself.
    {"Exit1", "&File", "E&xit", {}, &TForm1::Exit1Click, nullptr, TypedText::Untouched},
    {"Undo1", "&Edit", "&Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &TForm1::Undo1Click,
     CanUndo, TypedText::StoreOrHold},
    {"Redo1", "&Edit", "&Redo",
     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
     &TForm1::Redo1Click, CanRedo, TypedText::StoreOrHold},
    // Ctrl+C, X and V stay with the text in the boxes.
    {"Copy1", "&Edit", "&Copy Patch", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
     &TForm1::Copy1Click, nullptr, TypedText::StoreFirst, nullptr, true},
    {"Cut1", "&Edit", "Cu&t Patch (erase it)", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
     &TForm1::Cut1Click},
    {"Paste1", "&Edit", "&Paste Patch", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
     &TForm1::Paste1Click},
    {"Compare1", "&Edit", "C&ompare...", {}, &TForm1::Compare1Click, nullptr,
     TypedText::StoreFirst, nullptr, true},
    {"PatchList1", "&View", "&Patch List", {QKeySequence(Qt::Key_F5)}, &TForm1::PatchList1Click},
    {"MidiLog1", "&View", "&MIDI Log", {}, &TForm1::MidiLog1Click, nullptr, TypedText::Untouched},
    {"History1", "&View", "&History", {QKeySequence(Qt::CTRL | Qt::Key_H)},
     &TForm1::History1Click},
    {"MidiPorts1", "&Send && Receive", "&MIDI Ports...", {}, &TForm1::MidiPorts1Click, nullptr,
     TypedText::Untouched},
    {"SendThisPatch1", "&Send && Receive", "&Send This Patch", {QKeySequence(Qt::Key_F9)},
     &TForm1::SendThisPatch1Click, nullptr, TypedText::StoreFirst, nullptr, true},
    {"SendAllPatches1", "&Send && Receive", "Send &All Patches", {QKeySequence(Qt::Key_F10)},
     &TForm1::SendAllPatches1Click},
    // Typed text enters the patch before the wait begins, so a dump that arrives always loads.
    {"GetCurrentPatch1", "&Send && Receive", "Get Current &Patch", {QKeySequence(Qt::Key_F11)},
     &TForm1::GetCurrentPatch1Click},
    {"GetAllPatches1", "&Send && Receive", "&Get All Patches", {QKeySequence(Qt::Key_F12)},
     &TForm1::GetAllPatches1Click},
    {"Verify1", "&Send && Receive", "&Verify Sent Patches...", {}, &TForm1::Verify1Click},
    {"Help", "&Help", "&Help", {}, &TForm1::HelpClick, nullptr, TypedText::Untouched},
    {"About", "&Help", "&About", {}, &TForm1::AboutClick, nullptr, TypedText::Untouched},
    {"EditProcA", nullptr, "Edit Proc A", {}, &TForm1::EditProcButtonAClick, nullptr,
     TypedText::StoreFirst, "EditProcButtonA"},
    {"EditProcB", nullptr, "Edit Proc B", {}, &TForm1::EditProcButtonBClick, nullptr,
     TypedText::StoreFirst, "EditProcButtonB"},
};
// clang-format on

} // namespace

void TForm1::BuildCommands() {
    std::vector<std::pair<QString, QMenu*>> menus;
    auto menuNamed = [&](const QString& caption) {
        for (const auto& [name, menu] : menus)
            if (name == caption)
                return menu;
        menus.emplace_back(caption, menuBar()->addMenu(caption));
        return menus.back().second;
    };
    for (const CommandDeclaration& command : kCommands) {
        auto* action = new QAction(QString::fromUtf8(command.caption), this);
        action->setObjectName(QString::fromLatin1(command.name));
        action->setShortcuts(command.shortcuts);
        if (command.menu) {
            QMenu* menu = menuNamed(QString::fromUtf8(command.menu));
            if (command.separatorBefore)
                menu->addSeparator();
            menu->addAction(action);
        } else {
            addAction(action); // its shortcuts work without a menu item
        }
        if (command.button) {
            auto* button = findChild<QPushButton*>(QString::fromLatin1(command.button));
            Q_ASSERT(button);
            button->setFocusPolicy(Qt::TabFocus);
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        }
        connect(action, &QAction::triggered, this, [this, &command] { RunCommand(command); });
        commands_.emplace_back(&command, action);
    }
    Undo1 = findChild<QAction*>(QStringLiteral("Undo1"));
    Redo1 = findChild<QAction*>(QStringLiteral("Redo1"));
}

void TForm1::RunCommand(const CommandDeclaration& command) {
    Guarded([&] {
        if (command.typedText == TypedText::StoreFirst)
            StoreTypedEdits();
        // StoreOrHold: Undo and Redo store through StepThroughHistory.
        (this->*command.handler)();
    });
}

void TForm1::UpdateCommands() {
    for (const auto& [command, action] : commands_)
        if (command->enabled)
            action->setEnabled(command->enabled(*this));
}

void TForm1::ConnectHandlers() {
    // Each port button passes itself and its port index, its place in its list.
    for (const std::vector<QPushButton*>* ports : {&inputButtons_, &outputButtons_}) {
        for (size_t i = 0; i < ports->size(); ++i) {
            QPushButton* button = (*ports)[i];
            connect(button, &QPushButton::clicked, this,
                    Guard([this, button, i] { PortButtonClick(button, static_cast<int>(i)); }));
        }
    }
    connect(ScrollBar1, &QScrollBar::valueChanged, this, Guard([this] { ScrollBar1Change(); }));
    for (StringGrid* grid : patchChainGrids) {
        connect(grid, &StringGrid::exited, this, Guard([this] { StoreEditedChainGrids(); }));
        connect(grid, &StringGrid::edited, this, [this] { UpdateTitle(); });
    }
    // Typing is a change: the title marks it at once.
    connect(SongName, &QLineEdit::textEdited, this, [this] { UpdateTitle(); });
    for (const auto* boxes : {&synthInEdits, &chanInEdits, &synthOutEdits, &chanOutEdits})
        for (QLineEdit* box : *boxes)
            connect(box, &QLineEdit::textChanged, this, [this] { UpdateTitle(); });

    // Undo and Redo say what they would undo or redo.
    auto updateUndoCaptions = [this] {
        const QString undo = undoStack_->undoText();
        const QString redo = undoStack_->redoText();
        Undo1->setText(undo.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo ") + undo);
        Redo1->setText(redo.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + redo);
    };
    connect(undoStack_, &QUndoStack::indexChanged, this, updateUndoCaptions);
    updateUndoCaptions();
    connect(undoStack_, &QUndoStack::indexChanged, this, [this] { UpdateCommands(); });
    connect(this, &TForm1::patchSetChanged, this, [this] { UpdateCommands(); });
    connect(this, &TForm1::shownPatchChanged, this, [this] { UpdateCommands(); });
    UpdateCommands();
}

// --- Undo, the set's file and closing ---------------------------------------------------

void TForm1::ChangePatchSet(const QString& text, const std::function<void()>& change) {
    ChangePatchSet(text, change, std::nullopt);
}

void TForm1::ChangePatchSet(const QString& text, const std::function<void()>& change,
                            const std::optional<QString>& newSetFile) {
    const PatchSet before = Patches;
    change();
    auto edit = std::make_unique<PatchSetEdit>(this, text, before, Patches, currentPatch_);
    if (newSetFile && *newSetFile != setFile_) {
        edit->setSetFile(setFile_, *newSetFile);
        SetSetFile(*newSetFile);
    }
    if (edit->changesNothing()) {
        UpdateTitle();
        return;
    }
    undoStack_->push(edit.release());
    UpdateTitle();
    emit patchSetChanged();
}

void TForm1::Undo1Click() {
    StepThroughHistory(true);
}

void TForm1::Redo1Click() {
    StepThroughHistory(false);
}

void TForm1::StepThroughHistory(bool undo) {
    // What was typed becomes a step of its own, undone first (and a redo finds nothing left).
    const bool hold = StoreTypedEditsOrHold(undo);
    const bool wasHolding = std::exchange(holdingTypedGrids_, hold);
    if (undo)
        undoStack_->undo();
    else
        undoStack_->redo();
    holdingTypedGrids_ = wasHolding;
    UpdateTitle();
}

void TForm1::FollowChange(int index) {
    if (index != currentPatch_ && !holdingTypedGrids_) {
        const QSignalBlocker blocker(ScrollBar1);
        ScrollBar1->setValue(kPatchCount - index);
        currentPatch_ = index;
        emit shownPatchChanged(index);
    }
    emit patchSetChanged();
    RefreshView();
}

void TForm1::SetSetFile(const QString& path) {
    setFile_ = path;
    UpdateTitle();
}

bool TForm1::setUnsaved() const {
    for (size_t p = 0; p < Patches.size(); ++p)
        if (!SamePatch(Patches[p], savedSet_[p]))
            return true;
    return TypedTextPending();
}

bool TForm1::synthNamesUnsaved() const {
    return SynthBoxTexts() != savedSynthTexts_;
}

void TForm1::UpdateTitle() {
    const QString program = QStringLiteral("Quelm Patch Bay Editor");
    setWindowTitle(setFile_.isEmpty() ? program + QStringLiteral("[*]")
                                      : FileName::Display(QFileInfo(setFile_).fileName()) +
                                            QStringLiteral("[*] \u2014 ") + program);
    setWindowModified(setUnsaved() || synthNamesUnsaved());
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    const bool set = setUnsaved();
    const bool synthNames = synthNamesUnsaved();
    if (!set && !synthNames) {
        event->accept();
        return;
    }
    const QString what = set && synthNames ? QStringLiteral("the patch set and the synth names")
                         : set             ? QStringLiteral("the patch set")
                                           : QStringLiteral("the synth names");
    const QMessageBox::StandardButton answer = MessageBox::Ask(
        this, QStringLiteral("Quelm Patch Bay Editor"),
        QStringLiteral("Save changes to %1 before closing?").arg(what),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        // Each to its own kind of file; the first that fails or is cancelled ends the saving.
        Guarded([&] {
            if (set)
                SaveSetForClose();
            if (synthNames && !(set && setUnsaved()))
                SaveSynthNamesForClose();
        });
        // Closes only once everything asked about is in a file.
        if ((set && setUnsaved()) || (synthNames && synthNamesUnsaved())) {
            event->ignore();
            return;
        }
    } else if (answer != QMessageBox::Discard) {
        event->ignore();
        return;
    }
    event->accept();
}

void TForm1::HelpClick() {}
void TForm1::AboutClick() {
    AboutBox->ShowAbout();
}
