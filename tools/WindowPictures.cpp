// Development tool: renders the editor's windows to PNG files (offscreen), with a sample
// patch loaded, so their look can be checked and shown in the README.
//   window-pictures OUTPUT_FOLDER

#include "app/Application.h"
#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "processor/ProcFormCode.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

void SamplePatch() {
    Patch& p = Patches[0];
    p.patchName = "PIANO SPLIT";
    const int routes[][2] = {{0, 0}, {0, 8}, {1, 1}, {6, 2}, {7, 4}, {8, 6}, {2, 9}};
    for (const auto& r : routes)
        p.connections.emplace_back(Form1->inputButtons()[static_cast<size_t>(r[0])], r[0],
                                   Form1->outputButtons()[static_cast<size_t>(r[1])], r[1]);
    const std::pair<int, const char*> chain[] = {{0, "12"}, {0, "14"}, {2, "3"}, {5, "40"}};
    for (size_t i = 0; i < 4; ++i) {
        p.chainPatch[i] = chain[i].second;
        p.chainChan[i] = std::to_string(i + 1);
        p.chainOutput[i] = chain[i].first;
    }
    ProcessorBlock& b = p.procA;
    b.setProcessingChannel(3);
    b.setShiftOn(1);
    b.setShiftReassign(1);
    b.setShiftFrom(2);
    b.setShiftTo(9);
    b.setDelayRepeats(3);
    b.setDelayNoteTempo(1);
    b.setByte(11, 120);
    b.setByte(12, 0x05);
    b.setAltEchoOn(1);
    b.setAltEchoChannel(4);
    b.setVelocityOffset(-16);
    b.setFilter(ProcessorBlock::Aftertouch, 1);
    b.setFilter(ProcessorBlock::SysEx, 1);
    b.setCrossoverOn(1);
    b.setCrossoverThreshold(100);
    b.setCrossoverChannel(5);
    b.setCompanderOn(1);
    b.setCompanderRatio(3);
    b.setCompanderLevel(60);
    b.setTranspose(-12);
    b.setSplitNote(48, 0);
    b.setSplitNote(60, 1);
    b.setSplitNote(72, 2);
    for (int i = 0; i < 4; ++i)
        b.setSplitChannel(i * 3, i);
    const auto type = [](const char* box, const QString& text) {
        Form1->findChild<QLineEdit*>(QString::fromLatin1(box))->setText(text);
    };
    type("SynthIn1", QStringLiteral("Keyboard"));
    type("ChanIn1", QStringLiteral("1"));
    type("SynthIn2", QStringLiteral("Drum Pad"));
    type("ChanIn2", QStringLiteral("2"));
    type("SynthOut1", QStringLiteral("Bass"));
    type("ChanOut1", QStringLiteral("2"));
    type("SynthOut3", QStringLiteral("Drum Box"));
    type("ChanOut3", QStringLiteral("10"));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    CreateApplicationWindows();
    Form1->show();
    Form1->grab().save(out.filePath(QStringLiteral("main-window-empty.png")));
    SamplePatch();
    Form1->ShowCurrentPatch();
    Form1->clientArea()->repaint();
    Form1->grab().save(out.filePath(QStringLiteral("main-window.png")));
    Form1->findChild<QPushButton*>(QStringLiteral("EditProcButtonA"))->click();
    ProcForm->grab().save(out.filePath(QStringLiteral("processor-editor.png")));
    ProcForm->LoadBlock(ProcessorBlock());
    ProcForm->grab().save(out.filePath(QStringLiteral("processor-editor-empty.png")));
    AboutBox->ShowAbout();
    AboutBox->grab().save(out.filePath(QStringLiteral("about.png")));
    SorryForm->ShowNotice();
    SorryForm->grab().save(out.filePath(QStringLiteral("notice.png")));
    DestroyApplicationWindows();
    return 0;
}
