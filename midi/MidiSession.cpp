/*
 * Carries patch dumps between the form and the MIDI transport, one session per form. A send goes
 * from SendDump to StartSending, then PaceStep hands over pieces on a timer while Took counts what
 * the transport has taken; success, failure and cancelling all finish in EndSending. A receive
 * goes from BeginWait to StartWaiting, then Arrived feeds the assembler, Take judges each message
 * and Decide loads or delivers the dump; its common end is EndWait. Both directions share the
 * transport, the log and the port dialog, which takes the rest of the command along as a function
 * to run once a port is chosen.
 */
#include "midi/MidiSession.h"

#include "app/MainForm.h"
#include "app/Sorry.h"
#include "files/ChecksumQuestion.h"
#include "history/OverwriteQuestion.h"
#include "history/PatchHistory.h"
#include "midi/WireCheck.h"
#include "toolkit/DialogWindow.h"
#include "toolkit/HandlerGuard.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QDialogButtonBox* CancelOnly(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setDefault(true);
    // Connected to the box and not to the button, so it still works after OfferCloseOnceHandedOver
    // has put Close in place of Cancel: both have the reject role.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QDialog* NewDialog(QWidget* owner, const char* name, const QString& title) {
    auto* dialog = new QDialog(owner);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    // The dialog deletes itself once closed, so whoever holds a pointer to it has to let go of it
    // by then, as EndSending and EndWait do.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

} // namespace

namespace {

// The chosen ports are kept in the user's settings by name, so the next run finds them again.
QSettings PortSettings() {
    return QSettings(QStringLiteral("quelm-editor"), QStringLiteral("quelm-editor"));
}

// Settings can be absent or edited by hand: an empty name or any system other than the two known
// ones counts as no choice.
std::optional<MidiPort> RememberedPort(const QString& which) {
    QSettings settings = PortSettings();
    settings.beginGroup(QStringLiteral("midi/") + which);
    const QString system = settings.value(QStringLiteral("system")).toString();
    const QString name = settings.value(QStringLiteral("name")).toString();
    if (name.isEmpty() || (system != QLatin1String("ALSA") && system != QLatin1String("JACK")))
        return std::nullopt;
    return MidiPort{system == QLatin1String("ALSA") ? MidiPort::System::Alsa
                                                    : MidiPort::System::Jack,
                    name, settings.value(QStringLiteral("shown")).toString()};
}

void RememberPort(const QString& which, const std::optional<MidiPort>& port) {
    QSettings settings = PortSettings();
    // The whole group goes first, so that passing no port forgets the old one, and no key of it is
    // left beside the new values.
    settings.remove(QStringLiteral("midi/") + which);
    if (!port)
        return;
    settings.beginGroup(QStringLiteral("midi/") + which);
    settings.setValue(QStringLiteral("system"), port->system == MidiPort::System::Alsa
                                                    ? QStringLiteral("ALSA")
                                                    : QStringLiteral("JACK"));
    settings.setValue(QStringLiteral("name"), port->name);
    settings.setValue(QStringLiteral("shown"), port->shown);
}

} // namespace

// Looks among the form's direct children and creates the session at first use. The form is its
// parent, so later calls find the same one and the form deletes it.
MidiSession* MidiSession::Of(TForm1* form) {
    if (auto* session = form->findChild<MidiSession*>(QString(), Qt::FindDirectChildrenOnly))
        return session;
    return new MidiSession(form);
}

MidiSession::MidiSession(TForm1* form)
    : QObject(form), form_(form), log_(this), transport_(MakeMidiTransport()),
      output_(RememberedPort(QStringLiteral("output"))),
      input_(RememberedPort(QStringLiteral("input"))) {
    setObjectName(QStringLiteral("MidiSession"));
    paceTimer_.setSingleShot(true);
    // A coarse timer may be off by several percent of its interval, which would show in the
    // spacing of the pieces.
    paceTimer_.setTimerType(Qt::PreciseTimer);
    // PaceStep, SendBrokeOff and WaitBrokeOff can throw MidiError, and an exception must not pass
    // through Qt's signal delivery; hence Guard around these slots.
    connect(&paceTimer_, &QTimer::timeout, this, Guard([this] { PaceStep(); }));
    progressDelay_.setSingleShot(true);
    connect(&progressDelay_, &QTimer::timeout, this, [this] { ShowProgress(); });
    waitTick_.setInterval(1000);
    connect(&waitTick_, &QTimer::timeout, this, [this] { ShowWaitCounts(); });
    // Two timers lead to ShowWaitCounts: waitTick_ keeps the seconds moving when nothing arrives,
    // and this one gathers a burst of arrivals into one update.
    showTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, [this] { ShowWaitCounts(); });
    connect(transport_.get(), &MidiTransport::Taken, this, [this](qint64 bytes) { Took(bytes); });
    connect(transport_.get(), &MidiTransport::SendFailed, this,
            Guard([this](const QString& reason) { SendBrokeOff(reason); }));
    connect(transport_.get(), &MidiTransport::ListenFailed, this,
            Guard([this](const QString& reason) { WaitBrokeOff(reason); }));
}

MidiSession::~MidiSession() {
    // A dump cut short by closing is ended with F7 like a cancelled one, so the device is
    // not left inside a message; a whole message already handed over is the transport's
    // to finish when it closes.
    if (sending_) {
        // An exception leaving a destructor would end the program. CancelSending has already
        // tidied up by the time it sends its last bytes, so nothing is left half done when that
        // fails.
        try {
            CancelSending();
        } catch (const std::exception&) {
            // The destination is gone: there is nothing left to end.
        }
    }
    paceTimer_.stop();
    // Needs the transport to close the source, so it comes before the reset below. It also sets
    // wait_ to null, and deleting a null pointer does nothing.
    if (wait_)
        EndWait();
    delete progress_;
    delete wait_;
    transport_.reset();
}

// With a port already chosen the command goes on even without a MIDI system; OpenChosen then notes
// in the log why that port could not be opened.
bool MidiSession::MidiSystemOrNotice(const std::optional<MidiPort>& chosen) {
    if (transport_->HasMidiSystem() || chosen)
        return true;
    SorryForm->ShowNotice();
    return false;
}

// Returns while the dialog is still open. Only OK runs then, and a cancelled dialog drops it, so
// the command ends there without a word.
void MidiSession::AskForPorts(TMidiPortsForm::Need need, std::function<void()> then,
                              const QString& note) {
    auto* dialog = new TMidiPortsForm(*transport_, need, output_, input_, form_);
    dialog->ShowNote(note);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, [this, dialog, then = std::move(then)] {
        // Both choices are taken over and stored, even when the command needed only one of them.
        output_ = dialog->ChosenOutput();
        input_ = dialog->ChosenInput();
        RememberPort(QStringLiteral("output"), output_);
        RememberPort(QStringLiteral("input"), input_);
        if (then)
            Guarded(then);
    });
    dialog->open();
}

// Returns true once the port is open. False means that then has been passed to the port dialog and
// will run from there, so the caller must return at once. The matching port has to be set, since
// it is dereferenced without a test.
bool MidiSession::OpenChosen(bool output, std::function<void()> then) {
    const MidiPort port = output ? *output_ : *input_;
    const auto noteFailure = [&](const MidiError& error) {
        log_.Note(port.Label(),
                  QStringLiteral("%1: %2").arg(output ? QStringLiteral("not sent")
                                                      : QStringLiteral("not listening"),
                                               QString::fromUtf8(error.what())));
    };
    try {
        if (output)
            transport_->OpenDestination(port);
        else
            transport_->OpenSource(port);
        return true;
    } catch (const MidiPortGone& error) {
        noteFailure(error);
        // then calls the method that called this one, so a port that is gone again brings the
        // dialog back, until one opens or the user cancels.
        AskForPorts(output ? TMidiPortsForm::Need::Output : TMidiPortsForm::Need::Input,
                    std::move(then),
                    QStringLiteral("%1\nChoose another port, or press Refresh once it is back.")
                        .arg(QString::fromUtf8(error.what())));
        return false;
    } catch (const MidiError& error) {
        noteFailure(error);
        throw;
    }
}

void MidiSession::ShowLog() {
    // Created at first use and kept, so closing the window and opening it again shows the same
    // one.
    if (!logWindow_)
        logWindow_ = new MidiLogWindow(log_, form_);
    log_.Flush();
    ShowInFront(logWindow_);
}

void MidiSession::ChoosePorts() {
    if (MidiSystemOrNotice(std::nullopt))
        AskForPorts(TMidiPortsForm::Need::Nothing, {});
}

// --- Sending --------------------------------------------------------------------------

void MidiSession::SendDump(const Bytes& image, int firstPatchNumber, const QString& what) {
    if (!MidiSystemOrNotice(output_))
        return;
    // Checked before any port is opened or anything recorded. firstPatchNumber counts from 1 as
    // the user does: the patch at index 4 is passed as 5.
    const std::vector<UnsendableValue> unsendable = FindUnsendableValues(image, firstPatchNumber);
    if (!unsendable.empty())
        throw MidiError(DescribeUnsendableValues(unsendable));
    // sending_ may still be true past this point, when the pacer has finished with one dump but
    // the transport has not yet taken its last bytes. StartSending allows for that.
    if (pacer_.Busy())
        throw MidiError(QStringLiteral("Still sending %1 to %2. Wait until that is done, or "
                                       "cancel it, then send again.")
                            .arg(sendingWhat_, sendingTo_)
                            .toStdString());
    // The dialog outlasts this call and image is only a reference, so the lambda takes its own
    // copy of the bytes.
    if (output_)
        StartSending(image, what);
    else
        AskForPorts(TMidiPortsForm::Need::Output,
                    [this, image, what] { StartSending(image, what); });
}

void MidiSession::LogSent(const uint8_t* data, size_t size, const QString& meaning) {
    log_.Add(MidiLogEntry::Way::Sent, output_ ? output_->Label() : QString(), data, size,
             static_cast<qint64>(size), meaning);
}

void MidiSession::StartSending(const Bytes& image, const QString& what) {
    if (!OpenChosen(true, [this, image, what] { StartSending(image, what); }))
        return;
    // Asked before the log and the history are written, so a refusal leaves no entry of a dump
    // that did not go.
    if (image.size() == kAllPatchesImageSize && input_ &&
        !AgreeToOverwrite(form_, image, input_->Label(), output_->Label()))
        return;
    LogSent(image.data(), image.size(),
            QStringLiteral("dump of %1%2")
                .arg(what, transport_->PieceSize() > 0
                               ? QStringLiteral(", handed over in pieces of %1 bytes")
                                     .arg(transport_->PieceSize())
                               : QString()));
    // Kept before the first byte leaves, so the history has it however the send ends.
    PatchHistory::Instance()->Record(Passage::Sent, DumpBytes(image), output_->Label(),
                                     QFileInfo(form_->setFile()).fileName());
    // Stays set until the outcome is known: KeepSent takes it on success, and if EndSending still
    // finds it, the history entry is marked as not sent.
    sendingDump_ = SentDump{image, output_->Label(), QDateTime::currentDateTime()};
    pacer_.SetPieceSize(transport_->PieceSize());
    pacer_.Start(image, clock_.NowMicros());
    sendingWhat_ = what;
    sendingTo_ = output_->Label();
    // handedOver_ and taken_ run on from one dump to the next, so the start of this one is
    // remembered. With dumpStart_ at 300, a taken_ of 700 means 400 bytes of this dump.
    dumpStart_ = handedOver_;
    // A dump that follows directly on another leaves the delay as it is. One that ends before the
    // delay is over shows no dialog, as EndSending stops the timer.
    if (!sending_)
        progressDelay_.start(kProgressDelayMs);
    // Set before the first step, because PaceStep takes a false value after its Send for a failure
    // already reported.
    sending_ = true;
    PaceStep();
}

void MidiSession::PaceStep() {
    const int64_t now = clock_.NowMicros();
    const std::vector<uint8_t> piece = pacer_.TakePiece(now);
    if (!piece.empty()) {
        // Raised before Send, since the transport may report bytes as taken while Send is still
        // running. Took caps its count at handedOver_, so bytes counted later would be lost and
        // the send would not end.
        handedOver_ += static_cast<qint64>(piece.size());
        // Tells Took to leave the ending to this method while Send is on the stack.
        stepping_ = true;
        try {
            transport_->Send(piece.data(), piece.size());
            pacer_.HandedOver(clock_.NowMicros());
        } catch (const MidiError& error) {
            // Told like a failure the transport reports by itself, which it may be a moment
            // ahead of.
            stepping_ = false;
            // Throws if the dump is still being sent, which is why stepping_ is cleared before it.
            // If the transport has already reported the failure from within Send, sending_ is
            // false and this returns quietly.
            SendBrokeOff(QString::fromUtf8(error.what()));
        }
        stepping_ = false;
        if (!sending_)
            return; // the transport reported it failed meanwhile
    }
    UpdateProgress();
    if (pacer_.Busy() || !pacer_.WireFree(now)) {
        // DueAt may have passed already, so the wait is at least 0. Rounding up from microseconds
        // keeps a step from coming early: 1,000 gives 1 ms, 1,001 gives 2 ms.
        const int64_t wait = std::max<int64_t>(0, pacer_.DueAt() - clock_.NowMicros());
        paceTimer_.start(static_cast<int>((wait + 999) / 1000));
        return;
    }
    // Done only once the MIDI system has taken all of it; until then Took ends it, or the
    // transport reports that it never will.
    if (taken_ >= handedOver_)
        EndSendingDone();
}

void MidiSession::Took(qint64 bytes) {
    // Capped because a late report can refer to bytes from before SendBrokeOff set the totals to
    // zero: with 100 handed over and 90 taken, a report of 20 gives 100 and not 110.
    taken_ = std::min(taken_ + bytes, handedOver_);
    if (!sending_)
        return;
    UpdateProgress();
    // Ends the send only when no step is running or due. Otherwise PaceStep makes the same test at
    // its end, so the ending happens once.
    if (!stepping_ && !paceTimer_.isActive() && !pacer_.Busy() && taken_ >= handedOver_)
        EndSendingDone();
}

bool MidiSession::WholeDumpTaken() const {
    return !pacer_.Busy() && TakenOfThisDump() >= pacer_.Total();
}

// The clamp covers a dump that starts while the last one is still being taken: with dumpStart_ at
// 300 and taken_ at 250 the difference is -50, and none of this dump has been taken.
size_t MidiSession::TakenOfThisDump() const {
    return static_cast<size_t>(
        std::clamp<qint64>(taken_ - dumpStart_, 0, static_cast<qint64>(pacer_.Total())));
}

void MidiSession::SendBrokeOff(const QString& reason) {
    // Idle, the failure needs no word: the next send opens the destination afresh.
    const size_t total = pacer_.Total();
    // Read before the running totals are set to zero, as both the log and the error text need it.
    const size_t taken = TakenOfThisDump();
    handedOver_ = taken_ = 0;
    if (!sending_)
        return;
    pacer_.Cancel(clock_.NowMicros()); // nothing goes to a destination that failed
    log_.Note(sendingTo_, QStringLiteral("sending stopped after %1 of %2 bytes: %3")
                              .arg(taken)
                              .arg(total)
                              .arg(reason));
    // Tidies up before the throw, which ends this method. The dump has not been through KeepSent,
    // so it gets marked as not sent.
    EndSending();
    throw MidiError(QStringLiteral("Sending %1 to %2 stopped. %3\n%4 of %5 bytes had been "
                                   "handed over.")
                        .arg(sendingWhat_, sendingTo_, reason)
                        .arg(taken)
                        .arg(total)
                        .toStdString());
}

void MidiSession::ShowProgress() {
    if (!sending_ || progress_)
        return;
    progress_ = NewDialog(form_, "SendProgress", QStringLiteral("Sending to the patch bay"));
    auto* layout = new QVBoxLayout(progress_);
    progressText_ = new QLabel(progress_);
    progressText_->setObjectName(QStringLiteral("ProgressText"));
    progressBar_ = new QProgressBar(progress_);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setMinimumWidth(320);
    layout->addWidget(progressText_);
    layout->addWidget(progressBar_);
    progressButtons_ = CancelOnly(progress_);
    layout->addWidget(progressButtons_);
    connect(progress_, &QDialog::rejected, this, Guard([this] { ProgressClosed(); }));
    UpdateProgress();
    progress_->show();
}

void MidiSession::UpdateProgress() {
    if (!progress_)
        return;
    // What the system has taken, no further than the wire can have carried it.
    const size_t total = pacer_.Total();
    // The transport may take the bytes much faster than the cable carries them: with 1,000 taken
    // and 400 possible by the clock, the bar shows 400.
    const size_t carried = std::min(pacer_.OnTheWire(clock_.NowMicros()), TakenOfThisDump());
    QString text = QStringLiteral("Sending %1 to %2:\n%3 of %4 bytes")
                       .arg(sendingWhat_, sendingTo_)
                       .arg(carried)
                       .arg(total);
    if (WholeDumpTaken())
        text += QStringLiteral("\n%1 has the whole dump; closing this window does not stop it.")
                    .arg(output_->system == MidiPort::System::Jack
                             ? QStringLiteral("The JACK server")
                             : QStringLiteral("The ALSA sequencer"));
    progressText_->setText(text);
    progressBar_->setRange(0, static_cast<int>(total));
    progressBar_->setValue(static_cast<int>(carried));
    OfferCloseOnceHandedOver();
}

void MidiSession::OfferCloseOnceHandedOver() {
    // Called at each update; finding a Close button means that the exchange has been made already.
    if (!WholeDumpTaken() || progressButtons_->button(QDialogButtonBox::Close))
        return;
    // Setting the standard buttons deletes Cancel, and the focus with it. It is looked up first so
    // that Close can take it over and the keyboard user stays where he was.
    const bool hadFocus = progressButtons_->button(QDialogButtonBox::Cancel)->hasFocus();
    progressButtons_->setStandardButtons(QDialogButtonBox::Close);
    QPushButton* close = progressButtons_->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setDefault(true);
    if (hadFocus)
        close->setFocus();
}

void MidiSession::ProgressClosed() {
    if (!sending_)
        return;
    // Once the MIDI system has the whole dump, it goes on to the patch bay all the same.
    const bool whole = WholeDumpTaken();
    const size_t total = pacer_.Total();
    // These figures are taken before CancelSending, which changes the pacer and the totals that
    // the closing message reports on.
    const size_t handed = static_cast<size_t>(handedOver_ - dumpStart_);
    // Has to come before CancelSending: it empties sendingDump_, so that EndSending does not mark
    // a dump as not sent that the system has in full.
    if (whole)
        KeepSent();
    CancelSending();
    form_->TellDone(whole ? SentNews()
                          : QStringLiteral("Sending %1 to %2 cancelled after %3 of %4 bytes")
                                .arg(sendingWhat_, sendingTo_)
                                .arg(handed)
                                .arg(total));
}

QString MidiSession::SentNews() const {
    return QStringLiteral("Sent %1 to %2").arg(sendingWhat_, sendingTo_);
}

void MidiSession::CancelSending() {
    if (!sending_)
        return;
    const size_t total = pacer_.Total();
    const size_t handed = static_cast<size_t>(handedOver_ - dumpStart_);
    // Gives back the bytes needed to close a message cut in the middle, or nothing when there is
    // none to close.
    const std::vector<uint8_t> end = pacer_.Cancel(clock_.NowMicros());
    // Done before the last bytes go out, so the session is idle even if Send throws, and Took no
    // longer takes their arrival for the end of a dump.
    EndSending();
    log_.Note(sendingTo_,
              QStringLiteral("sending cancelled after %1 of %2 bytes").arg(handed).arg(total));
    if (!end.empty()) {
        LogSent(end.data(), end.size(), QStringLiteral("end of the dump cut short"));
        // Counted before Send for the same reason as in PaceStep.
        handedOver_ += static_cast<qint64>(end.size());
        transport_->Send(end.data(), end.size());
        pacer_.HandedOver(clock_.NowMicros());
    }
}

void MidiSession::EndSendingDone() {
    log_.Note(sendingTo_, QStringLiteral("the MIDI system took all %1 bytes of %2")
                              .arg(pacer_.Total())
                              .arg(sendingWhat_));
    // KeepSent goes before EndSending, which would mark a dump it still finds in sendingDump_ as
    // not sent.
    KeepSent();
    EndSending();
    form_->TellDone(SentNews());
}

void MidiSession::KeepSent() {
    // A single patch is only let go of; the last dump of all patches stays remembered beside it.
    if (sendingDump_ && sendingDump_->image.size() == kAllPatchesImageSize)
        lastSentAll_ = sendingDump_;
    sendingDump_.reset();
}

std::optional<MidiSession::SentDump> MidiSession::LastSentAll() const {
    // A dump sent by this session goes first. Failing that the history is asked, and both the
    // entry and its bytes must be found there, otherwise there is no answer.
    if (lastSentAll_)
        return lastSentAll_;
    PatchHistory* history = PatchHistory::Instance();
    const std::optional<HistoryEntry> sent =
        history->NewestAllPatches(Passage::Sent, QString(), startedAt_);
    if (!sent)
        return std::nullopt;
    const std::optional<QByteArray> bytes = history->BytesOf(sent->id);
    if (!bytes)
        return std::nullopt;
    return SentDump{Bytes(bytes->begin(), bytes->end()), sent->where,
                    QDateTime::fromMSecsSinceEpoch(sent->when)};
}

void MidiSession::EndSending() {
    sending_ = false;
    // A send that ends otherwise than taken whole is not one to verify, and the history says
    // it was not sent.
    if (sendingDump_)
        PatchHistory::Instance()->MarkNotSent(DumpBytes(sendingDump_->image), sendingDump_->to);
    sendingDump_.reset();
    paceTimer_.stop();
    progressDelay_.stop();
    if (progress_) {
        // Closing a visible dialog rejects it, and that would call ProgressClosed as if the user
        // had cancelled. Clearing the pointer and disconnecting first prevents this.
        QDialog* dialog = progress_;
        progress_ = nullptr;
        dialog->disconnect(this);
        dialog->close();
    }
}

// --- Receiving ------------------------------------------------------------------------

void MidiSession::GetDump(DumpKind kind) {
    BeginWait(kind, nullptr, QString());
}

// With a delivery set, Decide hands the dump to the caller and leaves the patches in the form as
// they are.
void MidiSession::GetDumpInto(const QString& purpose, Delivery deliver) {
    BeginWait(DumpKind::AllPatches, std::move(deliver), purpose);
}

void MidiSession::BeginWait(DumpKind kind, Delivery deliver, const QString& purpose) {
    if (!MidiSystemOrNotice(input_))
        return;
    // There is one wait at a time. A second request brings the open dialog to the front, and its
    // own kind and delivery are dropped.
    if (wait_) {
        wait_->raise();
        wait_->activateWindow();
        return;
    }
    // Stored only after the test above, so a second request cannot redirect the dump that a
    // running wait is for.
    into_ = std::move(deliver);
    intoPurpose_ = purpose;
    if (input_)
        StartWaiting(kind);
    else
        AskForPorts(TMidiPortsForm::Need::Input, [this, kind] { StartWaiting(kind); });
}

void MidiSession::StartWaiting(DumpKind kind) {
    if (!OpenChosen(false, [this, kind] { StartWaiting(kind); }))
        return;
    log_.Note(input_->Label(), kind == DumpKind::OnePatch
                                   ? QStringLiteral("waiting for a dump of one patch")
                                   : QStringLiteral("waiting for a dump of all 50 patches"));
    awaited_ = kind;
    // A message left unfinished by an earlier wait must not be joined to the first bytes of this
    // one.
    assembler_.Reset();
    shortMessages_ = 0;
    lostMessages_ = 0;
    transport_->TakeLostMessages(); // from an earlier wait
    passedOver_.Clear();
    // Takes the present state as already shown, so the list is left alone until something is
    // passed over.
    passedOverShown_ = passedOver_.Changes();
    held_.reset();

    wait_ =
        NewDialog(form_, "DumpWaitForm", QStringLiteral("Waiting for a dump from the patch bay"));
    auto* layout = new QVBoxLayout(wait_);
    const QString what =
        into_
            ? QStringLiteral("Start the dump of all patches on the patch bay now. ") + intoPurpose_
        : kind == DumpKind::OnePatch
            ? QStringLiteral("Start the dump of one patch on the patch bay now. It will replace "
                             "patch %1 here.")
                  .arg(form_->currentPatch() + 1)
            : QStringLiteral("Start the dump of all patches on the patch bay now. It will "
                             "replace all 50 patches here.");
    auto* text =
        new QLabel(what + QStringLiteral("\nListening on %1.").arg(input_->Label()), wait_);
    text->setObjectName(QStringLiteral("WaitText"));
    text->setWordWrap(true);
    waitedLabel_ = new QLabel(wait_);
    waitedLabel_->setObjectName(QStringLiteral("WaitedTime"));
    receivedLabel_ = new QLabel(wait_);
    receivedLabel_->setObjectName(QStringLiteral("ReceivedCount"));
    receivedBar_ = new QProgressBar(wait_);
    receivedBar_->setObjectName(QStringLiteral("ReceivedBar"));
    receivedBar_->setAccessibleName(QStringLiteral("Dump received so far"));
    receivedBar_->setRange(0, static_cast<int>(DumpSize(kind)));
    auto* ignoredLabel = new QLabel(QStringLiteral("&Messages ignored so far:"), wait_);
    ignoredList_ = new QListWidget(wait_);
    ignoredList_->setObjectName(QStringLiteral("IgnoredList"));
    ignoredList_->setAccessibleName(QStringLiteral("Messages ignored so far"));
    ignoredList_->setMinimumSize(460, 120);
    // A reason is a sentence or two: wrapped to the list's width, never cut off.
    ignoredList_->setWordWrap(true);
    ignoredList_->setTextElideMode(Qt::ElideNone);
    ignoredList_->setResizeMode(QListView::Adjust);
    ignoredList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ignoredLabel->setBuddy(ignoredList_);
    shortLabel_ = new QLabel(wait_);
    shortLabel_->setObjectName(QStringLiteral("ShortCount"));
    lostLabel_ = new QLabel(wait_);
    lostLabel_->setObjectName(QStringLiteral("LostCount"));
    lostLabel_->setWordWrap(true);
    lostLabel_->hide(); // until something is lost
    for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(waitedLabel_),
                       static_cast<QWidget*>(receivedLabel_), static_cast<QWidget*>(receivedBar_),
                       static_cast<QWidget*>(ignoredLabel), static_cast<QWidget*>(ignoredList_),
                       static_cast<QWidget*>(shortLabel_), static_cast<QWidget*>(lostLabel_)})
        layout->addWidget(w);
    layout->addWidget(CancelOnly(wait_));
    connect(wait_, &QDialog::rejected, this, [this] {
        log_.Note(input_->Label(), QStringLiteral("waiting cancelled"));
        // EndWait leaves into_ as it is, so the test below can still tell whose wait this was.
        EndWait();
        // A Get is told how it ended; a comparison's wait ends in the window that asked.
        if (!into_)
            form_->TellDone(QStringLiteral("Waiting for a dump from %1 cancelled; nothing changed")
                                .arg(input_->Label()));
    });

    waited_.start();
    waitTick_.start();
    ShowWaitCounts();
    // Made once the labels and the list exist, and kept in receiving_ so that EndWait can cut it:
    // messages reach Arrived only during a wait.
    receiving_ = connect(transport_.get(), &MidiTransport::Received, this,
                         Guard([this](const QByteArray& bytes) { Arrived(bytes); }));
    wait_->open();
}

void MidiSession::Arrived(const QByteArray& bytes) {
    if (!wait_)
        return;
    // Every message is judged as it comes, so nothing piles up; the screen catches up with
    // them at its own pace.
    assembler_.Feed(reinterpret_cast<const uint8_t*>(bytes.constData()),
                    static_cast<size_t>(bytes.size()), [this](MidiMessage m) { Take(m); });
    // The checksum question lets events through, so more messages can arrive while it is open.
    // deciding_ keeps them from raising a second question; a dump among them waits in held_ for
    // the loop in Decide.
    if (!deciding_ && held_)
        Decide();
    ShowSoon();
}

void MidiSession::LogReceived(const MidiMessage& message, const QString& meaning) {
    log_.Add(MidiLogEntry::Way::Received, input_->Label(), message.bytes.data(),
             message.bytes.size(), static_cast<qint64>(message.length), meaning);
}

// Logs each message with what was made of it and stores an accepted dump in held_. Acting on it is
// left to Arrived after Feed has returned, so the wait is not ended from inside the assembler's
// own callback.
void MidiSession::Take(const MidiMessage& message) {
    DumpVerdict verdict = JudgeDumpMessage(awaited_, message);
    switch (verdict.outcome) {
    case DumpVerdict::Outcome::Passed: {
        ++shortMessages_;
        // One text per kind of short message, shared by every entry: a flood of clock
        // bytes copies no text.
        static const QString kIgnored = QStringLiteral("ignored: ");
        const uint8_t status = message.bytes.empty() ? 0 : message.bytes[0];
        const char* name = ShortMessageName(status);
        // Compares pointers and not texts, which is enough here: a different pointer only means
        // that the text is built anew.
        if (name != shortName_) {
            shortName_ = name;
            shortMeaning_ = kIgnored + QString::fromLatin1(name);
        }
        LogReceived(message, shortMeaning_);
        return;
    }
    case DumpVerdict::Outcome::Ignored:
        LogReceived(message, QStringLiteral("ignored: ") + QString::fromStdString(verdict.reason));
        PassOver(verdict.kind, verdict.reason);
        return;
    case DumpVerdict::Outcome::Accepted:
        break;
    }
    LogReceived(message,
                QStringLiteral("dump of the patch bay, %1%2")
                    .arg(awaited_ == DumpKind::OnePatch ? QStringLiteral("one patch")
                                                        : QStringLiteral("50 patches"),
                         verdict.image.checksumMatches()
                             ? QString()
                             : QStringLiteral(", its checksum does not match its contents")));
    // Decide empties held_ before it asks, so the first dump to come during the question finds
    // room and a further one does not.
    if (held_) {
        log_.Note(input_->Label(), QStringLiteral("dump dropped: another waited for your answer"));
        PassOver("Dump that came while another waited for your answer",
                 "A dump came while another waited for your answer about its checksum; only "
                 "the first to come meanwhile is kept, the others are dropped.");
        return;
    }
    held_ = std::move(verdict.image);
}

void MidiSession::Decide() {
    while (held_ && wait_) {
        // Moved into a local first: that frees held_ for a dump arriving during the question, and
        // keeps the image alive when EndWait resets held_.
        const SysExImage image = std::move(*held_);
        held_.reset();
        if (!image.checksumMatches()) {
            deciding_ = true;
            const bool load = ConfirmChecksumMismatch(
                wait_, image, QStringLiteral("the dump from %1").arg(input_->Label()),
                QStringLiteral("dump"));
            deciding_ = false;
            // The wait can end while the question is open, by a failed port for instance; the
            // answer then no longer matters.
            if (!wait_)
                return; // cancelled meanwhile
            if (!load) {
                log_.Note(input_->Label(), QStringLiteral("dump not loaded, as you chose"));
                PassOver("Dump with a checksum that does not match",
                         "Dump with a checksum that does not match its contents; not loaded, "
                         "as you chose.");
                continue; // to the one that came meanwhile, if one did
            }
        }
        // Empties into_ along with reading it, so a delivery is used once and the next plain Get
        // loads into the form.
        const Delivery deliver = std::exchange(into_, nullptr);
        const QString source = input_->Label();
        // Ends the wait before the dump is passed on: the source is closed, the modal dialog is
        // out of the way, and a delivery that asks for another dump finds no wait in progress.
        EndWait();
        log_.Note(source,
                  deliver ? QStringLiteral("dump compared") : QStringLiteral("dump loaded"));
        if (deliver)
            deliver(image, source);
        else
            form_->LoadSysExImage(image);
        // What the patch bay held is kept whether it was loaded or only compared.
        PatchHistory::Instance()->Record(Passage::Received, DumpBytes(image), source);
        // A dump compared shows in the window it was handed to; one loaded is told.
        if (!deliver)
            form_->TellDone(image.singlePatch()
                                ? QStringLiteral("Received patch %1 from %2")
                                      .arg(form_->currentPatch() + 1)
                                      .arg(source)
                                : QStringLiteral("Received all 50 patches from %1").arg(source));
        return;
    }
}

void MidiSession::PassOver(const std::string& kind, const std::string& reason) {
    // Whole seconds since the wait began: 2,999 ms count as 2.
    passedOver_.Add(kind, reason, waited_.elapsed() / 1000);
}

void MidiSession::ShowSoon() {
    // The first arrival starts the timer and later ones leave it running, so the dialog is updated
    // at most once per kShowEveryMs however many messages come.
    if (!showTimer_.isActive())
        showTimer_.start(kShowEveryMs);
}

void MidiSession::ShowWaitCounts() {
    if (!wait_)
        return;
    waitedLabel_->setText(QStringLiteral("Waited %1 s.").arg(waited_.elapsed() / 1000));
    // The dump as it comes in; a message delivered whole goes from nothing to all at once.
    const size_t soFar = DumpBytesSoFar();
    const QLocale locale;
    receivedLabel_->setText(QStringLiteral("Dump received so far: %1 of %2 bytes")
                                .arg(locale.toString(static_cast<qulonglong>(soFar)),
                                     locale.toString(static_cast<qulonglong>(DumpSize(awaited_)))));
    receivedBar_->setValue(static_cast<int>(soFar));
    shortLabel_->setText(
        QStringLiteral("Short messages passed over (clock, active sensing, notes and the like): %1")
            .arg(shortMessages_));
    // The transport hands out its count and starts again from zero, as StartWaiting relies on too.
    // The log therefore gets the newly lost messages, while the label shows the sum for this wait.
    if (const size_t lost = transport_->TakeLostMessages()) {
        lostMessages_ += lost;
        log_.Note(input_->Label(),
                  QStringLiteral("%1 lost on the way in: the editor's input was full")
                      .arg(lost == 1
                               ? QStringLiteral("1 message")
                               : QStringLiteral("%1 messages")
                                     .arg(QLocale().toString(static_cast<qulonglong>(lost)))));
    }
    if (lostMessages_ > 0) {
        lostLabel_->setText(QStringLiteral("Messages lost on the way in, because the editor's "
                                           "input was full: %1")
                                .arg(QString::fromStdString(GroupedNumber(lostMessages_))));
        lostLabel_->show();
    }
    // Changes moves on when something is passed over; with no difference the list need not be
    // compared at all.
    if (passedOverShown_ == passedOver_.Changes())
        return;
    passedOverShown_ = passedOver_.Changes();
    // One row per kind of message: only rows whose text changed are set, and a row is added
    // only for a kind not seen before, so a flood costs one row's layout per showing.
    const std::vector<PassedOver::Line>& lines = passedOver_.Lines();
    // Read before rows are added, to tell old rows from new. With 2 rows and 3 lines, rows 0 and 1
    // are compared, row 2 is added and the list scrolls down. Row n stands for line n, so Lines
    // must keep known kinds in place.
    const int shown = ignoredList_->count();
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        const QString text = QString::fromStdString(PassedOver::Text(lines[size_t(row)]));
        if (row >= shown)
            ignoredList_->addItem(text);
        else if (ignoredList_->item(row)->text() != text)
            ignoredList_->item(row)->setText(text);
    }
    if (ignoredList_->count() > shown)
        ignoredList_->scrollToBottom();
}

size_t MidiSession::DumpBytesSoFar() const {
    const size_t length = assembler_.PendingLength();
    const std::vector<uint8_t>& start = assembler_.PendingBytes();
    // Compares only as much of the header as has arrived: after 2 bytes, those 2 must match. A
    // message that starts differently or is already longer than the awaited dump counts as 0, so
    // other traffic does not move the bar.
    const size_t compared = std::min({length, start.size(), kSysExHeaderSize});
    if (length == 0 || length > DumpSize(awaited_) ||
        !std::equal(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(compared),
                    kSysExHeader))
        return 0;
    return length;
}

void MidiSession::WaitBrokeOff(const QString& reason) {
    if (!wait_)
        return;
    log_.Note(input_->Label(), QStringLiteral("waiting stopped: %1").arg(reason));
    // Comes before the throw and cuts the dialog's connections, so the user is told of the failure
    // and not also of a cancelled wait.
    EndWait();
    throw MidiError(QStringLiteral("The wait for a dump from %1 stopped. %2\nNothing was loaded.")
                        .arg(input_->Label(), reason)
                        .toStdString());
}

void MidiSession::EndWait() {
    waitTick_.stop();
    showTimer_.stop();
    disconnect(receiving_);
    // A dump not yet decided on is given up with the wait; Decide has taken its own out by then.
    held_.reset();
    transport_->CloseSource();
    if (wait_) {
        // As in EndSending, the pointer and the connections go before the close. The dialog's
        // rejection would otherwise log a cancelled wait and call this method again.
        QDialog* dialog = wait_;
        wait_ = nullptr;
        dialog->disconnect(this);
        dialog->close();
    }
}
