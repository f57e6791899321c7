// Measures the editor's hand-painted patch-chain grids (toolkit/StringGrid) against eight
// QTableWidgets set up to look the same, so the choice can be checked again when either side
// changes: construction, first paint, memory, the repaint after a patch change, and building
// the accessibility tree of every cell.
//
// Usage: quelm-design-choices grid [--runs N] [--a11y]
// Each run starts one fresh process per variant, in alternating order, and the medians are
// printed with their ranges. The platform, display and scale factor come from the
// environment (QT_QPA_PLATFORM, DISPLAY, QT_SCALE_FACTOR).
//
// Accessibility is on only when the platform's bridge has an AT-SPI client to serve (on X,
// with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, a session bus and a client registered for
// events); --a11y waits up to 2 s for it before measuring. The walk over the accessibility
// tree is measured either way.

#include "toolkit/ClassicLook.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Typeface.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTableWidget>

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

// One patch change: the grids take the texts of `set` and the window repaints what changed.
// Returns its time in ms.
double TimePatchChange(Grids& g, int set) {
    QElapsedTimer timer;
    timer.start();
    SetTexts(g, set);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(); // deferred layouts of the item views
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return Ms(timer);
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
        change.push_back(TimePatchChange(g, 1 + i % 2));
        area.push_back(double(watch.area));
        events.push_back(watch.events);
    }
    Report("patch_change_ms", Median(change));
    const auto changeOneEntry = [&] {
        std::vector<double> times;
        SetTexts(g, 4);
        for (int i = 0; i < reps; ++i) {
            QCoreApplication::processEvents();
            times.push_back(TimePatchChange(g, 3 + i % 2));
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
            announced.push_back(TimePatchChange(g, 1 + i % 2));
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

// --- The runs --------------------------------------------------------------------------

using Figures = std::map<std::string, double>;

Figures RunChild(const QStringList& arguments) {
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

int Parent(int runs, bool a11y) {
    const std::vector<std::string> variants{"none", "hand", "table"};
    std::map<std::string, std::vector<Figures>> results;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::string> order = variants;
        if (run % 2)
            std::reverse(order.begin(), order.end());
        for (const std::string& v : order)
            results[v].push_back(RunChild({QStringLiteral("child-grid"), QString::fromStdString(v),
                                           a11y ? QStringLiteral("1") : QStringLiteral("0")}));
    }
    PrintTable(variants, results);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString what = arguments.value(1);
    if (what == QLatin1String("child-grid")) {
        QApplication application(argc, argv);
        const QString variant = arguments.value(2);
        const GridKind kind = variant == QLatin1String("hand")    ? GridKind::Hand
                              : variant == QLatin1String("table") ? GridKind::Table
                                                                  : GridKind::None;
        return GridChild(kind, arguments.value(3) == QLatin1String("1"), 50);
    }
    if (what != QLatin1String("grid")) {
        std::fprintf(stderr, "usage: %s grid [--runs N] [--a11y]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    const int at = int(arguments.indexOf(QStringLiteral("--runs")));
    const int runs = at > 0 ? arguments.value(at + 1).toInt() : 15;
    return Parent(std::max(1, runs), arguments.contains(QStringLiteral("--a11y")));
}
