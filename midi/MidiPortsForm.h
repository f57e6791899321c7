#pragma once
// "MIDI Ports": where the dumps go and where they come from. Two lists, the output
// destinations and the input sources of the ALSA sequencer and the JACK server.

#include "midi/MidiTransport.h"

#include <QDialog>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

class TMidiPortsForm : public QDialog {
    Q_OBJECT
  public:
    enum class Need { Nothing, Output, Input };

    // Lists the transport's ports; the current choices are selected again when they are
    // still there. A choice that is not there now stays listed and selected, marked so, and
    // no other port is chosen in its place; without a choice, a list with exactly one entry
    // has it selected. The list the command needs has the focus, and OK is only possible
    // once it has a port that is there selected.
    TMidiPortsForm(MidiTransport& transport, Need need, const std::optional<MidiPort>& output,
                   const std::optional<MidiPort>& input, QWidget* owner);

    // A line above the lists, such as what became of the port chosen before; empty hides it.
    void ShowNote(const QString& note);

    std::optional<MidiPort> ChosenOutput() const;
    std::optional<MidiPort> ChosenInput() const;

    void RefreshButtonClick();

  private:
    void Fill(const std::optional<MidiPort>& output, const std::optional<MidiPort>& input);
    void UpdateOkButton();

    MidiTransport& transport_;
    Need need_;
    // The ports listed, a choice that is not there now last.
    QList<MidiPort> outputs_;
    QList<MidiPort> inputs_;
    qsizetype presentOutputs_ = 0;
    qsizetype presentInputs_ = 0;
    QListWidget* outputList_ = nullptr;
    QListWidget* inputList_ = nullptr;
    QLabel* outputNone_ = nullptr;
    QLabel* inputNone_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* okButton_ = nullptr;
};
