#pragma once
// The main window on an image built from text lines, with helpers to choose rows as the user does,
// answer the next modal dialog, and type into an in-place editor.

#include "engine/engine.h"
#include "tests/common/modalstep.h"
#include "tests/support/consistency.h"
#include "tests/support/imagebuilder.h"
#include "windowtest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <ostream>

// Failures show list and tree texts as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class EditWindowTest : public MainWindowTest
{
protected:
    // Opens the window, then replaces its image by one built from lines, shown from the root.
    void openWith(const std::string &lines, int64_t sectors = 2560)
    {
        w = open();
        ASSERT_TRUE(TestSupport::buildImage(lines, sectors));
        w->RebuildTree();
        messages.clear();
    }

    // Lists the directory at path as a click on its tree row does.
    void listDirectory(const std::string &path)
    {
        const int32_t sector = TestSupport::directorySector(path);
        ASSERT_GE(sector, 0) << path;
        w->showDirectory(sector);
    }

    QTreeWidgetItem *listRow(const QString &name) const
    {
        for (int i = 0; i < w->lvwDB->topLevelItemCount(); ++i)
            if (w->lvwDB->topLevelItem(i)->text(0) == name)
                return w->lvwDB->topLevelItem(i);
        return nullptr;
    }
    QStringList listNames() const
    {
        QStringList names;
        for (int i = 0; i < w->lvwDB->topLevelItemCount(); ++i)
            names << w->lvwDB->topLevelItem(i)->text(0);
        return names;
    }
    QStringList treeNames() const
    {
        QStringList names;
        for (QTreeWidgetItemIterator it(w->tvwDB); *it; ++it)
            names << (*it)->text(0);
        return names;
    }
    QTreeWidgetItem *treeRowNamed(const QString &name) const
    {
        for (QTreeWidgetItemIterator it(w->tvwDB); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }
    // Selects exactly these rows; the first is clicked, so it becomes the focused row.
    void selectRows(const QStringList &names)
    {
        w->lvwDB->clearSelection();
        for (const QString &name : names) {
            QTreeWidgetItem *row = listRow(name);
            ASSERT_NE(row, nullptr) << name.toStdString();
            row->setSelected(true);
        }
        if (!names.isEmpty())
            w->lvwDB_CellClick(w->lvwDB->indexOfTopLevelItem(listRow(names.front())), 0, 0, 0);
    }

    // Runs body on the next modal dialog, once the command has shown it.
    template <typename Dialog> void onNextDialog(std::function<void(Dialog *)> body)
    {
        TestSupport::onNextModal<Dialog>(std::move(body));
    }

    // The open in-place editor of view.
    QLineEdit *editor(QTreeWidget *view) const
    {
        for (QLineEdit *edit : view->viewport()->findChildren<QLineEdit *>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    // Replaces the editor's text by text and ends the edit with key; then lets the edit finish.
    void typeInto(QTreeWidget *view, const QString &text, Qt::Key key = Qt::Key_Return)
    {
        QLineEdit *edit = editor(view);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, key);
        settle();
    }
    static void settle()
    {
        // As the main loop does: posted events, then the widgets that asked to be deleted.
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    static QString shown(const std::string &text) { return QString::fromLatin1(text.c_str()); }
    static std::vector<std::string> catalogue(int32_t dir)
    {
        std::vector<std::string> names;
        for (int slot = 0; slot < Catalogue::kSlots && !Catalogue::unusedSlot(dir, slot); ++slot)
            names.push_back(Module2::GetName(dir, slot));
        return names;
    }

    frmMain *w = nullptr;
};
