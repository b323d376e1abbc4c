/*
 * Converts a printer's page layout to and from a one-line setup string, runs the page setup and
 * print dialogs through function objects that can be replaced, and prints a QTextDocument page by
 * page. pageSetup and print each start from a new high-resolution printer and apply the window's
 * stored string when it has one. print works out the layout size with pageSize before its dialog
 * opens, then passes the text, printer and size to printText, which paginates a copy of the
 * document.
 */
#include "viewers/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

namespace ViewPrinting
{

namespace
{
// A modal dialog that may lose its parent window while it runs: held by a guard, not on the stack.
template <typename Dialog> bool confirmed(QPrinter &printer, QWidget *parent)
{
    // If the parent's deletion takes the dialog with it during exec, the QPointer becomes null.
    // The delete below then deletes nothing, rather than a dialog that is already gone.
    QPointer<Dialog> dialog = new Dialog(&printer, parent);
    const bool ok = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return ok;
}
} // namespace

std::function<bool(QPrinter &printer, QWidget *parent)> pageSetupDialog = confirmed<QPageSetupDialog>;
std::function<bool(QPrinter &printer, QWidget *parent)> printDialog = confirmed<QPrintDialog>;

// "page=<size id> <width> <height>;orientation=<0|1>;margins=<left> <top> <right> <bottom>", all in
// points, so a custom paper size survives as well as a named one.
QString setupString(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return QStringLiteral("page=%1 %2 %3;orientation=%4;margins=%5 %6 %7 %8")
        .arg(int(layout.pageSize().id()))
        .arg(paper.width())
        .arg(paper.height())
        .arg(int(layout.orientation()))
        .arg(margins.left())
        .arg(margins.top())
        .arg(margins.right())
        .arg(margins.bottom());
}

namespace
{
// The numbers after "key=" in one field of a setup string; empty when the field is malformed.
QList<double> numbers(const QString &field, const QString &key, qsizetype count)
{
    // The field must start with exactly the key and "=". Every part separated by blanks must parse
    // as a number, and the count must match: "margins=1 2 3" with count 4 gives an empty list, and
    // so does "page=9 x 3".
    if (!field.startsWith(key + '='))
        return {};
    QList<double> values;
    for (const QString &part : field.mid(key.size() + 1).split(' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        values.append(part.toDouble(&ok));
        if (!ok)
            return {};
    }
    return values.size() == count ? values : QList<double>{};
}
} // namespace

bool applySetup(QPrinter &printer, const QString &setup)
{
    // There must be exactly three fields, in the order page, orientation, margins. Any other count
    // or order fails, and the printer is not touched.
    const QStringList fields = setup.split(';');
    if (fields.size() != 3)
        return false;
    const QList<double> page = numbers(fields[0], QStringLiteral("page"), 3);
    const QList<double> orientation = numbers(fields[1], QStringLiteral("orientation"), 1);
    const QList<double> margins = numbers(fields[2], QStringLiteral("margins"), 4);
    // The page id must lie within QPageSize's enumeration, and both paper dimensions must be
    // positive. The int cast below truncates a fractional id. An orientation of 1 means landscape;
    // any other number means portrait.
    if (page.isEmpty() || orientation.isEmpty() || margins.isEmpty() || page[0] < 0 ||
        page[0] > double(int(QPageSize::LastPageSize)) || page[1] <= 0 || page[2] <= 0)
        return false;
    const auto id = QPageSize::PageSizeId(int(page[0]));
    const QPageSize size =
        id == QPageSize::Custom ? QPageSize(QSizeF(page[1], page[2]), QPageSize::Point) : QPageSize(id);
    const QPageLayout layout(size, orientation[0] == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(margins[0], margins[1], margins[2], margins[3]), QPageLayout::Point);
    // An invalid layout never reaches the printer, so false comes back with the printer unchanged.
    return layout.isValid() && printer.setPageLayout(layout);
}

void pageSize(const QString &setup, const QPrinter &printer, double &width, double &height)
{
    // Without a setup, the fixed default page is used and the printer's own layout is ignored.
    // With one, the printable area is used: a printable area of 540 by 720 points gives 504 by
    // 684.
    if (setup.isEmpty()) {
        width = kDefaultPageWidth;
        height = kDefaultPageHeight;
        return;
    }
    const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Point);
    width = printable.width() - kBlockOffset;
    height = printable.height() - kBlockOffset;
}

int printText(const QTextDocument &text, QPrinter &printer, double pageWidth, double pageHeight)
{
    // A copy laid out for the printer, so the window's own layout is left alone.
    std::unique_ptr<QTextDocument> document(text.clone());
    document->setDefaultFont(text.defaultFont());
    // Laying out against the printer gives the text the printer's font metrics, not the screen's.
    document->documentLayout()->setPaintDevice(&printer);
    document->setDocumentMargin(0);
    // Page sizes are in points, 72 to the inch, and this factor turns them into printer dots: at
    // 1200 dpi, one point is about 16.7 dots.
    const double toDevice = printer.resolution() / 72.0;
    // On the default 540 by 648 page, the block is 492 by 600 points.
    const QSizeF block((pageWidth - kBlockShrink) * toDevice, (pageHeight - kBlockShrink) * toDevice);
    // When the page is no larger than kBlockShrink, nothing is left to lay out, so nothing is
    // printed and 0 is returned.
    if (block.width() <= 0 || block.height() <= 0)
        return 0;
    document->setPageSize(block);

    QPainter painter;
    // If painting cannot start, no page is printed and 0 is returned.
    if (!painter.begin(&printer))
        return 0;
    // The page count follows from setPageSize above, so each page holds exactly one block's height
    // of text.
    const int pages = document->pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        // Page n shows the slice of the laid-out document that starts n block heights down. The
        // translation moves that slice up to the top of the page, kBlockOffset points in from the
        // corner of the printable area.
        const QRectF shown(0, page * block.height(), block.width(), block.height());
        // Saving and restoring the painter means each page's translation starts again from the
        // untranslated painter, instead of adding up.
        painter.save();
        painter.translate(kBlockOffset * toDevice, kBlockOffset * toDevice - shown.top());
        document->drawContents(&painter, shown);
        painter.restore();
    }
    painter.end();
    return pages;
}

void pageSetup(QString &setup, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // A stored string that does not parse is ignored, and the dialog opens on the printer's
    // defaults.
    if (!setup.isEmpty())
        applySetup(printer, setup);
    // The string is replaced only when the dialog is accepted; cancelling keeps the old one.
    if (pageSetupDialog(printer, parent))
        setup = setupString(printer);
}

int print(const QTextDocument &text, const QString &setup, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!setup.isEmpty())
        applySetup(printer, setup);
    double width = 0;
    double height = 0;
    // The size is taken from the stored setup before the dialog opens. Paper chosen in the print
    // dialog changes the printer but not the size the text is laid out on.
    pageSize(setup, printer, width, height);
    if (!printDialog(printer, parent))
        return 0;
    return printText(text, printer, width, height);
}

} // namespace ViewPrinting
