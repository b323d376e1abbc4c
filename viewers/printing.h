#pragma once
// ViewPrinting: page setup strings, the platform's page setup and print dialogs, and printing a
// styled text page by page, shared by the view windows and the serial console.

#include <QString>

#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace ViewPrinting
{

// The printer setup as one line of text (paper, orientation, margins), and back. A string that
// does not parse leaves the printer as it was and answers false.
QString setupString(const QPrinter &printer);
bool applySetup(QPrinter &printer, const QString &setup);

// The platform's page setup and print dialogs, modal; true when confirmed. Tests replace them.
extern std::function<bool(QPrinter &printer, QWidget *parent)> pageSetupDialog;
extern std::function<bool(QPrinter &printer, QWidget *parent)> printDialog;

// With no page setup the text is laid out on a page of this size (points).
inline constexpr double kDefaultPageWidth = 540;
inline constexpr double kDefaultPageHeight = 648;
// The block of text stands this far from the left and top of the printable area, and is this
// much narrower and shorter than the page.
inline constexpr double kBlockOffset = 36;
inline constexpr double kBlockShrink = 48;

// The page size (points) that printing lays the text out on: the default page without a setup,
// else the setup's printable area less kBlockOffset each way.
void pageSize(const QString &setup, const QPrinter &printer, double &width, double &height);

// Prints the text, with its fonts, bold and underline, wrapped to the page's block, one block
// per page; returns the number of pages printed.
int printText(const QTextDocument &text, QPrinter &printer, double pageWidth, double pageHeight);

// The whole Page Setup command: setup is the window's setup string, replaced when confirmed.
void pageSetup(QString &setup, QWidget *parent);
// The whole Print command over the window's setup string; the number of pages printed, 0 when
// the dialog was cancelled.
int print(const QTextDocument &text, const QString &setup, QWidget *parent);

} // namespace ViewPrinting
