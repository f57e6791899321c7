#include "app/MainForm.h"

#include "app/AccessibleNames.h"
#include "app/Artwork.h"
#include "app/ClientArea.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "editor/PatchNameValidator.h"
#include "editor/PatchSetEdit.h"
#include "files/DeviceRecord.h"
#include "toolkit/ControlLayout.h"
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
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QWindow>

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
    UpdateTitle();
    BuildControls();
    AccessibleNames::NameMainWindowControls(this);
    BuildMenu();
    ConnectHandlers();
    UpdateOutputTooltips();

    currentPatch_ = 0;
    ShowPatchNumber();
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    winId(); // the native window exists from here on, so its key presses can be watched
    windowHandle()->installEventFilter(this);
    SongName->installEventFilter(this);
}

TForm1::~TForm1() {
    // Taking the window down moves the focus; no handler may run on a half-destroyed window.
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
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
}

void TForm1::BuildMenu() {
    auto add = [](QMenu* menu, QAction*& item, const char* name, const QString& caption,
                  const QKeySequence& shortcut = {}) {
        item = menu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(shortcut);
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, Neweraseall1, "Neweraseall1", QStringLiteral("&New (erase all)"));
    add(file, Open1, "Open1", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    add(file, Save1, "Save1", QStringLiteral("&Save All Patches"),
        QKeySequence(Qt::CTRL | Qt::Key_S));
    add(file, SaveCurrentPatch1, "SaveCurrentPatch1", QStringLiteral("Save Current &Patch"),
        QKeySequence(Qt::CTRL | Qt::Key_T));
    add(file, exportPatchSheet_, "ExportPatchSheet1", QStringLiteral("&Export Patch Sheet..."));
    file->addSeparator();
    add(file, Close1, "Close1", QStringLiteral("&Close"));
    Close1->setEnabled(false); // there is no document of its own to close
    add(file, Exit1, "Exit1", QStringLiteral("E&xit"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, Undo1, "Undo1", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    add(edit, Redo1, "Redo1", QStringLiteral("&Redo"));
    Redo1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addSeparator();
    // Ctrl+C, X and V stay with the text in the boxes.
    add(edit, Copy1, "Copy1", QStringLiteral("&Copy Patch"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    add(edit, Cut1, "Cut1", QStringLiteral("Cu&t Patch (erase it)"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
    add(edit, Paste1, "Paste1", QStringLiteral("&Paste Patch"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    add(view, patchListCommand_, "PatchList1", QStringLiteral("&Patch List"),
        QKeySequence(Qt::Key_F5));

    QMenu* transfer = menuBar()->addMenu(QStringLiteral("&Send && Receive"));
    QAction* ports = transfer->addAction(QStringLiteral("&MIDI Ports..."));
    ports->setObjectName(QStringLiteral("MidiPorts1"));
    connect(ports, &QAction::triggered, this, Guard([this] { MidiPorts1Click(); }));
    transfer->addSeparator();
    add(transfer, SendThisPatch1, "SendThisPatch1", QStringLiteral("&Send This Patch"),
        QKeySequence(Qt::Key_F9));
    add(transfer, SendAllPatches1, "SendAllPatches1", QStringLiteral("Send &All Patches"),
        QKeySequence(Qt::Key_F10));
    add(transfer, GetCurrentPatch1, "GetCurrentPatch1", QStringLiteral("Get Current &Patch"),
        QKeySequence(Qt::Key_F11));
    add(transfer, GetAllPatches1, "GetAllPatches1", QStringLiteral("&Get All Patches"),
        QKeySequence(Qt::Key_F12));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, Help, "Help", QStringLiteral("&Help"));
    add(help, About, "About", QStringLiteral("&About"));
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
    for (StringGrid* grid : patchChainGrids)
        connect(grid, &StringGrid::exited, this, Guard([this] { StoreEditedChainGrids(); }));
    connect(EditProcButtonA, &QPushButton::clicked, this,
            Guard([this] { EditProcButtonAClick(); }));
    connect(EditProcButtonB, &QPushButton::clicked, this,
            Guard([this] { EditProcButtonBClick(); }));

    const std::pair<QAction*, void (TForm1::*)()> menuHandlers[] = {
        {Undo1, &TForm1::Undo1Click},
        {Redo1, &TForm1::Redo1Click},
        {Neweraseall1, &TForm1::Neweraseall1Click},
        {Open1, &TForm1::Open1Click},
        {Save1, &TForm1::Save1Click},
        {SaveCurrentPatch1, &TForm1::SaveCurrentPatch1Click},
        {Copy1, &TForm1::Copy1Click},
        {Cut1, &TForm1::Cut1Click},
        {Paste1, &TForm1::Paste1Click},
        {exportPatchSheet_, &TForm1::ExportPatchSheet1Click},
        {patchListCommand_, &TForm1::PatchList1Click},
        {SendThisPatch1, &TForm1::SendThisPatch1Click},
        {SendAllPatches1, &TForm1::SendAllPatches1Click},
        {GetCurrentPatch1, &TForm1::GetCurrentPatch1Click},
        {GetAllPatches1, &TForm1::GetAllPatches1Click},
        {Exit1, &TForm1::Exit1Click},
        {Help, &TForm1::HelpClick},
        {About, &TForm1::AboutClick},
    };
    for (const auto& [action, handler] : menuHandlers)
        connect(action, &QAction::triggered, this, Guard([this, h = handler] { (this->*h)(); }));

    // Undo and Redo say what they would undo or redo, and are off when there is nothing.
    auto updateUndoActions = [this] {
        Undo1->setEnabled(undoStack_->canUndo());
        Redo1->setEnabled(undoStack_->canRedo());
        const QString undo = undoStack_->undoText();
        const QString redo = undoStack_->redoText();
        Undo1->setText(undo.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo ") + undo);
        Redo1->setText(redo.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + redo);
    };
    connect(undoStack_, &QUndoStack::indexChanged, this, updateUndoActions);
    connect(undoStack_, &QUndoStack::cleanChanged, this, [this] { UpdateTitle(); });
    updateUndoActions();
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
    if (edit->changesNothing())
        return;
    undoStack_->push(edit.release());
    emit patchSetChanged();
}

void TForm1::Undo1Click() {
    StoreTypedEdits(); // what was typed becomes a step of its own, undone first
    undoStack_->undo();
}

void TForm1::Redo1Click() {
    StoreTypedEdits();
    undoStack_->redo();
}

void TForm1::ShowChangedPatch(int index) {
    if (index != currentPatch_) {
        // Typed edits were stored before the undo began; nothing is stored on the way.
        const QSignalBlocker blocker(ScrollBar1);
        ScrollBar1->setValue(kPatchCount - index);
        currentPatch_ = index;
    }
    emit patchSetChanged();
    RefreshView();
}

void TForm1::SetSetFile(const QString& path) {
    setFile_ = path;
    UpdateTitle();
}

void TForm1::UpdateTitle() {
    const QString program = QStringLiteral("Quelm Patch Bay Editor");
    setWindowTitle(setFile_.isEmpty()
                       ? program + QStringLiteral("[*]")
                       : QFileInfo(setFile_).fileName() + QStringLiteral("[*] \u2014 ") + program);
    setWindowModified(!undoStack_->isClean());
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (undoStack_->isClean()) {
        event->accept();
        return;
    }
    const QMessageBox::StandardButton answer = MessageBox::Ask(
        this, QStringLiteral("Quelm Patch Bay Editor"),
        QStringLiteral("Save changes to the patch set before closing?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        Guarded([this] {
            StoreTypedEdits();
            if (setFile_.isEmpty())
                Save1Click();
            else
                SaveAllPatchesTo(setFile_);
        });
        // Closes only once the set is in a file: a failed or cancelled save keeps it open.
        if (!undoStack_->isClean()) {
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
