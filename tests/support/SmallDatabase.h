#pragma once
// A whole SQLite database in a few bytes, for packages and driver folders whose tests need a
// driver database file that opens but whose contents do not matter beyond telling two apart.

#include <QByteArray>

// The bytes of a database of one table holding `tag` (made once per tag in a run). Two tags give
// different bytes; the same tag gives the same bytes.
QByteArray SmallDatabase(const QByteArray& tag = "db");
