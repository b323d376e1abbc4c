/*
 * A dialog edits a file's load and exec addresses through the hand-over globals in Module1.
 * Event_Open fills the fields from a_load and a_exec. OK checks both addresses, stores them padded
 * and upper case, and sets a_change. Cancel clears a_change, and the caller reads the flag once
 * the dialog closes.
 */
#include "mainwindow/frmaddr.h"

#include "engine/image.h"
#include "mainwindow/state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace
{

bool isHexDigit(QChar c)
{
    // Only upper-case letters pass here; normalised upper-cases the text first, so a typed
    // lower-case digit is still accepted.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// The address as stored: padded on the left with "0" to 8 characters, upper case.
QString normalised(const QString &typed)
{
    // For example, "1900" becomes "000000001900", and right(8) leaves "00001900". Lengths above 8
    // are refused before this runs, so no typed digit is ever cut off.
    return (QStringLiteral("00000000") + typed).right(8).toUpper();
}

bool allHex(const QString &text)
{
    // An empty string passes. cmdOK never gives one, since normalised always returns 8 characters.
    return std::all_of(text.begin(), text.end(), isHexDigit);
}
} // namespace

frmAddr *frmAddr::instance(QWidget *parent)
{
    return openOrNew<frmAddr>(parent);
}

frmAddr::frmAddr(QWidget *parent)
    : PropertyDialog(parent, QStringLiteral("Set File Addresses"), 254, 150,
                     DialogLook::TitleButtons::CloseAndMinimise)
{
    Layout();
    CreateControls();
}

void frmAddr::Layout()
{
    setObjectName("frmAddr");
}

void frmAddr::CreateControls()
{
    txtLoad = new QLineEdit(this);
    txtLoad->setObjectName("txtLoad");
    txtLoad->setGeometry(125, 29, 98, 22);
    txtExec = new QLineEdit(this);
    txtExec->setObjectName("txtExec");
    txtExec->setGeometry(125, 64, 98, 22);
    cmdCancel = addButton("cmdCancel", QStringLiteral("Cancel"), 62, 110, false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddr::cmdCancel_Action);
    cmdOK = addButton("cmdOK", QStringLiteral("Ok"), 154, 110, true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAddr::cmdOK_Action);
    StaticText1 = new QLabel(QStringLiteral("Load Address"), this);
    StaticText1->setObjectName("StaticText1");
    StaticText1->setGeometry(20, 31, 93, 20);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText2 = new QLabel(QStringLiteral("Exec Address"), this);
    StaticText2->setObjectName("StaticText2");
    StaticText2->setGeometry(20, 65, 93, 20);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void frmAddr::Event_Open()
{
    // The caller sets a_load and a_exec from the list row before the dialog is shown.
    txtLoad->setText(Module1::a_load);
    txtExec->setText(Module1::a_exec);
}

void frmAddr::cmdCancel_Action()
{
    // With the flag cleared, the caller leaves the entry untouched.
    Module1::a_change = false;
    reject();
}

void frmAddr::cmdOK_Action()
{
    // Both lengths are checked before any character, the load address first; the first failure is
    // reported and the dialog stays open with the fields as typed. The hand-over globals change only
    // once both addresses pass, so a refused address can never be written.
    const QString load = txtLoad->text();
    const QString exec = txtExec->text();
    if (load.isEmpty() || load.size() > 8) {
        Module1::showMessage("Load Address Is Wrong Length");
        return;
    }
    if (exec.isEmpty() || exec.size() > 8) {
        Module1::showMessage("Exec Address Is Wrong Length");
        return;
    }
    // For example, "ff" becomes "000000FF" and passes, while "1G" becomes "0000001G" and is
    // refused.
    const QString loadHex = normalised(load);
    if (!allHex(loadHex)) {
        Module1::showMessage("Load Address Contains Illegal Characters");
        return;
    }
    const QString execHex = normalised(exec);
    if (!allHex(execHex)) {
        Module1::showMessage("Exec Address Contains Illegal Characters");
        return;
    }
    Module1::a_load = loadHex;
    Module1::a_exec = execHex;
    Module1::a_change = true;
    accept();
}
