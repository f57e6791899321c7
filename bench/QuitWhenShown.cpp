// Loaded into a Qt program with LD_PRELOAD, makes it quit by itself as soon as its first
// window has been painted, once the events waiting then are handled (a file opened at
// start-up, say): the program's whole run from start to exit is then one process that a
// timer outside (time -v, a benchmark harness) can measure, with its start-up, its first
// paint and its ordinary way out. It needs nothing of the program but Qt.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class QuitWhenPainted : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!quitting_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            quitting_ = true;
            // After what is queued now, as a user's quit would come.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }

  private:
    bool quitting_ = false;
};

void InstallQuitWhenPainted() {
    auto* filter = new QuitWhenPainted;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallQuitWhenPainted)
