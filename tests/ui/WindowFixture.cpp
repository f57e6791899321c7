/*
 * Runs the editor inside a test process and hands tests its main window, controls, messages and
 * pixels. StartEditor resets the shared patches, clipboard, message lists and MIDI transport, then
 * creates the windows. The lookups go through Form1, so they need StartEditor first. StopEditor
 * takes the windows and recorders away again. A missing control or an inactive window ends the
 * whole run through qFatal, while Choose reports a closed dialog or an unlisted port as false.
 */
#include "WindowFixture.h"

#include "app/Application.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/RadioGroup.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace Fixture {

QStringList& Errors() {
    static QStringList errors;
    return errors;
}

QStringList& Told() {
    static QStringList told;
    return told;
}

namespace {

// The transport the next session takes.
std::unique_ptr<FakeMidiTransport>& NextMidi() {
    // Owns the transport between InstallFakeMidi and the moment the maker in StartEditor moves it
    // out; null means none is waiting.
    static std::unique_ptr<FakeMidiTransport> next;
    return next;
}

} // namespace

// The pointer returned does not own the transport. Call this after StartEditor, which drops a
// waiting one; a second call before a session takes the first destroys it and leaves the earlier
// pointer dangling.
FakeMidiTransport* InstallFakeMidi() {
    NextMidi() = std::make_unique<FakeMidiTransport>();
    return NextMidi().get();
}

void StartEditor(bool keepSettings) {
    // What the editor keeps in its data folder (the history of patch sets) and its settings
    // go to folders of this test process, never to the user's.
    static QTemporaryDir dataFolder;
    // The folder is static, so a second StartEditor in the same process finds the files the first
    // one left; only the settings are emptied below.
    qputenv("XDG_DATA_HOME", dataFolder.path().toLocal8Bit());
    static QTemporaryDir settingsFolder;
    // The static initialiser runs once per process. It has to come before the first QSettings
    // object, since setPath does not affect objects that already exist.
    static const bool placed = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
        return true;
    }();
    Q_UNUSED(placed);
    if (!keepSettings)
        QSettings(QStringLiteral("quelm-editor"), QStringLiteral("quelm-editor")).clear();
    for (Patch& p : Patches) {
        p = Patch();
        // Block assignment keeps the spare bits of byte 13: clear them for a fresh start.
        p.procA.setByte(13, 0);
        p.procB.setByte(13, 0);
    }
    ClipboardPatch = Patch();
    // The lists are emptied and the recorders set before the windows exist, so messages raised
    // while they are created are kept too.
    Errors().clear();
    SetExceptionRecorder([](const QString& message) { Errors() << message; });
    Told().clear();
    MessageBox::SetToldRecorder([](const QString& message) { Told() << message; });
    NextMidi().reset();
    SetMidiTransportMaker([]() -> std::unique_ptr<MidiTransport> {
        // Moving the pointer out leaves it null, so one installed transport serves one request;
        // the next gets the fallback with no MIDI system.
        if (NextMidi())
            return std::move(NextMidi());
        auto none = std::make_unique<FakeMidiTransport>();
        none->system = false;
        return none;
    });
    CreateApplicationWindows();
    Form1->show();
    if (!QTest::qWaitForWindowActive(Form1))
        qFatal("main window did not become active");
}

// The windows go first, while the recorders still stand, so messages raised during teardown are
// recorded. The lists keep their contents until the next StartEditor.
void StopEditor() {
    DestroyApplicationWindows();
    SetExceptionRecorder({});
    MessageBox::SetToldRecorder({});
}

StringGrid* Grid(int number) {
    // Grid(3) looks up "PatchChain3"; a number without a grid ends the run in Control.
    return Control<StringGrid>(Form1, qPrintable(QStringLiteral("PatchChain%1").arg(number)));
}

QLineEdit* NameBox() {
    return Control<QLineEdit>(Form1, "SongName");
}

QLabel* PatchNumber() {
    return Control<QLabel>(Form1, "SongNumber");
}

QScrollBar* PatchScrollBar() {
    return Control<QScrollBar>(Form1, "ScrollBar1");
}

RadioGroup* PatchChangeGroup() {
    return Control<RadioGroup>(Form1, "RadioGroup1");
}

QPushButton* EditProcButtonA() {
    return Control<QPushButton>(Form1, "EditProcButtonA");
}

QPushButton* EditProcButtonB() {
    return Control<QPushButton>(Form1, "EditProcButtonB");
}

namespace {

std::vector<QLineEdit*> Boxes(const char* stem, int count) {
    std::vector<QLineEdit*> boxes;
    // Names count from 1 and the vector from 0: "SynthIn1" becomes element 0.
    for (int n = 1; n <= count; ++n)
        boxes.push_back(Control<QLineEdit>(
            Form1, qPrintable(QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(n))));
    return boxes;
}

} // namespace

std::vector<QLineEdit*> SynthInBoxes() {
    return Boxes("SynthIn", kSynthInputCount);
}

std::vector<QLineEdit*> ChanInBoxes() {
    return Boxes("ChanIn", kSynthInputCount);
}

std::vector<QLineEdit*> SynthOutBoxes() {
    return Boxes("SynthOut", kSynthOutputCount);
}

std::vector<QLineEdit*> ChanOutBoxes() {
    return Boxes("ChanOut", kSynthOutputCount);
}

QAction* Command(const char* name) {
    return Control<QAction>(Form1, name);
}

void TypeIntoCell(StringGrid* grid, int column, int row, const QString& text) {
    grid->editCell(column, row);
    QWidget* editor = QApplication::focusWidget();
    // Keys go to whatever holds the focus, so this makes sure it is the grid's own editor. No
    // Enter is sent afterwards: the text stays in the open editor, not yet confirmed by a key.
    if (!editor || editor != grid->openEditor())
        qFatal("the cell editor did not open");
    QTest::keyClicks(editor, text);
}

void PressKey(int key) {
    // windowHandle() is null until the window has a native window, so the form must have been
    // shown.
    QTest::keyClick(Form1->windowHandle(), static_cast<Qt::Key>(key));
}

void ActivateMainWindow() {
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1))
        qFatal("main window did not become active again");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // On failure the check macros by default return from this function only; the caller carries on
    // with the test marked as failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

void Connect(Patch& patch, int input, int output) {
    // Both indexes count from 0 and are not range-checked here.
    patch.connections.emplace_back(Form1->inputButtons()[static_cast<size_t>(input)], input,
                                   Form1->outputButtons()[static_cast<size_t>(output)], output);
}

QImage OnScreen(QWidget* widget) {
    QCoreApplication::sendPostedEvents(); // paints already asked for reach the store
    QCoreApplication::processEvents();
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    const qreal ratio = window->devicePixelRatio();
    if (ratio != 1) {
        // The offscreen platform's screen grab crops a scaled window's store to its size in
        // logical pixels; the store's own image is read instead.
        QPaintDevice* store =
            window->backingStore() ? window->backingStore()->paintDevice() : nullptr;
        // The cast below is valid only for a QImage, hence the check of the device type.
        if (!store || store->devType() != QInternal::Image)
            qFatal("the window's backing store could not be read");
        // The store is measured in device pixels. At ratio 1.5 a widget at (10, 20) sized 100 x 30
        // is read from (15, 30) sized 150 x 45.
        const QRect part(QPointF(at * ratio).toPoint(),
                         QSizeF(QSizeF(widget->size()) * ratio).toSize());
        return static_cast<QImage*>(store)->copy(part).convertToFormat(QImage::Format_RGB32);
    }
    // On the offscreen platform a screen grab reads the window's backing store.
    const QPixmap shown = window->screen()->grabWindow(window->winId(), at.x(), at.y(),
                                                       widget->width(), widget->height());
    if (shown.isNull())
        qFatal("the window's backing store could not be read");
    return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage FreshRender(QWidget* widget) {
    // grab() paints into a pixmap of its own, so it leaves the backing store that OnScreen reads
    // as it was.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool Choose(const char* list, const QString& label) {
    QDialog* ports = Shown("MidiPortsForm");
    if (!ports)
        return false;
    auto* items = Control<QListWidget>(ports, list);
    const QList<QListWidgetItem*> found = items->findItems(label, Qt::MatchExactly);
    // Of several items with the same label the first is taken. An unknown list name does not come
    // back as false: Control ends the run.
    if (found.isEmpty())
        return false;
    items->setCurrentItem(found[0]);
    QTest::mouseClick(Control<QPushButton>(ports, "OKButton"), Qt::LeftButton);
    // The click is delivered before mouseClick returns, so a dialog still visible here did not
    // accept the choice.
    return !Shown("MidiPortsForm");
}

} // namespace Fixture
