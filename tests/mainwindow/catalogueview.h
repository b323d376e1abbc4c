#pragma once
// What the browser shows, and what the image's bytes say it should show, as plain text lines.
//
// The expected side reads the catalogue straight from Module1::DiscImg, without the engine's
// catalogue helpers, so the two sides are built independently.

#include <QList>
#include <QStringList>

#include <cstdint>

class QTreeWidget;

namespace CatalogueView
{
// One line per tree row, in row order: two spaces per level, then "name sector parent".
QStringList treeLines(const QTreeWidget *tree);
// The tree that the image's directories make, every directory open, each directory entered once.
QStringList expectedTreeLines();

// The seven cells of every list row, in row order.
QList<QStringList> listRows(const QTreeWidget *list);
// The rows of the directory at sector by the row contract, sorted by name without regard to case.
QList<QStringList> expectedListRows(int32_t dirSector);
} // namespace CatalogueView
