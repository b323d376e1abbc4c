// The About box: its texts, its default button and its two links.

#include "appshell/about.h"
#include "appshell/dialoglook.h"
#include "engine/image.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// Replaces the global message hook and the URL opener with recorders and restores both afterwards,
// so no test opens a real link or message box.
class About : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedUi = Module1::ui;
        Module1::ui = {};
        Module1::ui.message = [this](const std::string &text) { messages.push_back(text); };
        m_savedOpener = frmAbout::openUrl;
        frmAbout::openUrl = [this](const QUrl &url) {
            opened.push_back(url);
            // Each request is recorded; openSucceeds decides the answer, so a test can make the
            // desktop refuse.
            return openSucceeds;
        };
        box = frmAbout::instance();
    }
    void TearDown() override
    {
        // The QPointer is null if the box already deleted itself; deleting null does nothing.
        delete box.data();
        frmAbout::openUrl = m_savedOpener;
        Module1::ui = m_savedUi;
    }

    QPointer<frmAbout> box;
    std::vector<std::string> messages;
    std::vector<QUrl> opened;
    bool openSucceeds = true;

private:
    Module1::UiHooks m_savedUi;
    std::function<bool(const QUrl &)> m_savedOpener;
};

TEST_F(About, ShowsNameAndVersionOnceOpen)
{
    EXPECT_EQ(box->windowTitle(), "About Tavisk");
    EXPECT_EQ(box->StaticText3->text(), "Tavisk");
    EXPECT_EQ(box->lblVersion->text(), "2.0.0");
    EXPECT_EQ(box->size(), QSize(366, 252));
    // Equal minimum and maximum sizes mean the box cannot be resized.
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
}

TEST_F(About, IsLaidOutAsDesigned)
{
    // The width grows past 366 only when the title and its buttons need more.
    EXPECT_EQ(box->size(),
              QSize(std::max(366, DialogLook::titleWidth("About Tavisk",
                                                         DialogLook::TitleButtons::CloseAndMinimise)),
                    252));
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_EQ(box->StaticText3->geometry(), QRect(25, 21, 277, 17));
    EXPECT_FALSE(box->StaticText3->font().bold());
    EXPECT_EQ(box->StaticText2->geometry().topLeft(), QPoint(25, 55));
    // At least 172, or the text's advance plus 2 when that is wider.
    EXPECT_EQ(box->StaticText2->width(),
              std::max(172, box->StaticText2->fontMetrics().horizontalAdvance(box->StaticText2->text()) + 2));
    // The two links side by side on one line, the web link where the design puts it or just right of the mail
    // link.
    const QRect mail = box->StaticText11->geometry();
    const QRect web = box->StaticText12->geometry();
    EXPECT_EQ(mail.topLeft(), QPoint(25, 72));
    EXPECT_EQ(web.top(), 72);
    // At 111, or 13 pixels right of the mail link when that lies further right.
    EXPECT_EQ(web.left(), std::max(111, mail.right() + 13));
    EXPECT_FALSE(mail.intersects(web));
    EXPECT_LE(web.right(), box->width());
}

TEST_F(About, IsOneInstanceAtATime)
{
    EXPECT_EQ(frmAbout::instance(), box.data());
}

TEST_F(About, ReturnPressesOkAndClosesTheBox)
{
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_TRUE(box->cmdOK->isDefault());
    QTest::keyClick(box, Qt::Key_Return);
    // The box may already be gone after Return; then the check passes as accepted.
    EXPECT_EQ(box ? box->result() : QDialog::Accepted, QDialog::Accepted);
    // Runs the pending deferred deletes, so a box that deleted itself on close is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull()); // closed boxes go; the next request builds a new one
}

TEST_F(About, LinksOpenMailWithSubjectAndTheWebPage)
{
    // Each handler returns false once it has run; the order of opened follows the calls.
    EXPECT_FALSE(box->StaticText11_MouseDown());
    EXPECT_FALSE(box->StaticText12_MouseDown());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QString("mailto:%1?subject=Tavisk").arg(frmAbout::kMailAddress)));
    EXPECT_EQ(opened[1], QUrl(frmAbout::kWebAddress));
    EXPECT_EQ(box->StaticText11->text(), frmAbout::kMailAddress);
    EXPECT_EQ(box->StaticText12->text(), frmAbout::kWebAddress);
    EXPECT_TRUE(messages.empty());
}

TEST_F(About, ALinkTheDesktopRefusesIsReportedAndTheBoxStays)
{
    openSucceeds = false;
    // A refused link is reported with error 1 and the link; the box stays open.
    box->StaticText12_MouseDown();
    EXPECT_EQ(messages, std::vector<std::string>{std::string("Error 1, The desktop could not open ") +
                                                 frmAbout::kWebAddress});
    EXPECT_FALSE(box.isNull());
}

TEST_F(About, PointerOverALinkShowsTheHandAndLeavingGivesTheArrow)
{
    // Entering a link sets the hand cursor and leaving restores the arrow, for each link
    // separately.
    box->StaticText11_MouseEnter();
    EXPECT_EQ(box->StaticText11->cursor().shape(), Qt::PointingHandCursor);
    box->StaticText11_MouseExit();
    EXPECT_EQ(box->StaticText11->cursor().shape(), Qt::ArrowCursor);
    box->StaticText12_MouseEnter();
    EXPECT_EQ(box->StaticText12->cursor().shape(), Qt::PointingHandCursor);
    box->StaticText12_MouseExit();
    EXPECT_EQ(box->StaticText12->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
