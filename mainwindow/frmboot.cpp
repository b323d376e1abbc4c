#include "mainwindow/frmboot.h"

#include "engine/freespace.h"
#include "engine/image.h"

#include <QPushButton>
#include <QRadioButton>

#include <array>

frmBoot::frmBoot(QWidget *parent)
    : PropertyDialog(parent, QStringLiteral("Set Boot Attributes"), 220, 200,
                     DialogLook::TitleButtons::CloseAndMinimise)
{
    Layout();
    CreateControls();
}

void frmBoot::Layout()
{
    setObjectName("frmBoot");
}

void frmBoot::CreateControls()
{
    // Radio buttons of one parent form one group: choosing one clears the others.
    const auto option = [this](const char *name, const QString &caption, int top) {
        auto *button = new QRadioButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(91, top, 100, 20);
        return button;
    };
    optOff = option("optOff", QStringLiteral("Off"), 14);
    optLoad = option("optLoad", QStringLiteral("Load"), 46);
    optRun = option("optRun", QStringLiteral("Run"), 78);
    optExec = option("optExec", QStringLiteral("Exec"), 110);
    cmdCancel = addButton("cmdCancel", QStringLiteral("Cancel"), 20, 160, false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBoot::cmdCancel_Action);
    cmdOK = addButton("cmdOK", QStringLiteral("OK"), 120, 160, true);
    connect(cmdOK, &QPushButton::clicked, this, &frmBoot::cmdOK_Action);
}

QRadioButton *frmBoot::optionButton(int value) const
{
    const std::array<QRadioButton *, 4> buttons{optOff, optLoad, optRun, optExec};
    return buttons[static_cast<size_t>(value & 3)];
}

void frmBoot::Event_Open()
{
    // Only the two low bits choose the option, so whatever the byte holds one button is selected.
    optionButton(Module1::GetByte(FreeSpace::kBootOption, 3))->setChecked(true);
}

void frmBoot::cmdCancel_Action()
{
    reject();
}

void frmBoot::cmdOK_Action()
{
    for (int value = 0; value < 4; ++value) {
        if (optionButton(value)->isChecked()) {
            Module1::putByte(FreeSpace::kBootOption, static_cast<uint8_t>(value));
            break;
        }
    }
    // Sector 1's check byte covers the option, so it is renewed to keep the map valid; the image is
    // marked changed so the new option is offered for saving like any other edit.
    Module1::putByte(0x1FF, static_cast<uint8_t>(Module3::CalcCRC(0x100)));
    Module1::gDirty = true;
    accept();
}
