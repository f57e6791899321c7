#include "app/FileDrop.h"

#include "app/MainForm.h"
#include "toolkit/FileName.h"
#include "toolkit/HandlerGuard.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Watches the window and its edit boxes for drags of a file the editor opens.
class FileDropFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (DroppedFile(drag->mimeData()).isEmpty())
                break;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = DroppedFile(drop->mimeData());
            if (path.isEmpty())
                break;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The drag's source waits for the drop to end; a question must not hold it up.
            OpenFileWhenIdle(path);
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

bool IsEditorFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("syx"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0;
}

} // namespace

void OpenFileWhenIdle(const QString& path) {
    QPointer<TForm1> window = Form1;
    QTimer::singleShot(0, window, [window, path] {
        if (window)
            Guarded([&] { window->OpenFile(path); });
    });
}

QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = FileName::FromLocalUrl(urls.front());
    return IsEditorFile(path) ? path : QString();
}

void AcceptFileDrops(TForm1* window) {
    auto* filter = new FileDropFilter(window);
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    // Edit boxes take drops of text themselves; a file dropped on one opens instead.
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        box->installEventFilter(filter);
}
