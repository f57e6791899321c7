#include "midi/MidiSession.h"

#include "app/MainForm.h"
#include "app/Sorry.h"
#include "files/ChecksumQuestion.h"
#include "midi/WireCheck.h"
#include "toolkit/HandlerGuard.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QDialogButtonBox* CancelOnly(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QDialog* NewDialog(QWidget* owner, const char* name, const QString& title) {
    auto* dialog = new QDialog(owner);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

} // namespace

MidiSession* MidiSession::Of(TForm1* form) {
    if (auto* session = form->findChild<MidiSession*>(QString(), Qt::FindDirectChildrenOnly))
        return session;
    return new MidiSession(form);
}

MidiSession::MidiSession(TForm1* form)
    : QObject(form), form_(form), transport_(MakeMidiTransport()) {
    setObjectName(QStringLiteral("MidiSession"));
    paceTimer_.setSingleShot(true);
    paceTimer_.setTimerType(Qt::PreciseTimer);
    connect(&paceTimer_, &QTimer::timeout, this, Guard([this] { PaceStep(); }));
    progressDelay_.setSingleShot(true);
    connect(&progressDelay_, &QTimer::timeout, this, [this] { ShowProgress(); });
    waitTick_.setInterval(1000);
    connect(&waitTick_, &QTimer::timeout, this, [this] { ShowWaitCounts(); });
    showTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, [this] { ShowWaitCounts(); });
}

MidiSession::~MidiSession() {
    paceTimer_.stop();
    if (wait_)
        EndWait();
    delete progress_;
    delete wait_;
    transport_.reset();
}

bool MidiSession::MidiSystemOrNotice() {
    if (transport_->HasMidiSystem())
        return true;
    SorryForm->ShowNotice();
    return false;
}

void MidiSession::AskForPorts(TMidiPortsForm::Need need, std::function<void()> then) {
    auto* dialog = new TMidiPortsForm(*transport_, need, output_, input_, form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, [this, dialog, then = std::move(then)] {
        output_ = dialog->ChosenOutput();
        input_ = dialog->ChosenInput();
        if (then)
            Guarded(then);
    });
    dialog->open();
}

void MidiSession::ChoosePorts() {
    if (MidiSystemOrNotice())
        AskForPorts(TMidiPortsForm::Need::Nothing, {});
}

// --- Sending --------------------------------------------------------------------------

void MidiSession::SendDump(const Bytes& image, int firstPatchNumber, const QString& what) {
    if (!MidiSystemOrNotice())
        return;
    const std::vector<UnsendableValue> unsendable = FindUnsendableValues(image, firstPatchNumber);
    if (!unsendable.empty())
        throw MidiError(DescribeUnsendableValues(unsendable));
    if (pacer_.Busy())
        throw MidiError(QStringLiteral("Still sending %1 to %2. Wait until that is done, or "
                                       "cancel it, then send again.")
                            .arg(sendingWhat_, sendingTo_)
                            .toStdString());
    if (output_)
        StartSending(image, what);
    else
        AskForPorts(TMidiPortsForm::Need::Output,
                    [this, image, what] { StartSending(image, what); });
}

void MidiSession::StartSending(const Bytes& image, const QString& what) {
    transport_->OpenDestination(*output_);
    pacer_.SetPieceSize(transport_->PieceSize());
    pacer_.Start(image, clock_.NowMicros());
    sendingWhat_ = what;
    sendingTo_ = output_->Label();
    if (!sending_)
        progressDelay_.start(kProgressDelayMs);
    sending_ = true;
    PaceStep();
}

void MidiSession::PaceStep() {
    const int64_t now = clock_.NowMicros();
    const std::vector<uint8_t> piece = pacer_.TakePiece(now);
    if (!piece.empty()) {
        try {
            transport_->Send(piece.data(), piece.size());
        } catch (const MidiError&) {
            pacer_.Cancel(now);
            EndSending();
            throw;
        }
    }
    UpdateProgress();
    if (pacer_.Busy() || !pacer_.WireFree(now)) {
        const int64_t wait = std::max<int64_t>(0, pacer_.DueAt() - clock_.NowMicros());
        paceTimer_.start(static_cast<int>((wait + 999) / 1000));
        return;
    }
    EndSending();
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
    connect(progress_, &QDialog::rejected, this, Guard([this] { CancelSending(); }));
    UpdateProgress();
    progress_->show();
}

void MidiSession::UpdateProgress() {
    if (!progress_)
        return;
    const size_t total = pacer_.Total();
    const size_t carried = pacer_.OnTheWire(clock_.NowMicros());
    QString text = QStringLiteral("Sending %1 to %2:\n%3 of %4 bytes")
                       .arg(sendingWhat_, sendingTo_)
                       .arg(carried)
                       .arg(total);
    if (!pacer_.Busy())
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
    if (pacer_.Busy() || progressButtons_->button(QDialogButtonBox::Close))
        return;
    const bool hadFocus = progressButtons_->button(QDialogButtonBox::Cancel)->hasFocus();
    progressButtons_->setStandardButtons(QDialogButtonBox::Close);
    QPushButton* close = progressButtons_->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setDefault(true);
    if (hadFocus)
        close->setFocus();
}

void MidiSession::CancelSending() {
    if (!sending_)
        return;
    const std::vector<uint8_t> end = pacer_.Cancel(clock_.NowMicros());
    EndSending();
    if (!end.empty())
        transport_->Send(end.data(), end.size());
}

void MidiSession::EndSending() {
    sending_ = false;
    paceTimer_.stop();
    progressDelay_.stop();
    if (progress_) {
        QDialog* dialog = progress_;
        progress_ = nullptr;
        dialog->disconnect(this);
        dialog->close();
    }
}

// --- Receiving ------------------------------------------------------------------------

void MidiSession::GetDump(DumpKind kind) {
    if (!MidiSystemOrNotice())
        return;
    if (wait_) {
        wait_->raise();
        wait_->activateWindow();
        return;
    }
    if (input_)
        StartWaiting(kind);
    else
        AskForPorts(TMidiPortsForm::Need::Input, [this, kind] { StartWaiting(kind); });
}

void MidiSession::StartWaiting(DumpKind kind) {
    transport_->OpenSource(*input_);
    awaited_ = kind;
    assembler_.Reset();
    shortMessages_ = 0;
    lostMessages_ = 0;
    transport_->TakeLostMessages(); // from an earlier wait
    passedOver_.Clear();
    passedOverShown_ = passedOver_.Changes();
    held_.reset();

    wait_ =
        NewDialog(form_, "DumpWaitForm", QStringLiteral("Waiting for a dump from the patch bay"));
    auto* layout = new QVBoxLayout(wait_);
    const QString what =
        kind == DumpKind::OnePatch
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
                       static_cast<QWidget*>(ignoredLabel), static_cast<QWidget*>(ignoredList_),
                       static_cast<QWidget*>(shortLabel_), static_cast<QWidget*>(lostLabel_)})
        layout->addWidget(w);
    layout->addWidget(CancelOnly(wait_));
    connect(wait_, &QDialog::rejected, this, [this] { EndWait(); });

    waited_.start();
    waitTick_.start();
    ShowWaitCounts();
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
    if (!deciding_ && held_)
        Decide();
    ShowSoon();
}

void MidiSession::Take(const MidiMessage& message) {
    DumpVerdict verdict = JudgeDumpMessage(awaited_, message);
    switch (verdict.outcome) {
    case DumpVerdict::Outcome::Passed:
        ++shortMessages_;
        return;
    case DumpVerdict::Outcome::Ignored:
        PassOver(verdict.kind, verdict.reason);
        return;
    case DumpVerdict::Outcome::Accepted:
        break;
    }
    if (held_) {
        PassOver("Dump that came while another waited for your answer",
                 "A dump came while another waited for your answer about its checksum; only "
                 "the first to come meanwhile is kept, the others are dropped.");
        return;
    }
    held_ = std::move(verdict.image);
}

void MidiSession::Decide() {
    while (held_ && wait_) {
        const SysExImage image = std::move(*held_);
        held_.reset();
        if (!image.checksumMatches()) {
            deciding_ = true;
            const bool load = ConfirmChecksumMismatch(
                wait_, image, QStringLiteral("the dump from %1").arg(input_->Label()),
                QStringLiteral("dump"));
            deciding_ = false;
            if (!wait_)
                return; // cancelled meanwhile
            if (!load) {
                PassOver("Dump with a checksum that does not match",
                         "Dump with a checksum that does not match its contents; not loaded, "
                         "as you chose.");
                continue; // to the one that came meanwhile, if one did
            }
        }
        EndWait();
        form_->LoadSysExImage(image);
        return;
    }
}

void MidiSession::PassOver(const std::string& kind, const std::string& reason) {
    passedOver_.Add(kind, reason, waited_.elapsed() / 1000);
}

void MidiSession::ShowSoon() {
    if (!showTimer_.isActive())
        showTimer_.start(kShowEveryMs);
}

void MidiSession::ShowWaitCounts() {
    if (!wait_)
        return;
    waitedLabel_->setText(QStringLiteral("Waited %1 s.").arg(waited_.elapsed() / 1000));
    shortLabel_->setText(
        QStringLiteral("Short messages passed over (clock, active sensing, notes and the like): %1")
            .arg(shortMessages_));
    lostMessages_ += transport_->TakeLostMessages();
    if (lostMessages_ > 0) {
        lostLabel_->setText(QStringLiteral("Messages lost on the way in, because the editor's "
                                           "input was full: %1")
                                .arg(QString::fromStdString(GroupedNumber(lostMessages_))));
        lostLabel_->show();
    }
    if (passedOverShown_ == passedOver_.Changes())
        return;
    passedOverShown_ = passedOver_.Changes();
    // One row per kind of message: only rows whose text changed are set, and a row is added
    // only for a kind not seen before, so a flood costs one row's layout per showing.
    const std::vector<PassedOver::Line>& lines = passedOver_.Lines();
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

void MidiSession::EndWait() {
    waitTick_.stop();
    showTimer_.stop();
    disconnect(receiving_);
    held_.reset();
    transport_->CloseSource();
    if (wait_) {
        QDialog* dialog = wait_;
        wait_ = nullptr;
        dialog->disconnect(this);
        dialog->close();
    }
}
