#pragma once
// The main window: one patch of the set at a time, its routing drawn between the port
// buttons, the patch-chain grids, the synth names of the studio, and the menu.

#include "app/CommandDeclaration.h"
#include "files/SynthDefinition.h"
#include "files/SysExImage.h"
#include "model/PatchSet.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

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
class HistoryWindow;
class CompareWindow;
class PatchListWindow;
class RadioGroup;
class StringGrid;

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // --- What the window shows, for the other windows and the tests to read ---

    // The patch shown, 0..49. It changes in two ways only: the user leaves it for another
    // (GoToPatch), or the view follows a change of the set to the patch it touched
    // (FollowChange).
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
    // What closing would lose: the set differs from what was last opened or saved, or text
    // is typed into the name box or a grid that has not entered the patch yet.
    bool setUnsaved() const;
    // The synth and channel boxes differ from what the last synth definition file opened or
    // saved holds (or, with none, from empty boxes).
    bool synthNamesUnsaved() const;

    // --- Commands, as the menu, the buttons and the other windows give them ---

    // The user leaves the patch shown for patch index 0..49, the way the scroll bar does: the
    // name box and any typed grid entries are stored into the patch being left first, and a
    // grid entry the device cannot keep refuses the move. For a command that changed the set,
    // the view follows with FollowChange instead.
    void GoToPatch(int index);
    // Shows the current patch afresh, after the patch set changed outside the window.
    void ShowCurrentPatch();
    // Opens the file as File > Open does once its dialog has given the path (a drop, the
    // command line): what was typed is stored first, as for every command.
    void OpenFile(const QString& path);
    // Puts a validated SysEx image (whose checksum the user accepted) into the patch set,
    // one patch into the current patch or all 50, and shows the result. A dump that arrived
    // always loads: the Get commands stored what was typed before the wait began, and the
    // wait keeps the window from input until it ends.
    void LoadSysExImage(const SysExImage& image);
    // Puts an image another window hands over (a history entry) into the set the same way,
    // as one undo step named stepText, with what was typed stored first as Open does.
    void OpenImage(const SysExImage& image, const QString& stepText);
    // Puts the patches of from at the given indexes into the set, as one undoable step named
    // stepText, and shows the result.
    void TakePatches(const PatchSet& from, const std::vector<int>& patchIndexes,
                     const QString& stepText);
    // The processor editor's Save & Close, into the patch it was handed.
    void StoreProcessorBlock(int patchIndex, int processorNumber, const ProcessorBlock& block);
    // Tells what a command has completed ("Saved studio.syx", "Sent patch 7 to ...") at the
    // control that has the focus: at once when the focus is in this window, otherwise once it
    // is back from the dialog or program that had it.
    void TellDone(const QString& news);

    // Menu and button handlers, declared with their menu items in app/MainForm.cpp. They run
    // through RunCommand, which stores typed text first as the declaration says.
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
    // The compare window, made at its first showing (view/CompareWindow.cpp).
    void Compare1Click();
    // Shows the compare window comparing the set with a dump of all patches, named as given.
    void CompareWithImage(const SysExImage& image, const QString& name);
    // The patch list window, made at its first showing.
    void PatchList1Click();
    // The history window, made at its first showing; the history is read then, not before.
    void History1Click();
    // View > MIDI Log and Send & Receive (defined with the MIDI transfer).
    void MidiLog1Click();
    void MidiPorts1Click();
    void SendThisPatch1Click();
    void SendAllPatches1Click();
    void GetCurrentPatch1Click();
    void GetAllPatches1Click();
    // Waits for the patch bay's dump and compares it with the patches last sent.
    void Verify1Click();
    void HelpClick();
    void AboutClick();
    void EditProcButtonAClick();
    void EditProcButtonBClick();

  signals:
    // Sent after every change to the patch set, whatever made it.
    void patchSetChanged();
    // Sent when another patch is shown.
    void shownPatchChanged(int index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks before unsaved changes to the patch set or the synth names are lost, naming which.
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
    // The arrow and page keys step through the patches; held with Ctrl, Alt or Meta they
    // are another command's and step nothing.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void StorePatchName();
    void StoreChainGrids();
    // Stores what the user typed into the current patch: the name box, then the grids when
    // one of them holds typed text. RunCommand calls this before a command's handler, and
    // leaving a patch before it is left; a grid entry the device cannot keep raises
    // ChainEntryRefused with the focus on its cell, so the command does not run.
    void StoreTypedEdits();
    // Undo and Redo's StoreTypedEdits: grid text that cannot be stored stays typed (true)
    // when the step about to be undone (or redone) leaves the shown patch's chain entries
    // alone; otherwise the refusal is raised.
    bool StoreTypedEditsOrHold(bool undo);
    // Whether the name box or a grid holds text the patch does not have yet.
    bool TypedTextPending() const;
    // Whether the grids show other entries than the current patch holds: typed text.
    bool ChainGridsEdited();
    // Stores the grids when they hold typed text.
    void StoreEditedChainGrids();
    // Each output button's tooltip says whether it is fed, as the device would see it; every
    // port button's accessible description says the routing (UpdatePortDescriptions).
    void UpdateOutputTooltips();
    // What a port button tells assistive technology of the patch shown: an output the input
    // that feeds it ("Output 1, from input 3"), an input the outputs it feeds.
    QString RoutingDescription(const QPushButton* button) const;
    void UpdatePortDescriptions();
    // Tells news where the focus is, as a change of the focused control's accessible
    // description, which screen readers speak. It stays with the control until the focus
    // leaves it or other news is told.
    void TellAtFocus(const QString& news);
    // A file written: "Saved studio.syx", told by TellDone.
    void TellSaved(const QString& path);
    void ForgetTold();
    // The control's accessible description; a change reported even when the text is the same
    // when tell is set, so that news told twice is heard twice.
    static void SetDescription(QWidget* control, const QString& text, bool tell);
    // ShowCurrentPatch, then Repaint.
    void RefreshView();
    void ShowPatchNumber();

    // Undo: runs change on the patch set as one undoable step named text. A change that
    // leaves the set as it was leaves no step. The caller shows the change as before.
    void ChangePatchSet(const QString& text, const std::function<void()>& change);
    // ChangePatchSet that also names the set's file (opening or erasing the whole set).
    void ChangePatchSet(const QString& text, const std::function<void()>& change,
                        const std::optional<QString>& newSetFile);
    // The view follows a change of the set to the patch it touched (an undone or redone step,
    // a command that moved patches): nothing typed is stored on the way, since every command
    // stored it before it ran. Grid text held over an Undo keeps the view where it is.
    void FollowChange(int index);
    // Undo (or Redo) of one step, with what was typed stored or held first.
    void StepThroughHistory(bool undo);
    void SetSetFile(const QString& path);
    void UpdateTitle();

    // Files.
    // Loads an image, naming the step after what it came from.
    void LoadSysExImage(const SysExImage& image, const QString& stepText);
    void SaveAllPatchesTo(const QString& path);
    SynthTexts SynthBoxTexts() const;
    void SetSynthBoxTexts(const SynthTexts& texts);

    // The synth definition file the boxes were last opened from or saved to; empty for none.
    void SynthNamesSaved(const QString& path);
    // Writes the set to its file, or to a .syx file the user names when it has none.
    void SaveSetForClose();
    // Writes the synth names to their file, or to a .dat file the user names.
    void SaveSynthNamesForClose();

    void BuildControls();
    void SetTabOrder();
    // Builds the menu and binds the buttons from the command table.
    void BuildCommands();
    // Runs a declared command's handler inside the error guard, storing typed text first as
    // the declaration says.
    void RunCommand(const CommandDeclaration& command);
    // Enables each declared command by its rule; runs after every change of the set, of its
    // history and of the patch shown.
    void UpdateCommands();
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
    HistoryWindow* history_ = nullptr;
    CompareWindow* compare_ = nullptr;

    // The declared commands' actions, in table order; Undo and Redo also by name, whose
    // captions say what they would undo or redo.
    std::vector<std::pair<const CommandDeclaration*, QAction*>> commands_;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;

    // A routing selection under way: its first port. The client area draws its band.
    bool routingPending_ = false;
    QPushButton* pendingButton_ = nullptr;
    int pendingPort_ = 0;

    // The control news was last told at (TellAtFocus), the news, and the description it had.
    QPointer<QWidget> toldAt_;
    QString told_;
    QString toldBase_;
    // News waiting for the focus to come back to this window (TellDone).
    QString newsOnReturn_;
    // The news told at toldAt_ is TellDone's, told with the focus here.
    bool toldDone_ = false;

    int currentPatch_ = 0;
    QUndoStack* undoStack_ = nullptr;
    QString setFile_;
    // The set as its file holds it, to tell unsaved changes (undone ones too) from saved.
    PatchSet savedSet_;
    QString synthFile_;
    SynthTexts savedSynthTexts_;
    // Set while an Undo or Redo runs with refused grid text held (see StoreTypedEditsOrHold).
    bool holdingTypedGrids_ = false;
};

// The program-wide main window.
extern TForm1* Form1;
