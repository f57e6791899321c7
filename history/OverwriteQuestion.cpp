/*
 * Asks before a dump of all patches is sent, after working out what the send would change. The
 * history gives the newest such dump received from the source port, its bytes are parsed again,
 * and both dumps are laid out as patch sets and compared. Every lookup or parse of the held dump
 * that yields nothing ends in true without a question, so a lost history never blocks a send.
 */
#include "history/OverwriteQuestion.h"

#include "app/MainForm.h"
#include "files/PatchComparison.h"
#include "history/PatchHistory.h"
#include "toolkit/MessageBox.h"

#include <QDateTime>

namespace {

// "14 Dec 21:04", with the year when it is not this one.
QString HeldOn(qint64 msecsSinceEpoch) {
    // Local time, like the current date below, so the year appears or vanishes at local midnight.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
    return when.toString(when.date().year() == QDate::currentDate().year()
                             ? QStringLiteral("d MMM HH:mm")
                             : QStringLiteral("d MMM yyyy HH:mm"));
}

} // namespace

bool AgreeToOverwrite(TForm1* form, const Bytes& image, const QString& source,
                      const QString& destination) {
    PatchHistory* history = PatchHistory::Instance();
    // Waits for the history's thread, so a dump recorded just before this call is found. An empty
    // source would match dumps from any port.
    const std::optional<HistoryEntry> held = history->NewestAllPatches(Passage::Received, source);
    if (!held)
        return true;
    // The entry can be gone by now: another editor sharing the database may have removed it since
    // the lookup.
    const std::optional<QByteArray> heldBytes = history->BytesOf(held->id);
    if (!heldBytes)
        return true;
    SysExImage heldImage;
    try {
        heldImage = ReadSysExImage(Bytes(heldBytes->begin(), heldBytes->end()), "entry");
    } catch (const SysExError&) {
        return true; // nothing to compare with; the send itself is not in question
    }
    PatchSet before;
    PatchSet after;
    // Both images go into fresh sets with the same arguments, so the differences counted come from
    // the dumps alone.
    ApplySysExImage(heldImage, before, 0, form->inputButtons(), form->outputButtons());
    ApplySysExImage(ReadSysExImage(image), after, 0, form->inputButtons(), form->outputButtons());
    const int changed = DifferingPatchCount(CompareSets(before, after));
    const QString heldOn = HeldOn(held->when);
    const QString change =
        changed == 0 ? QStringLiteral("This changes none of the %1 patches the patch bay held on "
                                      "%2: they are the same.")
                           .arg(kPatchCount)
                           .arg(heldOn)
                     : QStringLiteral("This changes %1 of the %2 patches the patch bay held on %3.")
                           .arg(changed)
                           .arg(kPatchCount)
                           .arg(heldOn);
    const QMessageBox::StandardButton answer = MessageBox::Ask(
        form, QStringLiteral("Send All Patches"),
        QStringLiteral("%1\n\nThat is the newest dump the history holds from %2. Send all %3 "
                       "patches to %4?")
            .arg(change, source)
            .arg(kPatchCount)
            .arg(destination),
        QMessageBox::Yes | QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Yes,
        {{QMessageBox::Yes, QStringLiteral("&Send")},
         {QMessageBox::Open, QStringLiteral("&Compare...")}});
    if (answer == QMessageBox::Open)
        form->CompareWithImage(heldImage, QStringLiteral("the patch bay on %1").arg(heldOn));
    // Compare and Cancel both give false.
    return answer == QMessageBox::Yes;
}
