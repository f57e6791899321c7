#pragma once
// The Send & Receive commands' state for one run of the main window: the chosen ports,
// a dump on its way out (paced to the wire by timers, so the window stays responsive) and
// the wait for a dump coming in.

#include "midi/DumpReceiver.h"
#include "midi/MidiLog.h"
#include "midi/MidiPortsForm.h"
#include "midi/MidiStream.h"
#include "midi/MidiTransport.h"
#include "midi/Pacer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QProgressBar;
class TForm1;

class MidiSession : public QObject {
    Q_OBJECT
  public:
    // The main window's session, made on first use.
    static MidiSession* Of(TForm1* form);
    explicit MidiSession(TForm1* form);
    ~MidiSession() override;

    // The MIDI Ports command.
    void ChoosePorts();
    // View > MIDI Log.
    void ShowLog();
    MidiLog& Log() { return log_; }
    // Sends a single-patch or all-patches image; what names it for the user.
    void SendDump(const Bytes& image, int firstPatchNumber, const QString& what);
    // Waits for a dump of the given kind from the chosen source.
    void GetDump(DumpKind kind);
    // Waits for a dump of all patches as GetDump does, but hands it to deliver, with the
    // source's name, instead of loading it into the set. The purpose tells the user what
    // becomes of it.
    using Delivery = std::function<void(const SysExImage& image, const QString& source)>;
    void GetDumpInto(const QString& purpose, Delivery deliver);
    // The last dump of all patches sent in this run: its bytes, where to and when.
    struct SentDump {
        Bytes image;
        QString to;
        QDateTime at;
    };
    // The dump of all patches last sent whole: in this run, or else the history's last send of
    // an earlier run.
    std::optional<SentDump> LastSentAll() const;
    // A dump is on its way out: being handed over, or its wire time not yet passed.
    bool Sending() const { return sending_; }

    // A send shows its progress once it has taken this long.
    static constexpr int kProgressDelayMs = 500;
    // A wait shows what arrived at most this often, however fast it comes.
    static constexpr int kShowEveryMs = 100;

  private:
    // True when there is a MIDI system, or a port was chosen before: opening that port then
    // says what became of it.
    bool MidiSystemOrNotice(const std::optional<MidiPort>& chosen);
    void AskForPorts(TMidiPortsForm::Need need, std::function<void()> then,
                     const QString& note = QString());
    // Opens the chosen output (or input). When the port is not among its system's ports any
    // more (unplugged, or its program ended), offers the ports dialog instead, saying what
    // became of it, and goes on with the port chosen there; returns false then.
    bool OpenChosen(bool output, std::function<void()> then);

    // Notes a message on its way out in the log.
    void LogSent(const uint8_t* data, size_t size, const QString& meaning);

    void StartSending(const Bytes& image, const QString& what);
    void PaceStep();
    void ShowProgress();
    void UpdateProgress();
    // Once the transport has the whole message, closing the dialog cannot stop it: the
    // dialog says so and offers Close instead of Cancel.
    void OfferCloseOnceHandedOver();
    // The user closed the progress: a send the MIDI system does not have whole yet is
    // cancelled. Either way the user is told how it ended.
    void ProgressClosed();
    void CancelSending();
    // "Sent all patches to ...": told once the MIDI system has taken the whole dump.
    QString SentNews() const;
    void EndSending();
    // The MIDI system took the whole dump.
    void EndSendingDone();
    // What was being sent reached the MIDI system whole: it stays sent in the history and, of
    // all patches, becomes the last sent, for Verify.
    void KeepSent();
    void Took(qint64 bytes);
    // Bytes of the current dump that the MIDI system has taken.
    size_t TakenOfThisDump() const;
    // The MIDI system has all of the current dump: closing the progress stops nothing.
    bool WholeDumpTaken() const;
    void SendBrokeOff(const QString& reason);

    // Waits for a dump of the kind, loaded into the set or, with deliver, handed to it; a wait
    // already open comes to the front instead.
    void BeginWait(DumpKind kind, Delivery deliver, const QString& purpose);
    void StartWaiting(DumpKind kind);
    void Arrived(const QByteArray& bytes);
    // Judges one message; a dump that could be the awaited one is held for Decide.
    void Take(const MidiMessage& message);
    void LogReceived(const MidiMessage& message, const QString& meaning);
    // Loads the held dump, or asks first when its checksum is off.
    void Decide();
    void PassOver(const std::string& kind, const std::string& reason);
    // What arrivals change on screen is shown at most every kShowEveryMs.
    void ShowSoon();
    void ShowWaitCounts();
    // Bytes of the awaited dump come so far: the SysEx message under way, while it begins
    // as the patch bay's dumps do and is no longer than the awaited dump.
    size_t DumpBytesSoFar() const;
    void EndWait();
    void WaitBrokeOff(const QString& reason);

    TForm1* form_;
    MidiLog log_;
    QPointer<MidiLogWindow> logWindow_;
    std::unique_ptr<MidiTransport> transport_;
    std::optional<MidiPort> output_;
    std::optional<MidiPort> input_;

    // Sending.
    Pacer pacer_;
    SteadyWireClock clock_;
    QTimer paceTimer_;
    QTimer progressDelay_;
    bool sending_ = false;
    bool stepping_ = false;
    // Bytes handed to the transport and bytes it reported taken since the destination last
    // failed, and where the current dump began among them.
    qint64 handedOver_ = 0;
    qint64 taken_ = 0;
    qint64 dumpStart_ = 0;
    QString sendingWhat_;
    QString sendingTo_;
    QPointer<QDialog> progress_;
    QLabel* progressText_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QDialogButtonBox* progressButtons_ = nullptr;

    // Waiting.
    QPointer<QDialog> wait_;
    DumpKind awaited_ = DumpKind::OnePatch;
    MidiMessageAssembler assembler_;
    QElapsedTimer waited_;
    QTimer waitTick_;
    QTimer showTimer_;
    QLabel* waitedLabel_ = nullptr;
    QLabel* receivedLabel_ = nullptr;
    QProgressBar* receivedBar_ = nullptr;
    QLabel* shortLabel_ = nullptr;
    QLabel* lostLabel_ = nullptr;
    QListWidget* ignoredList_ = nullptr;
    size_t shortMessages_ = 0;
    size_t lostMessages_ = 0;
    PassedOver passedOver_;
    uint64_t passedOverShown_ = 0;
    // The first dump that could be the awaited one, waiting for Decide; while the checksum
    // question about another is open, later ones are dropped and counted, so what arrives
    // meanwhile cannot pile up.
    std::optional<SysExImage> held_;
    bool deciding_ = false;
    QMetaObject::Connection receiving_;
    const char* shortName_ = nullptr;
    QString shortMeaning_;
    // Where a dump goes instead of the set, and what the wait tells about it.
    Delivery into_;
    QString intoPurpose_;
    // The dump being sent; of all patches, the last sent once the MIDI system took it whole.
    std::optional<SentDump> sendingDump_;
    std::optional<SentDump> lastSentAll_;
    // When this session began, in milliseconds since 1970 UTC: sends recorded before it are
    // the earlier runs'.
    const qint64 startedAt_ = QDateTime::currentMSecsSinceEpoch();
};
