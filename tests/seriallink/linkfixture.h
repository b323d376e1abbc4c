#pragma once
// A serial link on the slave side of a pseudo-terminal, talking to a simulated BBC on the master side,
// with short time-outs and the link's messages recorded.

#include "simbbc.h"

#include "appshell/hostdialogs.h"
#include "seriallink/link.h"
#include "seriallink/seriallink.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the port at 19200 with the BBC already at that speed, as after a connection.
    void openAt19200();
    // Lets events run until n more bytes have come in (or the ring overflowed); false when they never came.
    bool waitForBytes(qint64 n);
    // Lets events run until the port has written everything and the BBC has read all of it; false
    // when it never did.
    bool bbcReadEverything();
    // What the link reported and the commands the BBC understood, for the note of a failure.
    std::string linkSaid();
    // The BBC falls silent in this test: the waits that only silence ends are short, so that the test
    // takes no longer than it must.
    void expectSilence();

    // The speed item that carries the check mark.
    int m_chosenSpeed = 19200;
    std::vector<std::pair<QString, QString>> m_messages; // text, title
    QString m_saveName;                                  // what the save dialog answers; cancelled when empty
    std::vector<HostDialogs::Request> m_dialogs;
    QTemporaryDir m_prefFolder;
    // The folder in which the program's companion files ("quorrel.bas", "Aform") are looked for.
    QTemporaryDir m_companionDir;

    std::unique_ptr<sim::SimBbc> m_bbc;
    std::unique_ptr<SerialLink> m_link;
    Module7::Timeouts m_savedTimeouts;
};

// Bytes of a text as a vector.
std::vector<uint8_t> bytesOf(const std::string &text);
// A disc image of n sectors of pseudo-random bytes, with every tenth sector blank.
std::vector<uint8_t> sampleDisc(int sectors, unsigned seed);
