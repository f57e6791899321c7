// Measures the two hand-made parts of the editor against what Qt offers for the same job, so
// the choice can be checked again when either side changes:
//
//   grid      the eight patch-chain grids (toolkit/StringGrid) against eight QTableWidgets set
//             up to look the same: construction, first paint, memory, the repaint after a
//             patch change, and building the accessibility tree of every cell;
//   pictures  the packed pictures (app/Artwork) against the same PNG files, with their @2x
//             variants, read from a resource by Qt's image reader: load time, image plugins
//             mapped, memory, and whether the pixels on screen are the same.
//
// Usage: quelm-design-choices grid [--runs N] [--a11y]
//        quelm-design-choices pictures [--runs N] [--after-menu-bar]
// Each run starts one fresh process per variant, in alternating order, and the medians are
// printed with their ranges. The platform, display and scale factor come from the
// environment (QT_QPA_PLATFORM, DISPLAY, QT_SCALE_FACTOR).
//
// Accessibility is on only when the platform's bridge has an AT-SPI client to serve (on X,
// with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, a session bus and a client registered for
// events); --a11y waits up to 2 s for it before measuring. The walk over the accessibility
// tree is measured either way. --after-menu-bar builds a menu bar first, as the main window
// does, which already loads the image plugins. The offscreen platform grabs windows at one
// pixel per pixel, so the check of the @2x pixels on screen needs X.

#include "app/Artwork.h"
#include "toolkit/ClassicLook.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Typeface.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Resident and peak resident memory in kB.
std::pair<double, double> Memory() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    double rss = 0, hwm = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "VmRSS:")
            rss = parts[1].toDouble();
        if (parts.size() >= 2 && parts[0] == "VmHWM:")
            hwm = parts[1].toDouble();
    }
    return {rss, hwm};
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const char* key, double value) {
    std::printf("%s=%.4f\n", key, value);
}

// Counts the paint events of every widget and the area they painted.
class PaintWatch : public QObject {
  public:
    std::set<QObject*> painted;
    int events = 0;
    qint64 area = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted.insert(watched);
            ++events;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// --- The grids -------------------------------------------------------------------------

enum class GridKind { None, Hand, Table };

struct Grids {
    QWidget* window = nullptr;
    std::vector<StringGrid*> hand;
    std::vector<QTableWidget*> tables;
    std::vector<QWidget*> painted; // what paints the cells
};

// Set 0 is shown at start-up; sets 1 and 2 change every cell. Sets 3 and 4 are patches as
// the device keeps them: one entry per output, in the first row.
QString CellText(int set, int grid, int column, int row) {
    if (set >= 3)
        return row > 0       ? QString()
               : column == 0 ? QString::number(set * 10 + grid)
                             : QString::number(set + grid);
    return column == 0 ? QString::number((set * 37 + grid * 11 + row * 3) % 128)
                       : QString::number((set + grid + row) % 16 + 1);
}

void SetTexts(Grids& g, int set) {
    for (size_t n = 0; n < g.hand.size(); ++n) {
        StringGrid* grid = g.hand[n];
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 2; ++column)
                grid->setCell(column, row, CellText(set, int(n), column, row));
        grid->showFromTop();
    }
    for (size_t n = 0; n < g.tables.size(); ++n) {
        QTableWidget* table = g.tables[n];
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 2; ++column)
                table->item(row, column)->setText(CellText(set, int(n), column, row));
        table->scrollToTop();
    }
}

// The window the editor has, with its eight grids where the main window places them.
Grids MakeGrids(GridKind kind) {
    Grids g;
    g.window = new QWidget;
    g.window->setFixedSize(733, 500);
    const QFont font = Typeface(QStringLiteral("Courier New"), 11);
    for (int n = 1; n <= 8 && kind != GridKind::None; ++n) {
        const QRect box(104 + 64 * (n - 1), 392, 64, 81);
        if (kind == GridKind::Hand) {
            auto* grid = new StringGrid(2, 8, g.window);
            grid->setGeometry(box);
            grid->setFont(font);
            grid->setColumnWidth(0, 28);
            grid->setColumnWidth(1, 24);
            grid->setRowHeight(16);
            grid->setColumnNames({QStringLiteral("Patch"), QStringLiteral("Channel")});
            grid->setAccessibleName(QStringLiteral("Patch chain, output %1").arg(n));
            g.hand.push_back(grid);
            g.painted.push_back(grid);
        } else {
            auto* table = new QTableWidget(8, 2, g.window);
            table->setGeometry(box);
            table->setFont(font);
            table->horizontalHeader()->hide();
            table->verticalHeader()->hide();
            table->horizontalHeader()->setMinimumSectionSize(0);
            table->verticalHeader()->setMinimumSectionSize(0);
            table->verticalHeader()->setDefaultSectionSize(16);
            table->setColumnWidth(0, 28);
            table->setColumnWidth(1, 24);
            table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            table->setSelectionMode(QAbstractItemView::SingleSelection);
            table->setEditTriggers(QAbstractItemView::AllEditTriggers);
            table->setAccessibleName(QStringLiteral("Patch chain, output %1").arg(n));
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 2; ++column)
                    table->setItem(row, column, new QTableWidgetItem);
            g.tables.push_back(table);
            g.painted.push_back(table->viewport());
        }
    }
    SetTexts(g, 0);
    return g;
}

// Shows the window and returns once every grid has painted.
void ShowAndWaitForPaint(Grids& g, PaintWatch& watch) {
    qApp->installEventFilter(&watch); // every widget's paint events
    g.window->show();
    QElapsedTimer timeout;
    timeout.start();
    while (timeout.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        bool all = watch.painted.count(g.window) > 0;
        for (QWidget* w : g.painted)
            all = all && watch.painted.count(w) > 0;
        if (all)
            return;
    }
    std::fprintf(stderr, "the window did not paint\n");
}

// What a screen reader's first walk asks of every grid: the table, and each cell's name,
// place, state and position in the table.
int WalkAccessibleTree(const Grids& g, int* childTotal) {
    int answers = 0;
    *childTotal = 0;
    std::vector<QWidget*> grids(g.hand.begin(), g.hand.end());
    grids.insert(grids.end(), g.tables.begin(), g.tables.end());
    for (QWidget* grid : grids) {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QAccessibleTableInterface* tableInterface = table->tableInterface();
        answers += tableInterface ? tableInterface->rowCount() * tableInterface->columnCount() : 0;
        const int children = table->childCount();
        *childTotal += children;
        for (int i = 0; i < children; ++i) {
            QAccessibleInterface* child = table->child(i);
            if (!child)
                continue;
            answers += int(child->text(QAccessible::Name).size()) + child->rect().width() +
                       int(child->state().focused) + int(child->role());
            if (QAccessibleTableCellInterface* cell = child->tableCellInterface())
                answers += cell->rowIndex() + cell->columnIndex();
        }
    }
    return answers;
}

int GridChild(GridKind kind, bool a11y, int reps) {
    InstallTypefaceSubstitutes();
    QApplication::setFont(Typeface(QStringLiteral("MS Sans Serif"), 13));
    QApplication::setPalette(ClassicLook::Palette());
    // A platform bridge (AT-SPI) switches accessibility on once it has reached its bus.
    QElapsedTimer wait;
    wait.start();
    while (a11y && !QAccessible::isActive() && wait.elapsed() < 2000)
        QCoreApplication::processEvents();
    Report("a11y_active", QAccessible::isActive());

    const auto [rss0, hwm0] = Memory();
    QElapsedTimer timer;
    timer.start();
    Grids g = MakeGrids(kind);
    Report("construct_ms", Ms(timer));
    PaintWatch watch;
    timer.restart();
    ShowAndWaitForPaint(g, watch);
    Report("first_paint_ms", Ms(timer));
    const auto [rss1, hwm1] = Memory();
    Report("rss_delta_kb", rss1 - rss0);
    Report("rss_kb", rss1);
    Q_UNUSED(hwm0);
    Q_UNUSED(hwm1);

    // Patch changes: every cell gets a new text, and the window repaints what changed.
    std::vector<double> change;
    std::vector<double> area;
    std::vector<double> events;
    for (int i = 0; i < reps; ++i) {
        QCoreApplication::processEvents();
        watch.area = 0;
        watch.events = 0;
        timer.restart();
        SetTexts(g, 1 + i % 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(); // deferred layouts of the item views
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        change.push_back(Ms(timer));
        area.push_back(double(watch.area));
        events.push_back(watch.events);
    }
    Report("patch_change_ms", Median(change));
    const auto changeOneEntry = [&] {
        std::vector<double> times;
        SetTexts(g, 4);
        for (int i = 0; i < reps; ++i) {
            QCoreApplication::processEvents();
            timer.restart();
            SetTexts(g, 3 + i % 2);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            times.push_back(Ms(timer));
        }
        return Median(times);
    };
    Report("patch_change_one_entry_ms", changeOneEntry());
    Report("patch_change_painted_px", Median(area));
    Report("patch_change_paint_events", Median(events));

    // A full repaint of the window, for scale.
    std::vector<double> full;
    for (int i = 0; i < reps; ++i) {
        watch.events = 0;
        timer.restart();
        g.window->repaint();
        full.push_back(Ms(timer));
    }
    Report("full_repaint_ms", Median(full));
    Report("full_repaint_paint_events", watch.events);

    if (kind != GridKind::None) {
        int children = 0;
        timer.restart();
        const int answers = WalkAccessibleTree(g, &children);
        Report("a11y_first_walk_ms", Ms(timer));
        std::vector<double> walks;
        for (int i = 0; i < reps; ++i) {
            timer.restart();
            WalkAccessibleTree(g, &children);
            walks.push_back(Ms(timer));
        }
        Report("a11y_walk_ms", Median(walks));
        Report("a11y_children_per_grid", children / 8.0);
        QWidget* firstGrid =
            g.hand.empty() ? static_cast<QWidget*>(g.tables.front()) : g.hand.front();
        QAccessibleInterface* first = QAccessible::queryAccessibleInterface(firstGrid);
        if (QAccessibleTableInterface* table = first->tableInterface()) {
            Report("a11y_table_rows", table->rowCount());
            Report("a11y_table_columns", table->columnCount());
        }
        Report("a11y_answers", answers);
        Report("rss_after_a11y_kb", Memory().first);
        // Now that the cells' interfaces exist, a patch change also tells them (and, with
        // accessibility on, the screen reader) about the new texts.
        std::vector<double> announced;
        for (int i = 0; i < reps; ++i) {
            QCoreApplication::processEvents();
            timer.restart();
            SetTexts(g, 1 + i % 2);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            announced.push_back(Ms(timer));
        }
        Report("patch_change_a11y_ms", Median(announced));
    }

    // Later windows: build and paint again in the warm process.
    std::vector<double> construct;
    std::vector<double> paint;
    for (int i = 0; i < std::min(reps, 20); ++i) {
        timer.restart();
        Grids again = MakeGrids(kind);
        construct.push_back(Ms(timer));
        PaintWatch againWatch;
        timer.restart();
        ShowAndWaitForPaint(again, againWatch);
        paint.push_back(Ms(timer));
        delete again.window;
    }
    Report("warm_construct_ms", Median(construct));
    Report("warm_first_paint_ms", Median(paint));
    Report("hwm_kb", Memory().second);
    delete g.window;
    return 0;
}

// --- The pictures ----------------------------------------------------------------------

enum class PictureKind { Packed, Png, PngFormat };

struct Pictures {
    QPixmap square, banner, frontPanel;
    QIcon icon;
};

QPixmap ReadPng(const QString& name, bool namedFormat) {
    const bool twice = qApp->devicePixelRatio() > 1;
    const QString path = QStringLiteral(":/png/%1%2.png").arg(name, twice ? "@2x" : "");
    if (!namedFormat)
        return QPixmap(path); // the reader sets the ratio from the @2x in the name
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    return QPixmap::fromImage(std::move(image));
}

QStringList MappedImagePlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/")) {
            const QString name = QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1));
            if (!plugins.contains(name))
                plugins << name;
        }
    return plugins;
}

// Reports the time of each part and returns the sum in *total.
Pictures LoadPictures(PictureKind kind, double* total) {
    Pictures p;
    QElapsedTimer timer;
    timer.start();
    const bool named = kind == PictureKind::PngFormat;
    if (kind == PictureKind::Packed) {
        p.square = Artwork::SquarePicture();
        p.banner = Artwork::Banner();
        p.frontPanel = Artwork::FrontPanel();
    } else {
        p.square = ReadPng(QStringLiteral("square"), named);
        p.banner = ReadPng(QStringLiteral("banner"), named);
        p.frontPanel = ReadPng(QStringLiteral("front-panel"), named);
    }
    *total = Ms(timer);
    Report("window_pictures_ms", *total);
    Report("image_plugins_after_window_pictures", double(MappedImagePlugins().size()));
    timer.restart();
    if (kind == PictureKind::Packed) {
        p.icon = Artwork::ProgramIcon();
    } else {
        std::vector<int> sizes{16, 32, 48, 64, 128};
        if (qApp->devicePixelRatio() > 1)
            sizes.push_back(256);
        for (int size : sizes) {
            const QString path = QStringLiteral(":/png/icon-%1.png").arg(size);
            if (named) {
                QImageReader reader(path, "png");
                reader.setAutoDetectImageFormat(false);
                p.icon.addPixmap(QPixmap::fromImage(reader.read()));
            } else {
                p.icon.addFile(path);
            }
        }
    }
    const double iconMs = Ms(timer);
    *total += iconMs;
    Report("icon_ms", iconMs);
    // The window system takes every size of the window icon when the window is shown (at the
    // screen's ratio, so at ratio 2 each size is drawn from the next larger picture).
    timer.restart();
    for (const QSize& size : p.icon.availableSizes())
        p.icon.pixmap(size);
    const double sizesMs = Ms(timer);
    *total += sizesMs;
    Report("icon_sizes_ms", sizesMs);
    return p;
}

int PictureChild(PictureKind kind, const QString& screenFile, bool afterMenuBar) {
    // The editor's main window builds its menu bar before its pictures; under the Fusion
    // style the menu bar's extension icon already makes Qt probe the image plugins.
    QMainWindow menuWindow;
    if (afterMenuBar)
        menuWindow.menuBar();
    const auto [rss0, hwm0] = Memory();
    Q_UNUSED(hwm0);
    double total = 0;
    const Pictures p = LoadPictures(kind, &total);
    Report("load_ms", total);
    const auto [rss1, hwm1] = Memory();
    Q_UNUSED(hwm1);
    Report("rss_delta_kb", rss1 - rss0);
    const QStringList plugins = MappedImagePlugins();
    Report("image_plugins_mapped", double(plugins.size()));
    std::printf("plugins=%s\n", qPrintable(plugins.join(QLatin1Char(','))));
    Report("banner_ratio", p.banner.devicePixelRatio());
    Report("banner_pixels_wide", p.banner.width());

    // On screen as the main window places them.
    QWidget window;
    window.setFixedSize(733, 140);
    const std::pair<QPixmap, QRect> places[] = {{p.square, {8, 8, 121, 121}},
                                                {p.banner, {136, 8, 417, 81}},
                                                {p.frontPanel, {136, 89, 417, 41}}};
    for (const auto& [pixmap, box] : places) {
        auto* label = new QLabel(&window);
        label->setGeometry(box);
        label->setScaledContents(true);
        label->setPixmap(pixmap);
    }
    window.setWindowIcon(p.icon);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not exposed\n");
    QTest::qWait(200);
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    screen.save(screenFile, "PNG");
    Report("screen_pixels_wide", screen.width());
    return 0;
}

// --- The runs --------------------------------------------------------------------------

using Figures = std::map<std::string, double>;

Figures RunChild(const QStringList& arguments, QString* extra) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(60000);
    Figures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const int eq = int(line.indexOf('='));
        if (eq <= 0)
            continue;
        bool ok = false;
        const double value = line.mid(eq + 1).toDouble(&ok);
        if (ok)
            figures[line.left(eq).toStdString()] = value;
        else if (extra)
            *extra = QString::fromLocal8Bit(line.mid(eq + 1));
    }
    if (child.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(arguments.join(' ')));
    return figures;
}

void PrintTable(const std::vector<std::string>& variants,
                const std::map<std::string, std::vector<Figures>>& runs) {
    std::set<std::string> keys;
    for (const auto& [variant, list] : runs)
        for (const Figures& f : list)
            for (const auto& [key, value] : f)
                keys.insert(key);
    std::printf("%-28s", "median (min-max)");
    for (const std::string& v : variants)
        std::printf(" %26s", v.c_str());
    std::printf("\n");
    for (const std::string& key : keys) {
        std::printf("%-28s", key.c_str());
        for (const std::string& v : variants) {
            std::vector<double> values;
            for (const Figures& f : runs.at(v))
                if (f.count(key))
                    values.push_back(f.at(key));
            if (values.empty()) {
                std::printf(" %26s", "-");
                continue;
            }
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.3f (%.3f-%.3f)", Median(values), *lo, *hi);
            std::printf(" %26s", cell);
        }
        std::printf("\n");
    }
}

// flag: --a11y for the grids, --after-menu-bar for the pictures.
int Parent(const QString& what, int runs, bool flag) {
    const std::vector<std::string> variants =
        what == QLatin1String("grid") ? std::vector<std::string>{"none", "hand", "table"}
                                      : std::vector<std::string>{"packed", "png", "png-format"};
    std::map<std::string, std::vector<Figures>> results;
    QTemporaryDir scratch;
    std::map<std::string, QString> screens;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::string> order = variants;
        if (run % 2)
            std::reverse(order.begin(), order.end());
        for (const std::string& v : order) {
            QStringList arguments{QStringLiteral("child-") + what, QString::fromStdString(v)};
            if (what == QLatin1String("grid")) {
                arguments << (flag ? QStringLiteral("1") : QStringLiteral("0"));
            } else {
                screens[v] = scratch.filePath(QString::fromStdString(v) + QStringLiteral(".png"));
                arguments << screens[v] << (flag ? QStringLiteral("1") : QStringLiteral("0"));
            }
            QString plugins;
            results[v].push_back(RunChild(arguments, &plugins));
            if (run == 0 && !plugins.isNull())
                std::printf("%s: image plugins mapped: %s\n", v.c_str(),
                            plugins.isEmpty() ? "none" : qPrintable(plugins));
        }
    }
    PrintTable(variants, results);
    if (what == QLatin1String("pictures")) {
        const QImage packed(screens["packed"]);
        for (const char* v : {"png", "png-format"}) {
            const QImage other(screens[v]);
            std::printf("screen %s == packed: %s (%dx%d)\n", v,
                        packed.convertToFormat(QImage::Format_RGB32) ==
                                other.convertToFormat(QImage::Format_RGB32)
                            ? "identical"
                            : "DIFFERENT",
                        other.width(), other.height());
        }
        // Drawn from the pixels made for the screen's ratio: the banner on screen against
        // the PNG for that ratio.
        const int ratio = packed.width() / 733;
        const QImage banner(ratio > 1 ? QStringLiteral(":/png/banner@2x.png")
                                      : QStringLiteral(":/png/banner.png"));
        const QImage shown = packed.copy(136 * ratio, 8 * ratio, 417 * ratio, 81 * ratio);
        std::printf("banner on screen == banner%s.png: %s\n", ratio > 1 ? "@2x" : "",
                    shown.convertToFormat(QImage::Format_RGB32) ==
                            banner.convertToFormat(QImage::Format_RGB32)
                        ? "identical"
                        : "DIFFERENT");
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString what = arguments.value(1);
    if (what.startsWith(QLatin1String("child-"))) {
        QApplication application(argc, argv);
        const QString variant = arguments.value(2);
        if (what == QLatin1String("child-grid")) {
            const GridKind kind = variant == QLatin1String("hand")    ? GridKind::Hand
                                  : variant == QLatin1String("table") ? GridKind::Table
                                                                      : GridKind::None;
            return GridChild(kind, arguments.value(3) == QLatin1String("1"), 50);
        }
        const PictureKind kind = variant == QLatin1String("png")          ? PictureKind::Png
                                 : variant == QLatin1String("png-format") ? PictureKind::PngFormat
                                                                          : PictureKind::Packed;
        return PictureChild(kind, arguments.value(3), arguments.value(4) == QLatin1String("1"));
    }
    if (what != QLatin1String("grid") && what != QLatin1String("pictures")) {
        std::fprintf(
            stderr, "usage: %s grid [--runs N] [--a11y] | pictures [--runs N] [--after-menu-bar]\n",
            argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    const int at = int(arguments.indexOf(QStringLiteral("--runs")));
    const int runs = at > 0 ? arguments.value(at + 1).toInt() : 15;
    const bool flag = what == QLatin1String("grid")
                          ? arguments.contains(QStringLiteral("--a11y"))
                          : arguments.contains(QStringLiteral("--after-menu-bar"));
    return Parent(what, std::max(1, runs), flag);
}
