#pragma once
// The main window: one patch of the set at a time, its routing drawn between the port
// buttons, the patch-chain grids, the synth names of the studio, and the menu.

#include "files/SynthDefinition.h"
#include "files/SysExImage.h"
#include "model/PatchSet.h"

#include <QMainWindow>
#include <QPoint>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QUndoStack;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QScrollBar;
class ClientArea;
class PatchListWindow;
class RadioGroup;
class StringGrid;

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // --- What the window shows, for the other windows and the tests to read ---

    // The patch shown, 0..49; it changes only through the scroll bar (see GoToPatch).
    int currentPatch() const { return currentPatch_; }
    // The port buttons in port order: element i is input/output index i, port number i+1.
    // A patch's connections name these buttons.
    const PortButtonList& inputButtons() const { return inputButtons_; }
    const PortButtonList& outputButtons() const { return outputButtons_; }
    // The window surface on which the routing is drawn (its band is the window's to move).
    QWidget* clientArea() const;
    // A routing selection under way: its first port's centre and the rubber band's end.
    bool routingPending() const { return routingPending_; }
    QPoint routingAnchor() const;
    QPoint bandEnd() const;
    // Every change to the patch set and to the synth boxes, for undo and redo.
    QUndoStack* undoStack() const { return undoStack_; }
    // The file the whole set was last opened from or saved to; empty for a new set. It names
    // the window, whose title also marks changes made since then.
    QString setFile() const { return setFile_; }

    // --- Commands, as the menu, the buttons and the other windows give them ---

    // Goes to patch index 0..49 the way the scroll bar does: the name box and any typed
    // grid entries are stored into the patch being left first.
    void GoToPatch(int index);
    // Shows the current patch afresh, after the patch set changed outside the window.
    void ShowCurrentPatch();
    // Opens the file as File > Open does once its dialog has given the path.
    void OpenFile(const QString& path);
    // Puts a validated SysEx image (whose checksum the user accepted) into the patch set,
    // one patch into the current patch or all 50, and shows the result.
    void LoadSysExImage(const SysExImage& image);
    // The processor editor's Save & Close, into the patch it was handed.
    void StoreProcessorBlock(int patchIndex, int processorNumber, const ProcessorBlock& block);

    // Menu and button handlers.
    void Neweraseall1Click();
    void Open1Click();
    void Save1Click();
    void SaveCurrentPatch1Click();
    // Writes a PDF sheet of the whole set, to the path its dialog gives.
    void ExportPatchSheet1Click();
    // Closes the window as its close box does.
    void Exit1Click();
    void Undo1Click();
    void Redo1Click();
    void Copy1Click();
    void Cut1Click();
    void Paste1Click();
    // The patch list window, made at its first showing.
    void PatchList1Click();
    // Send & Receive (defined with the MIDI transfer).
    void MidiPorts1Click();
    void SendThisPatch1Click();
    void SendAllPatches1Click();
    void GetCurrentPatch1Click();
    void GetAllPatches1Click();
    void HelpClick();
    void AboutClick();
    void EditProcButtonAClick();
    void EditProcButtonBClick();

  signals:
    // Sent after every change to the patch set, whatever made it.
    void patchSetChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks before unsaved changes to the patch set are lost.
    void closeEvent(QCloseEvent* event) override;

  private:
    friend class PatchSetEdit;
    friend class SynthBoxesEdit;

    // Routing editor: a click on a port button, and the lines of the surface's paint.
    void PortButtonClick(QPushButton* button, int port);
    void FormPaint(QPainter& canvas);
    void DrawConnections(QPainter& canvas, const Patch& patch) const;
    // Clears the whole client area and runs FormPaint before returning.
    void Repaint();

    // Patch view and navigation.
    Patch& CurrentPatch() { return Patches[static_cast<size_t>(currentPatch_)]; }
    void ScrollBar1Change();
    void FormKeyDown(int key);
    void StorePatchName();
    void StoreChainGrids();
    // Stores what the user typed into the current patch: the name box, and the grids when
    // one of them holds typed text. Every command that reads the patch set calls this first;
    // a grid store that fails raises its error, so the command does not run.
    void StoreTypedEdits();
    // Whether the grids show other entries than the current patch holds: typed text.
    bool ChainGridsEdited();
    // Stores the grids when they hold typed text.
    void StoreEditedChainGrids();
    // Each output button's tooltip says whether it is fed, as the device would see it.
    void UpdateOutputTooltips();
    // ShowCurrentPatch, then Repaint.
    void RefreshView();
    void ShowPatchNumber();

    // Undo: runs change on the patch set as one undoable step named text. A change that
    // leaves the set as it was leaves no step. The caller shows the change as before.
    void ChangePatchSet(const QString& text, const std::function<void()>& change);
    // ChangePatchSet that also names the set's file (opening or erasing the whole set).
    void ChangePatchSet(const QString& text, const std::function<void()>& change,
                        const std::optional<QString>& newSetFile);
    // Shows the patch an undone or redone change touched, as after any patch change.
    void ShowChangedPatch(int index);
    void SetSetFile(const QString& path);
    void UpdateTitle();

    // Files.
    // Loads an image, naming the step after what it came from.
    void LoadSysExImage(const SysExImage& image, const QString& stepText);
    void SaveAllPatchesTo(const QString& path);
    SynthTexts SynthBoxTexts() const;
    void SetSynthBoxTexts(const SynthTexts& texts);

    void BuildControls();
    void BuildMenu();
    void ConnectHandlers();

    // Controls. The synth and channel boxes and the grids are in port order.
    ClientArea* clientArea_ = nullptr;
    PortButtonList inputButtons_;
    PortButtonList outputButtons_;
    std::vector<QLineEdit*> synthInEdits;
    std::vector<QLineEdit*> synthOutEdits;
    std::vector<QLineEdit*> chanInEdits;
    std::vector<QLineEdit*> chanOutEdits;
    std::vector<StringGrid*> patchChainGrids; // PatchChain1..PatchChain8
    QLineEdit* SongName = nullptr;
    QLabel* SongNumber = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    QPushButton* EditProcButtonA = nullptr;
    QPushButton* EditProcButtonB = nullptr;
    PatchListWindow* patchList_ = nullptr;

    // Menu items.
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Neweraseall1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveCurrentPatch1 = nullptr;
    QAction* exportPatchSheet_ = nullptr;
    QAction* Close1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* patchListCommand_ = nullptr;
    QAction* SendThisPatch1 = nullptr;
    QAction* SendAllPatches1 = nullptr;
    QAction* GetCurrentPatch1 = nullptr;
    QAction* GetAllPatches1 = nullptr;
    QAction* Help = nullptr;
    QAction* About = nullptr;

    // A routing selection under way: its first port. The client area draws its band.
    bool routingPending_ = false;
    QPushButton* pendingButton_ = nullptr;
    int pendingPort_ = 0;

    int currentPatch_ = 0;
    QUndoStack* undoStack_ = nullptr;
    QString setFile_;
};

// The program-wide main window.
extern TForm1* Form1;
